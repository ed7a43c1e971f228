#pragma once

#include "core/jobs/DeviceChangeRecorder.h"
#include "core/jobs/TransferJob.h"

// Renaming one device preset in place, on the device's transfer thread.

struct RenameRequest
{
    int slot = 0;
    juce::String newName;
    juce::String oldName; // the slot's name before the rename, for rolling it back
    juce::String startStableId;
    std::optional<SnapshotTarget> snapshots; // where the preset is kept before it is renamed
};

struct RenameOutcome
{
    int slot = 0;
    juce::String newName;
    juce::String oldName;
    bool nameWritten = false; // the device took the preset with its new name
    bool stopped = false;
    bool disconnected = false; // not stopped, and the device was gone after the attempt
    juce::String startStableId;
    bool notKept = false;     // left alone because the preset could not be kept first
    bool notVerified = false; // the store was acknowledged but the slot does not read back renamed

    TransferEnd end() const
    {
        TransferEnd ended;
        ended.stopped = stopped;
        ended.disconnected = disconnected;
        ended.remaining = nameWritten ? 0 : 1;
        ended.resumable = false;
        return ended;
    }
};

// The name as the instrument can hold it: its first `nameLength` characters.
juce::String cutToNameLength (const juce::String& name, int nameLength);

// Reads the slot's preset (it must still carry `oldName`: a late dump of another slot is never
// renamed into this one), keeps it in the recorder, writes the new name into it and stores the
// whole preset back, so that its sound data returns to the device unchanged.
SlotWrite renamePresetOnDevice (JobContext& context, int slot, const juce::String& oldName,
                                const juce::String& newName, DeviceChangeRecorder& recorder);

RenameOutcome runRenameJob (JobContext& context, const RenameRequest& request);

// The status line of a rename's completion: the kept name, or why it was rolled back.
juce::String deviceRenameStatusText (const RenameOutcome& outcome, const juce::String& deviceName);
