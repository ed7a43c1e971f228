#pragma once

#include <juce_core/juce_core.h>

// Which thread may run what, checked where it matters: the window's state lives on the message
// thread, a transfer job on the thread its context names. In debug builds a call from the wrong
// thread stops the program with the name of what was called, so a test that makes one fails at
// the call; release builds check nothing.
namespace ThreadChecks
{
// The app marks its message thread once the message loop exists. Until then (the core's own
// tests, the command line) there is no message thread to check against.
void markMessageThread();
void forgetMessageThread();
bool onMessageThread();

void expectMessageThread (const char* where);
// `thread` is the transfer thread a job was given.
void expectThread (const juce::Thread& thread, const char* where);
} // namespace ThreadChecks
