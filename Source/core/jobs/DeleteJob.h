#pragma once

#include "core/jobs/DeviceChangeRecorder.h"
#include "core/jobs/TransferJob.h"

// Emptying device slots, on the device's transfer thread.

struct DeleteOutcome
{
    juce::Array<int> deletedSlots; // slots the device emptied, in slot order
    int total = 0;                 // slots the job was given
    bool stopped = false;
    bool disconnected = false;
    int notKept = 0;              // slots left alone because their presets could not be kept first
    juce::Array<int> notVerified; // deletes acknowledged after which the slot still reads filled

    TransferEnd end() const
    {
        TransferEnd ended;
        ended.stopped = stopped;
        ended.disconnected = disconnected;
        ended.remaining = total - deletedSlots.size();
        ended.resumable = false;
        return ended;
    }
};

struct DeleteRequest
{
    juce::Array<int> slots;
    std::optional<SnapshotTarget> snapshots; // where the deleted presets are kept first
};

// Deletes the slots in order. Nothing is posted per slot: the completion empties the deleted
// slots in the slot list. There is no resume for a delete.
DeleteOutcome runDeleteJob (JobContext& context, const DeleteRequest& request);
DeleteOutcome runDeleteJob (JobContext& context, juce::Array<int> slotsToDelete);

// The status line of a delete's completion on the device of this name.
juce::String deleteStatusText (const DeleteOutcome& outcome, const juce::String& deviceName);
