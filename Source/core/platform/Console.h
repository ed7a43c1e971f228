#pragma once

#include <cstdio>

// The terminal a command-line program talks to.
namespace Console
{
// True when `stream` is an interactive terminal (a Windows console), where a progress bar can be
// redrawn and a question answered; false for files, pipes and the null device.
bool isTerminal (std::FILE* stream);
} // namespace Console
