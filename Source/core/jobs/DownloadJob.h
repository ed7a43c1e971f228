#pragma once

#include "core/jobs/TransferJob.h"

// The download job: copies presets from device slots into a library folder, one
// single-preset .syx file each. The body runs on the device's transfer thread and reaches the
// window only through the JobContext's sink and prompt channel; the app posts the returned
// outcome to the message thread as the completion.

// What the window hands the job, copied by value when the job is created.
struct DownloadRequest
{
    juce::Array<juce::String> names; // preset names of the chosen slots, in slot order
    juce::Array<int> slots;          // the matching 1-based slot numbers
    juce::File folder;               // the target folder
    bool addPrefix = false;          // file names start with the "NNN_" slot number
    juce::String startStableId;      // stableId of the device when the download started
};

// What the job reports when it ends.
struct DownloadOutcome
{
    int downloaded = 0;     // presets written
    bool cancelled = false; // the user chose Cancel in the overwrite question
    bool stopped = false;   // the thread was asked to exit
    bool resumable = false; // not stopped and items left: the device went away
    juce::String error;     // empty unless a file could not be written or a preset did not arrive
    int remaining = 0;      // items not done when the device went away or the job was stopped
    juce::Array<juce::String> remainingNames; // the last `remaining` names of the request
    juce::Array<int> remainingSlots;          // and their slots
    juce::File folder;
    bool addPrefix = false;
    juce::String startStableId;

    // The instrument going away is the only end that leaves items without an error or a Cancel.
    TransferEnd end() const
    {
        TransferEnd ended;
        ended.stopped = stopped;
        // Items left without a Stop: the instrument went away.
        ended.disconnected = resumable;
        ended.remaining = remaining;
        ended.resumable = resumable;
        return ended;
    }
};

// Runs the download (transfer thread). Each preset is written safely (a synced temporary file
// renamed into place) only after it arrived completely, so a failure never leaves an empty or
// half-written file and never changes an existing one. The writes overlap the next requests:
// presetSaved and the progress after it come from the writer's thread, in order, for files in
// place; the folder is synced before the outcome is returned. A Stop drops the presets received
// but not yet in place (they remain); a write that fails ends the job with its error and nothing
// after it is saved. The overwrite question goes out as sink.askOverwrite (ticket, file name, files
// left including this one) and is answered through ctx.prompts: 1 Overwrite, 2 Keep both,
// 0 Cancel; applyToAll remembers the answer for the rest of the job.
DownloadOutcome runDownloadJob (JobContext& ctx, const DownloadRequest& request);

// The completion's status line for every row of the completion table but the first (a job
// stopped because the user switched devices sets no status; the app checks that case and the
// resume bookkeeping itself): stopped, resumable (the device went away), error, cancelled,
// complete. deviceName is the connected device's name for the disconnected text.
juce::String downloadStatusText (const DownloadOutcome& outcome, const juce::String& deviceName);
