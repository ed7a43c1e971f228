/*
 * Tickets count up from 1 under the lock, and currentTicket names the open question, 0 when none
 * is open. answer stores the result under the lock and then signals the auto-reset event. wait
 * wakes on that event or every slice, and each time checks for a stop, then for its ticket and
 * answer, then for the connection. cancel clears the ticket and signals, so a waiter wakes at once
 * and finds its question gone.
 */
#include "core/jobs/PromptChannel.h"

int PromptChannel::open()
{
    const juce::ScopedLock scoped (lock);
    currentTicket = ++lastTicket;
    answerPending = false;
    // Drops a signal left by an earlier question or cancel, so this question's first slice is not
    // woken by it.
    promptAnswered.reset();
    return currentTicket;
}

bool PromptChannel::answer (int ticket, int result, bool applyToAll)
{
    {
        const juce::ScopedLock scoped (lock);
        // Only the first answer to a ticket is taken; a second click on the same question returns
        // false.
        if (ticket == 0 || ticket != currentTicket || answerPending)
            return false;
        promptResult = result;
        promptApplyToAll = applyToAll;
        answerPending = true;
    }
    promptAnswered.signal();
    return true;
}

PromptChannel::WaitResult PromptChannel::wait (int ticket, const std::function<bool()>& shouldStop,
                                               const std::function<bool()>& stillConnected)
{
    WaitResult outcome;
    for (;;)
    {
        const auto signalled = promptAnswered.wait (waitSliceMs);

        // Checked before the answer, so a stop and an answer that come in the same slice end as
        // stopped.
        if (shouldStop != nullptr && shouldStop())
        {
            outcome.end = WaitEnd::stopped;
            break;
        }

        {
            const juce::ScopedLock scoped (lock);
            if (ticket != currentTicket)
            {
                // Cancelled: the question is gone, which only a stop does.
                outcome.end = WaitEnd::stopped;
                break;
            }
            if (signalled && answerPending)
            {
                outcome.end = WaitEnd::answered;
                outcome.answer = Answer{promptResult, promptApplyToAll};
                break;
            }
        }

        // Checked only after no answer was found in this slice, so an answer already given wins
        // over a disconnect.
        if (stillConnected != nullptr && !stillConnected())
        {
            outcome.end = WaitEnd::disconnected;
            break;
        }
    }

    const juce::ScopedLock scoped (lock);
    // Closes only its own question; one opened since stays open.
    if (ticket == currentTicket)
    {
        currentTicket = 0;
        answerPending = false;
    }
    return outcome;
}

void PromptChannel::cancel()
{
    {
        const juce::ScopedLock scoped (lock);
        currentTicket = 0;
        answerPending = false;
    }
    promptAnswered.signal();
}

int PromptChannel::openTicket() const
{
    const juce::ScopedLock scoped (lock);
    return currentTicket;
}
