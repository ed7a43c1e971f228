#pragma once

#include <juce_core/juce_core.h>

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

// `text` as one word of a command the user can paste into this system's shell: in single quotes
// on Linux, in double quotes on Windows, with any quote inside kept.
juce::String quotedForShell (const juce::String& text);
} // namespace Console
