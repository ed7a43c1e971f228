#pragma once

#include <cstdio>

// The terminal a command-line program talks to.
namespace Console
{
// True when `stream` is an interactive terminal (a Windows console), where a progress bar can be
// redrawn and a question answered; false for files, pipes and the null device.
bool isTerminal (std::FILE* stream);

// At the user's first Ctrl+C (on Windows Ctrl+Break too) calls `onFirst`, on a thread of the
// system's choosing, where it may only set an atomic flag. A second one ends the program at once,
// as the system ends it: on Linux by the signal, on Windows with `secondExitCode` (what a shell
// reports on Linux for a program that SIGINT ended).
void catchInterrupt (void (*onFirst)(), int secondExitCode);
} // namespace Console
