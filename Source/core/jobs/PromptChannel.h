#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

// The one way a running job gets an answer from the user. The job opens a numbered question and
// waits for the answer to that number; the message thread answers by number. An answer to a
// question that is no longer open (the job that asked it was stopped, or a newer question was
// opened since) is ignored, so a late click can never approve something for a later job. Stop
// cancels the open question and wakes the waiting job at once.
class PromptChannel
{
public:
    struct Answer
    {
        int result = 0;
        bool applyToAll = false;
    };

    enum class WaitEnd
    {
        answered,
        stopped,
        disconnected
    };

    struct WaitResult
    {
        WaitEnd end = WaitEnd::stopped;
        Answer answer;
    };

    static constexpr int waitSliceMs = 200;

    // Worker: opens a new question and returns its ticket (never 0).
    int open();

    // Message thread: answers the question with this ticket; ignored unless it is the open one.
    // Returns whether the answer was taken.
    bool answer (int ticket, int result, bool applyToAll);

    // Worker: waits in slices for the answer to ticket. Between slices it asks shouldStop and
    // stillConnected; a stop is never taken as an answer, even when it arrives together with one.
    WaitResult wait (int ticket, const std::function<bool()>& shouldStop,
                     const std::function<bool()>& stillConnected);

    // Any thread: closes the open question (its answer will be ignored) and wakes its waiter.
    void cancel();

    // The ticket of the open question, 0 when none is open.
    int openTicket() const;

private:
    mutable juce::CriticalSection lock;
    // Signalled when the open question was answered, and by a stop (auto-reset).
    juce::WaitableEvent promptAnswered{false};
    int lastTicket = 0;
    int currentTicket = 0;
    // The answer to the open question, while answerPending.
    int promptResult = 0;
    bool promptApplyToAll = false;
    bool answerPending = false;
};
