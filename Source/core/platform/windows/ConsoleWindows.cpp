// Windows' C runtime calls every character device a terminal, the null device (NUL, and /dev/null
// under wine) included; only a console has a console mode.
//
// Ctrl+C and Ctrl+Break reach a console program as control events, each on a new thread that the
// system starts; the console's other events (its window closed, logoff, shutdown) keep the
// system's handling.
#include "core/platform/Console.h"

#include <atomic>
#include <io.h>
#include <windows.h>

namespace
{
std::atomic<void (*)()> interruptAction{nullptr};
std::atomic<int> exitCodeOnSecond{0};
std::atomic<bool> interruptedOnce{false};

BOOL WINAPI onControlEvent (DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;

    if (interruptedOnce.exchange (true))
        ::ExitProcess (static_cast<UINT> (exitCodeOnSecond.load()));

    if (const auto action = interruptAction.load())
        action();
    return TRUE;
}
} // namespace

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

void catchInterrupt (void (*onFirst)(), int secondExitCode)
{
    interruptAction = onFirst;
    exitCodeOnSecond = secondExitCode;
    // A program started with Ctrl+C turned off (CREATE_NEW_PROCESS_GROUP) gets it back.
    ::SetConsoleCtrlHandler (nullptr, FALSE);
    ::SetConsoleCtrlHandler (onControlEvent, TRUE);
}

juce::String quotedForShell (const juce::String& text)
{
    // A program's own arguments read \" as a quote inside a quoted word.
    return "\"" + text.replace ("\"", "\\\"") + "\"";
}
} // namespace Console
