// Windows' C runtime calls every character device a terminal, the null device (NUL, and /dev/null
// under wine) included; only a console has a console mode.
#include "core/platform/Console.h"

#include <io.h>
#include <windows.h>

namespace Console
{
bool isTerminal (std::FILE* stream)
{
    if (stream == nullptr)
        return false;
    const auto handle = reinterpret_cast<HANDLE> (::_get_osfhandle (::_fileno (stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode (handle, &mode) != 0;
}
} // namespace Console
