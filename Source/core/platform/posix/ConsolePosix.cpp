#include "core/platform/Console.h"

#include <unistd.h>

namespace Console
{
bool isTerminal (std::FILE* stream)
{
    return stream != nullptr && ::isatty (::fileno (stream)) != 0;
}
} // namespace Console
