/*
 * Empties instrument slots in request order on the transfer thread. Before each erase,
 * DeviceChangeRecorder keeps the slot's content; a slot that cannot be kept, or is out of range,
 * is not erased. Progress is posted after each slot, and the loop ends early on a stop or a lost
 * device. deleteCompletionStatus then turns the outcome into one status line.
 */
#include "DeleteJob.h"

DeleteOutcome runDeleteJob (JobContext& context, juce::Array<int> slotsToDelete)
{
    // No snapshot target: nothing is kept and every in-range slot may be erased.
    return runDeleteJob (context, DeleteRequest{std::move (slotsToDelete), std::nullopt});
}

DeleteOutcome runDeleteJob (JobContext& context, const DeleteRequest& request)
{
    const auto& slotsToDelete = request.slots;
    DeleteOutcome outcome;
    outcome.total = slotsToDelete.size();
    DeviceChangeRecorder recorder (context, request.snapshots, "Delete");
    const auto numSlots = context.device.getInfo().numSlots;
    int processed = 0;
    context.sink.postProgress (0, outcome.total);

    for (const auto slot : slotsToDelete)
    {
        if (context.shouldStop())
        {
            outcome.stopped = true;
            break;
        }

        // A slot past the end would be addressed as a low slot; it is never sent.
        auto ok =
            slot >= 1 && slot <= numSlots && recorder.keepBefore (slot, SnapshotStore::Written::emptySlot());
        if (ok)
        {
            const auto write = SlotWriter (context).erase (slot);
            ok = write.written();
            if (!ok)
                recorder.writeFailed (slot, write);
            // Recorded whether or not the write counted as written.
            if (write.end == SlotWrite::End::notVerified)
                outcome.notVerified.add (slot);
        }

        // Checked again after the write: a stop or disconnect here ends the loop before the slot
        // goes into deletedSlots or progress moves on.
        if (context.shouldStop())
        {
            outcome.stopped = true;
            break;
        }

        if (!context.deviceOpen())
        {
            outcome.disconnected = true;
            break;
        }

        if (ok)
            outcome.deletedSlots.add (slot);

        // processed counts every slot tried, deleted or not, so progress reaches total even with
        // failures.
        context.sink.postProgress (++processed, outcome.total);
    }

    // Read before finish, which saves the change record and prunes the store.
    outcome.notKept = recorder.getNotKept();
    recorder.finish();
    return outcome;
}

// Stopped wins over disconnected, and both over success; a partial run such as 3 of 5 ends with
// the not-kept and not-verified notes.
juce::String deleteCompletionStatus (const DeleteOutcome& outcome, const juce::String& deviceName)
{
    const auto deleted = outcome.deletedSlots.size();
    const auto ofTotal = juce::String (deleted) + " of " + juce::String (outcome.total);

    const auto notVerified = notVerifiedNote (outcome.notVerified);

    if (outcome.stopped)
        return "Delete stopped - deleted " + ofTotal + notVerified;

    if (outcome.disconnected)
        return "Delete stopped - " + deviceName + " disconnected (deleted " + ofTotal + ")" + notVerified;

    if (deleted == outcome.total)
        return "Deleted " + juce::String (deleted) + (deleted == 1 ? " preset from " : " presets from ") +
               deviceName;

    return "Deleted " + ofTotal + notKeptNote (outcome.notKept) + notVerified;
}
