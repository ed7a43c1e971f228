#pragma once

#include "core/jobs/DeviceChangeRecorder.h"
#include "core/jobs/TransferJob.h"
#include "core/library/PresetFiles.h"

// Sending library preset files into device slots, on the device's transfer thread.

// What the message thread hands an upload job: the planned presets in upload order and the slot
// each one goes to (entry i of `slots` belongs to preset i; presets past the end of `slots` are
// not sent but still count towards the total).
struct UploadRequest
{
    juce::Array<LibraryPreset> presets;
    juce::Array<int> slots;
    juce::String startStableId;
    DeviceInfo model; // the connected model: files are checked against it before anything is sent
    std::optional<SnapshotTarget> snapshots; // where what is overwritten is kept first
    juce::String operation = "Upload";       // how the kept change is named
};

struct UploadOutcome
{
    juce::Array<int> uploadedSlots; // slots the device accepted, in upload order
    int count = 0;                  // presets that had a slot: min (slots, presets)
    int total = 0;                  // presets in the request
    bool stopped = false;
    bool disconnected = false;
    bool resumable = false; // not stopped and something is left

    // The presets from the first one not done up to `count`, with their planned slots: a resume
    // sends exactly these again.
    juce::Array<LibraryPreset> remainingPresets;
    juce::Array<int> remainingSlots;
    juce::String startStableId;
    int notKept = 0;              // slots left alone because what they held could not be kept first
    juce::Array<int> notVerified; // stores acknowledged that the instrument does not show
    int tooLong = 0;              // presets not sent: a part longer than MIDI can send in one message

    TransferEnd end() const
    {
        TransferEnd ended;
        ended.stopped = stopped;
        ended.disconnected = disconnected;
        ended.remaining = remainingPresets.size();
        ended.resumable = resumable;
        return ended;
    }
};

// Reads one preset file and stores it in a slot. A file that cannot be read, does not hold
// exactly one preset of `model` or has a part too long to send is never sent; the user is told
// which file it was.
bool sendPresetFromFile (JobContext& context, const DeviceInfo& model, const juce::File& file, int slot);

// The job body: sends every planned preset that has a slot, reports each accepted slot at once
// and returns the outcome the completion reports.
UploadOutcome runUploadJob (JobContext& context, const UploadRequest& request);

// The final status line of an upload in which every preset that had a slot was accepted.
juce::String buildUploadStatusString (const juce::Array<int>& uploadedSlots, int total,
                                      const juce::String& deviceName);

// The status line of an upload's completion on the device of this name. A job stopped because
// the user switched devices shows no status at all; that choice is the caller's.
juce::String uploadStatusText (const UploadOutcome& outcome, const juce::String& deviceName);
