/*
 * Remembers which thread is the message thread and, in debug builds, aborts with the caller's name
 * when a call comes from the wrong thread. The mark is an atomic thread ID set by
 * markMessageThread, so any thread may read it while the app sets or clears it.
 */
#include "core/threads/ThreadChecks.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace ThreadChecks
{
namespace
{
// Null means no message thread is marked, and then every thread passes onMessageThread.
std::atomic<juce::Thread::ThreadID> messageThread{nullptr};

#ifndef NDEBUG
[[noreturn]] void wrongThread (const char* where, const char* expected)
{
    std::fprintf (stderr, "%s was called off the %s\n", where, expected);
    std::fflush (stderr);
    std::abort();
}
#endif
} // namespace

void markMessageThread()
{
    messageThread = juce::Thread::getCurrentThreadId();
}

void forgetMessageThread()
{
    messageThread = nullptr;
}

bool onMessageThread()
{
    const auto marked = messageThread.load();
    return marked == nullptr || marked == juce::Thread::getCurrentThreadId();
}

void expectMessageThread ([[maybe_unused]] const char* where)
{
#ifndef NDEBUG
    if (!onMessageThread())
        wrongThread (where, "message thread");
#endif
}

void expectThread ([[maybe_unused]] const juce::Thread& thread, [[maybe_unused]] const char* where)
{
#ifndef NDEBUG
    if (juce::Thread::getCurrentThread() != &thread)
        wrongThread (where, "transfer thread");
    const auto marked = messageThread.load();
    // Even the job's own thread fails if it is also the marked message thread.
    if (marked != nullptr && marked == juce::Thread::getCurrentThreadId())
        wrongThread (where, "transfer thread");
#endif
}
} // namespace ThreadChecks
