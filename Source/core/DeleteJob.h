#pragma once

#include "TransferJob.h"

// Emptying device slots, on the device's transfer thread.

struct DeleteOutcome
{
    juce::Array<int> deletedSlots; // slots the device emptied, in slot order
    int total = 0;                 // slots the job was given
    bool stopped = false;
    bool disconnected = false;
};

// Deletes the slots in order. Nothing is posted per slot: the completion empties the deleted
// slots in the slot list. There is no resume for a delete.
DeleteOutcome runDeleteJob (JobContext& context, juce::Array<int> slotsToDelete);

// The status line of a delete's completion on the device of this name.
juce::String deleteCompletionStatus (const DeleteOutcome& outcome, const juce::String& deviceName);
