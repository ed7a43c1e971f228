#pragma once

#include "SnapshotStore.h"
#include "TransferJob.h"

// Taking back one change made to the instrument: the kept presets go back to their slots and the
// slots the change filled are emptied again. Runs on the device's transfer thread.
struct UndoRequest
{
    SnapshotStore::Change change;
    std::vector<SnapshotStore::Slot> slots; // what is still to restore, in order
    DeviceInfo model;
    juce::String startStableId;
};

struct UndoOutcome
{
    SnapshotStore::Change change;
    juce::Array<int> restoredSlots; // slots given back their preset
    juce::Array<int> clearedSlots;  // slots emptied again
    int total = 0;
    int failed = 0;
    bool stopped = false;
    bool disconnected = false;
    bool resumable = false;
    std::vector<SnapshotStore::Slot> remaining; // from the first slot not done
    juce::String startStableId;

    int restored() const { return restoredSlots.size() + clearedSlots.size(); }
    bool complete() const { return !stopped && remaining.empty() && failed == 0; }
};

UndoOutcome runUndoJob (JobContext& context, const UndoRequest& request);

// The slots whose name on the instrument is no longer what the change left there, given the
// instrument's current slot list.
juce::Array<int> slotsEditedSince (const SnapshotStore::Change& change, const juce::Array<DeviceSlot>& slots);

juce::String undoQuestion (const juce::String& deviceName, int numSlots, const juce::Array<int>& editedSince);
juce::String undoStatusText (const UndoOutcome& outcome, const juce::String& deviceName);
