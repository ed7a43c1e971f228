#pragma once

#include <juce_core/juce_core.h>

// Polls a condition that another thread (the simulator, a transfer job) makes true; false when the
// time is up first.
template <typename Condition>
bool waitFor (Condition condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (2);
    }
    return true;
}
