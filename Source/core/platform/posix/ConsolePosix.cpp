#include "core/platform/Console.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace
{
std::atomic<void (*)()> interruptAction{nullptr};

static_assert (std::atomic<void (*)()>::is_always_lock_free, "read in a signal handler");

// The handler is taken away first, so the next SIGINT ends the program.
extern "C" void onInterrupt (int)
{
    std::signal (SIGINT, SIG_DFL);
    if (const auto action = interruptAction.load())
        action();
}
} // namespace

namespace Console
{
bool isTerminal (std::FILE* stream)
{
    return stream != nullptr && ::isatty (::fileno (stream)) != 0;
}

void catchInterrupt (void (*onFirst)(), int)
{
    interruptAction = onFirst;
    std::signal (SIGINT, onInterrupt);
}

juce::String quotedForShell (const juce::String& text)
{
    // A quote cannot stand inside single quotes: close them, add an escaped one, open again.
    return "'" + text.replace ("'", "'\\''") + "'";
}
} // namespace Console
