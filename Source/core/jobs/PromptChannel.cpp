#include "core/jobs/PromptChannel.h"

int PromptChannel::open()
{
    const juce::ScopedLock scoped (lock);
    currentTicket = ++lastTicket;
    pending.reset();
    answered.reset();
    return currentTicket;
}

bool PromptChannel::answer (int ticket, int result, bool applyToAll)
{
    {
        const juce::ScopedLock scoped (lock);
        if (ticket == 0 || ticket != currentTicket || pending.has_value())
            return false;
        pending = Answer{result, applyToAll};
    }
    answered.signal();
    return true;
}

PromptChannel::WaitResult PromptChannel::wait (int ticket, const std::function<bool()>& shouldStop,
                                               const std::function<bool()>& stillConnected)
{
    WaitResult outcome;
    for (;;)
    {
        const auto signalled = answered.wait (waitSliceMs);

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
            if (signalled && pending.has_value())
            {
                outcome.end = WaitEnd::answered;
                outcome.answer = *pending;
                break;
            }
        }

        if (stillConnected != nullptr && !stillConnected())
        {
            outcome.end = WaitEnd::disconnected;
            break;
        }
    }

    const juce::ScopedLock scoped (lock);
    if (ticket == currentTicket)
    {
        currentTicket = 0;
        pending.reset();
    }
    return outcome;
}

void PromptChannel::cancel()
{
    {
        const juce::ScopedLock scoped (lock);
        currentTicket = 0;
        pending.reset();
    }
    answered.signal();
}

int PromptChannel::openTicket() const
{
    const juce::ScopedLock scoped (lock);
    return currentTicket;
}
