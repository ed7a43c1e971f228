#pragma once

#include "core/history/SnapshotStore.h"
#include "core/jobs/DeviceChangeRecorder.h"
#include "core/jobs/TransferJob.h"

// Taking back one change made to the instrument: the kept presets go back to their slots and the
// slots the change filled are emptied again. Runs on the device's transfer thread.
//
// A slot is written only when the instrument, read at undo time, still holds exactly what the
// change left there (for a slot the change emptied: still empty). Any other slot is skipped and
// named, so an Undo can do no harm whichever unit is plugged in and whatever was edited since.
// What the Undo overwrites is kept like any other change, so the Undo can itself be undone. Each
// slot leaves the change's record once it is back; the change leaves the store with its last slot.
struct UndoRequest
{
    SnapshotStore::Change change;
    std::vector<SnapshotStore::Slot> slots; // what is still to restore, in order
    DeviceInfo model;
    juce::String startStableId;
    std::optional<SnapshotTarget> snapshots; // where the Undo keeps what it overwrites
    // "Undo", or "Redo" when the change taken back is itself an Undo: the name of the change this
    // job's own writes are kept as.
    juce::String operation = "Undo";
};

struct UndoOutcome
{
    SnapshotStore::Change change;
    juce::Array<int> restoredSlots; // slots given back their preset
    juce::Array<int> clearedSlots;  // slots emptied again
    juce::Array<int> skippedSlots;  // slots that no longer hold what the change wrote
    juce::Array<int> notVerified;   // writes the instrument did not prove
    // Sent back with verification off: counted as restored, their kept presets stay.
    juce::Array<int> unconfirmed;
    int total = 0;
    int failed = 0; // no answer, refused, or the kept preset unreadable
    int notKept = 0;
    bool stopped = false;
    bool disconnected = false;
    bool resumable = false;
    std::vector<SnapshotStore::Slot> remaining; // from the first slot not done
    juce::String startStableId;

    int restored() const { return restoredSlots.size() + clearedSlots.size(); }
    TransferEnd end() const
    {
        TransferEnd ended;
        ended.stopped = stopped;
        ended.disconnected = disconnected;
        ended.remaining = static_cast<int> (remaining.size());
        ended.resumable = resumable;
        return ended;
    }
};

UndoOutcome runUndoJob (JobContext& context, const UndoRequest& request);

// The slots whose name on the instrument is no longer what the change left there, given the
// instrument's current slot list.
juce::Array<int> slotsEditedSince (const SnapshotStore::Change& change, const juce::Array<DeviceSlot>& slots);

// What the change did, for a question: "upload of 3 presets to slots 40, 45, 47".
juce::String changeDescription (const SnapshotStore::Change& change);
// "Undo the upload of 3 presets to slots 40, 45, 47?" (`verb` "Undo" or "Redo"), with the slots
// changed on the instrument since.
juce::String undoQuestion (const juce::String& verb, const SnapshotStore::Change& change,
                           const juce::Array<int>& editedSince);
// `label` is "Undo" or "Redo".
juce::String undoStatusText (const UndoOutcome& outcome, const juce::String& deviceName,
                             const juce::String& label = "Undo");

// " - 2 slots skipped (changed on the instrument since): 5, 7", or nothing.
juce::String skippedNote (const juce::Array<int>& skipped);
