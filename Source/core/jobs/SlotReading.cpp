/*
 * Reads slots one by one, checking each step and then stop and connection before asking for a
 * preset. Each answer from receivePreset is handed to the job's matching step. Each return goes
 * through endAt, which records why the loop ended and at which index. unansweredInARow rises only
 * for requests the device left unanswered, and resets on any answer.
 */
#include "core/jobs/SlotReading.h"

SlotReading::Ended SlotReading::run (JobContext& ctx, const juce::Array<int>& slots,
                                     const juce::Array<juce::String>& names, int count,
                                     int maxUnansweredInARow, const Steps& steps)
{
    ctx.expectJobThread ("SlotReading::run");
    // A count larger than either list is cut to it: count 10 with 8 slots reads 8.
    const auto n = juce::jmin (count, slots.size(), names.size());
    Ended ended;
    const auto endAt = [&ended] (End end, int i)
    {
        ended.end = end;
        ended.at = i;
        return ended;
    };

    for (int i = 0; i < n; ++i)
    {
        // mayGoOn runs before the stop check, so a job can end on its own failure before a Stop is
        // seen.
        if (steps.mayGoOn != nullptr && !steps.mayGoOn (i))
            return endAt (End::endedByJob, i);
        if (ctx.shouldStop())
            return endAt (End::stopped, i);
        if (!ctx.deviceOpen())
            return endAt (End::disconnected, i);
        if (steps.beforeRequest != nullptr && !steps.beforeRequest (i))
            return endAt (End::endedByJob, i);

        const auto received = receivePreset (ctx, slots[i], names[i]);
        switch (received.end)
        {
            case ReceivedPreset::End::stopped:
                return endAt (End::stopped, i);
            case ReceivedPreset::End::disconnected:
                return endAt (End::disconnected, i);
            case ReceivedPreset::End::emptied:
                // The instrument answered: the line works. Nothing arrived to save.
                ended.unansweredInARow = 0;
                // Without an emptied step, the notReceived step handles it.
                if (!(steps.emptied != nullptr ? steps.emptied (i) : steps.notReceived (i)))
                    return endAt (End::endedByJob, i);
                break;
            case ReceivedPreset::End::notReceived:
                // Only answers that never came count: a garbled one shows the line works.
                ended.unansweredInARow = ctx.device.isAnswerOutstanding() ? ended.unansweredInARow + 1 : 0;
                if (maxUnansweredInARow > 0 && ended.unansweredInARow >= maxUnansweredInARow)
                    return endAt (End::notResponding, i);
                if (!steps.notReceived (i))
                    return endAt (End::endedByJob, i);
                break;
            case ReceivedPreset::End::received:
                ended.unansweredInARow = 0;
                if (!steps.received (i, received))
                    return endAt (End::endedByJob, i);
                break;
        }
    }
    // When done, at is the number of slots read.
    return endAt (End::done, n);
}
