#include "core/jobs/DeleteJob.h"

#include "core/models/TessaryData.h"

DeleteOutcome runDeleteJob (JobContext& context, juce::Array<int> slotsToDelete)
{
    return runDeleteJob (context, DeleteRequest{std::move (slotsToDelete), std::nullopt});
}

namespace
{
// One run of the delete. Slots are emptied a batch at a time: the presets of the batch are read
// and kept first (together, durably), then the slots are emptied one by one.
class Delete
{
public:
    Delete (JobContext& contextToUse, const DeleteRequest& requestToUse)
        : context (contextToUse)
        , slots (requestToUse.slots)
        , numSlots (context.device.getInfo().numSlots)
        , recorder (context, requestToUse.snapshots, "Delete")
    {
        outcome.total = slots.size();
    }

    DeleteOutcome run()
    {
        context.sink.postProgress (0, outcome.total);

        for (int next = 0; next < slots.size() && !ended();)
        {
            if (context.shouldStop())
            {
                outcome.stopped = true;
                break;
            }

            const auto batch = gatherBatch (next);
            if (batch.empty())
            {
                outcome.stopped = context.shouldStop();
                outcome.disconnected = !outcome.stopped;
                break;
            }

            const auto kept = recorder.keepGathered();
            for (const auto& item : batch)
            {
                if (!ended())
                    erase (item, kept);
                else if (item.gathered) // the job ended before this slot: nothing was sent to it
                    recorder.notWritten (item.slot);
            }
            next += static_cast<int> (batch.size());
        }

        outcome.notKept = recorder.getNotKept();
        recorder.finish();
        return outcome;
    }

private:
    struct Item
    {
        int slot = 0;
        bool gathered = false; // its preset was read, to be kept before the slot is emptied
    };

    bool ended() const { return outcome.stopped || outcome.disconnected; }

    // The slots from `first` on whose presets are read (and so kept) together: up to a full batch,
    // none of them twice, ending early at a stop or a closed device.
    std::vector<Item> gatherBatch (int first)
    {
        std::vector<Item> batch;
        const auto start = std::chrono::steady_clock::now();
        for (auto i = first; i < slots.size() && !DeviceChangeRecorder::batchFull (start, batch.size()); ++i)
        {
            const auto slot = slots.getUnchecked (i);
            if (context.shouldStop() || !context.deviceOpen() || recorder.isGathered (slot))
                break;

            // A slot past the end would be addressed as a low slot; it is never sent.
            const auto valid = slot >= 1 && slot <= numSlots;
            batch.push_back ({slot, valid && recorder.gather (slot, SnapshotStore::Written::emptySlot())});
        }
        return batch;
    }

    void erase (const Item& item, const juce::Array<int>& kept)
    {
        const auto slot = item.slot;
        if (context.shouldStop())
        {
            if (item.gathered)
                recorder.notWritten (slot);
            outcome.stopped = true;
            return;
        }

        auto ok = item.gathered && kept.contains (slot);
        if (ok)
        {
            const auto write = SlotWriter (context).erase (slot);
            ok = write.written();
            if (!ok)
                recorder.writeFailed (slot, write);
            if (write.end == SlotWrite::End::notVerified)
                outcome.notVerified.add (slot);
        }

        if (context.shouldStop())
        {
            outcome.stopped = true;
            return;
        }
        if (!context.deviceOpen())
        {
            outcome.disconnected = true;
            return;
        }

        if (ok)
        {
            outcome.deletedSlots.add (slot);
            context.slotsChanged (
                {SlotChange{slot, SlotChange::Kind::emptied, {}, TessaryData::kUnknownCategory, {}}});
        }
        context.sink.postProgress (++processed, outcome.total);
    }

    JobContext& context;
    const juce::Array<int>& slots;
    const int numSlots;
    DeviceChangeRecorder recorder;
    DeleteOutcome outcome;
    int processed = 0;
};
} // namespace

DeleteOutcome runDeleteJob (JobContext& context, const DeleteRequest& request)
{
    context.expectJobThread ("runDeleteJob");
    return Delete (context, request).run();
}

juce::String deleteStatusText (const DeleteOutcome& outcome, const juce::String& deviceName)
{
    const auto deleted = outcome.deletedSlots.size();
    const auto ofTotal = juce::String (deleted) + " of " + juce::String (outcome.total);

    const auto notVerified = notVerifiedNote (outcome.notVerified);

    if (outcome.stopped || outcome.disconnected)
        return stoppedText ("Delete", !outcome.stopped, deviceName, "deleted " + ofTotal) + notVerified;

    if (deleted == outcome.total)
        return "Deleted " + juce::String (deleted) + (deleted == 1 ? " preset from " : " presets from ") +
               deviceName;

    return "Deleted " + ofTotal + notKeptNote (outcome.notKept) + notVerified;
}
