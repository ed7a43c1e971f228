#pragma once

#include "core/jobs/PresetReceive.h"

#include <functional>

// The loop of every job that reads slots in turn (download, backup, compare): before each slot it
// ends at a Stop or when the instrument went away; it asks for the slot's preset and hands on
// what came; and, where the job allows it, it gives up on an instrument that left several slots
// in a row without any answer. What each slot's preset becomes is the job's.
struct SlotReading
{
    enum class End
    {
        done,          // every slot was read
        stopped,       // asked to end, before or while slot `at` was read
        disconnected,  // the instrument went away
        notResponding, // `unansweredInARow` slots up to `at` got no answer at all
        endedByJob,    // one of the job's steps said to end at slot `at`
    };

    struct Ended
    {
        End end = End::done;
        int at = 0; // the index of the slot the loop ended at (the count when done)
        int unansweredInARow = 0;
    };

    struct Steps
    {
        // Before the Stop and connection checks of slot i (e.g. a write that failed); false ends.
        std::function<bool (int i)> mayGoOn;
        // After those checks, before the slot is asked for (e.g. choosing its file); false ends.
        std::function<bool (int i)> beforeRequest;
        // The preset arrived; false ends.
        std::function<bool (int i, const ReceivedPreset& received)> received;
        // No complete answer; false ends.
        std::function<bool (int i)> notReceived;
        // The slot was emptied on the instrument since the names were read; false ends. Without
        // this step it is taken as not received.
        std::function<bool (int i)> emptied;
    };

    // Reads the first `count` slots (with their names as listed, to check the dumps against).
    // With `maxUnansweredInARow` 0 the loop never gives up by itself.
    static Ended run (JobContext& ctx, const juce::Array<int>& slots, const juce::Array<juce::String>& names,
                      int count, int maxUnansweredInARow, const Steps& steps);

    // For a job that ends as its reading ended (backup, compare): its stop, disconnect,
    // stopAnswering or finish at the slot the loop ended at.
    template <typename Job>
    static auto endJob (Job& job, const Ended& ended)
    {
        switch (ended.end)
        {
            case End::stopped:
                return job.stop (ended.at);
            case End::disconnected:
                return job.disconnect (ended.at);
            case End::notResponding:
                return job.stopAnswering (ended.at, ended.unansweredInARow);
            case End::done:
            case End::endedByJob:
                break;
        }
        return job.finish (ended.at);
    }
};
