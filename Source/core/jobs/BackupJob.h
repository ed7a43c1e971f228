#pragma once

#include "core/jobs/TransferJob.h"

#include <functional>
#include <vector>

// The backup job: copies every filled slot of the connected instrument into one folder, asking
// nothing. Each file is written safely, then read back from disk and compared with what the
// instrument sent, so a backup that says it saved a preset has it on disk byte for byte. A slot
// that fails is reported and the backup goes on with the next one; a stop or a vanished instrument
// ends it with the rest ready to be run again into the same folder.

struct BackupFailure
{
    enum class Reason
    {
        notReceived,    // no complete answer from the instrument
        fileExists,     // a file of that name was there before the backup and may not be replaced
        writeFailed,    // the file could not be written
        verifyMismatch, // the file read back differs from what arrived (a file the backup made is removed)
    };

    int slot = 0;
    juce::String name;
    Reason reason = Reason::notReceived;
    juce::File file; // the file it was meant for; unset when nothing arrived
};

// What the caller hands the job, copied by value when the job is created. makeBackupRequest fills
// it from a slot list.
struct BackupRequest
{
    juce::Array<int> slots;          // filled slots, in slot order
    juce::Array<juce::String> names; // their names as the slot list holds them
    juce::StringArray fileNames;     // the planned file name of each slot (see planBackupFileNames)
    juce::File folder;               // created when missing
    bool addPrefix = true;           // file names start with "NNN_"
    bool overwrite = false;          // files that existed before the backup may be replaced
    juce::String deviceName;         // for the status line
    juce::String startStableId;      // the instrument the backup is of

    // Slots in a row whose answer may time out before the backup decides that the instrument
    // stopped answering (each costs the device's full wait).
    int maxUnansweredInARow = 3;

    // Carried over from an interrupted run of the same backup, so that a resume completes one
    // backup: its counts, and the files it wrote (never taken for a user's file).
    int savedBefore = 0;
    std::vector<BackupFailure> failuresBefore;
    juce::StringArray writtenBefore;

    // Tests only: runs between writing a file and reading it back, on the writer's thread.
    std::function<void (const juce::File&)> afterWrite;
};

struct BackupOutcome
{
    int saved = 0; // files written and verified, earlier runs of the same backup included
    std::vector<BackupFailure> failures;
    bool stopped = false;           // the thread was asked to exit
    bool disconnected = false;      // the instrument went away
    bool notResponding = false;     // several slots in a row got no answer: the rest was not tried
    bool folderUnavailable = false; // the folder could not be created; nothing was tried
    bool markerFailed = false;      // the note of an unfinished backup could not be written
    BackupRequest rest;             // the slots not done, ready to run again into the same folder

    int remaining() const { return rest.slots.size(); }
    bool complete() const { return remaining() == 0 && !folderUnavailable; }
    // Ended by the instrument rather than by the user, with slots left to do.
    bool resumable() const { return !stopped && !folderUnavailable && remaining() > 0; }
    TransferEnd end() const { return readEnd (*this); }
};

// The request for backing up every filled slot of a slot list into `folder`.
BackupRequest makeBackupRequest (const juce::Array<DeviceSlot>& slotList, const juce::File& folder,
                                 bool addPrefix, const juce::String& deviceName,
                                 const juce::String& stableId);

// The file name of each slot: downloadFileName, and a name taken by an earlier slot of the same
// backup (only possible without prefixes) gets "(2)", "(3)"... so no preset replaces another.
juce::StringArray planBackupFileNames (const juce::Array<int>& slots, const juce::Array<juce::String>& names,
                                       bool addPrefix);

// The planned files that exist already and are not the backup's own: what it would overwrite.
juce::StringArray existingBackupFiles (const BackupRequest& request);

// Runs the backup (transfer thread). No questions are asked; progress, every saved file
// (presetSaved) and renames found on the instrument (slotsChanged) go to the sink. Files are
// written while the next slots are asked for: the progress and presetSaved come from the writer's
// thread, in slot order, and every file is in place and its folder synced before the outcome is
// returned. A Stop drops the presets received but not yet in place; they belong to the rest.
BackupOutcome runBackupJob (JobContext& ctx, const BackupRequest& request);

// "Backed up N presets from <device> to <folder>", or what stopped it, and how many failed and why.
juce::String backupStatusText (const BackupOutcome& outcome);

// One line per failure: "Slot 005 Pad: not received".
juce::StringArray backupFailureLines (const BackupOutcome& outcome);

juce::String backupReasonText (BackupFailure::Reason reason);

namespace BackupMarker
{
// Writes the note of an unfinished backup into its folder, or removes it once the backup is
// complete; a folder that could not be made is left alone. False when the note could not be
// written.
bool update (const BackupOutcome& outcome);
} // namespace BackupMarker
