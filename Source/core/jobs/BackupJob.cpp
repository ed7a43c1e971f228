#include "core/jobs/BackupJob.h"
#include "core/jobs/BackupMarker.h"

#include "core/jobs/DownloadJob.h"
#include "core/jobs/PresetReceive.h"
#include "core/jobs/SlotReading.h"
#include "core/library/FileWriteQueue.h"
#include "core/library/PresetFileNames.h"
#include "core/library/SafeFileWrite.h"
#include "core/platform/FolderFiles.h"

#include <algorithm>
#include <mutex>
#include <optional>

namespace
{
juce::String slotText (int slot)
{
    return juce::String (slot).paddedLeft ('0', 3);
}

// One run of the job: the request, the context and what has happened so far. Presets are
// received on the transfer thread; a FileWriteQueue writes, reads back and reports them on its
// own thread, in slot order, with the progress and the slots that failed to arrive in between.
class Backup
{
public:
    Backup (JobContext& contextToUse, const BackupRequest& requestToUse)
        : ctx (contextToUse)
        , request (requestToUse)
        , n (juce::jmin (request.slots.size(), request.names.size(), request.fileNames.size()))
        , results (static_cast<size_t> (juce::jmax (0, n)))
        , written (request.writtenBefore)
    {
    }

    BackupOutcome run()
    {
        // The files saved into the folder count only if the folder itself survives a crash.
        if ((!request.folder.isDirectory() && !request.folder.createDirectory()) ||
            !syncFolder (request.folder.getParentDirectory()))
        {
            outcome.folderUnavailable = true;
            return finish (0);
        }

        // Every planned name is reserved, so that a preset renamed on the instrument cannot take
        // the name of a later slot.
        taken = written;
        taken.addArray (request.fileNames);

        writes.emplace (FileWriteQueue::Rules{[this] { return ctx.shouldStop(); }, false});
        ctx.sink.postProgress (0, n);
        SlotReading::Steps steps;
        steps.received = [this] (int i, const ReceivedPreset& received)
        {
            save (i, received);
            return true;
        };
        steps.notReceived = [this] (int i)
        {
            fail (i, BackupFailure::Reason::notReceived, {});
            writes->addMarker ([this, i] (FileWriteQueue::End end, const juce::File&)
                               { stepEnded (i, end); });
            return true;
        };
        const auto ended = SlotReading::run (ctx, request.slots, request.names, n,
                                             juce::jmax (1, request.maxUnansweredInARow), steps);
        return SlotReading::endJob (*this, ended);
    }

private:
    friend struct ::SlotReading;

    // What became of one slot.
    struct Result
    {
        bool reached = false; // its turn came in the writer's order (not dropped by a stop)
        bool saved = false;
        std::optional<BackupFailure> failure;
    };

    void save (int i, const ReceivedPreset& received)
    {
        auto fileName = request.fileNames[i];
        if (received.renamed)
        {
            fileName = PresetFileNames::untakenName (
                PresetFileNames::downloadFileName (request.slots[i], received.name, request.addPrefix),
                taken);
            taken.add (fileName);
        }

        auto file = FolderFiles::childFile (request.folder, fileName);
        if (file.getParentDirectory() != request.folder) // cannot happen with a legal name
            file = request.folder.getChildFile ("Slot " + slotText (request.slots[i]) + ".syx");

        // No two slots of one backup share a file name, so no write queued earlier can change
        // what is found here.
        const auto own = ownFile (file);
        const auto existed = file.exists();
        if (existed && !own && !request.overwrite)
        {
            fail (i, BackupFailure::Reason::fileExists, file);
            writes->addMarker ([this, i] (FileWriteQueue::End end, const juce::File&)
                               { stepEnded (i, end); });
            return;
        }

        // A file only this backup made would pass for a good copy later; one it replaced stays.
        const auto removable = !existed || own;
        auto content = presetFileContent (received.dump);
        writes->add ({file,
                      content,
                      {},
                      [this, i, content, removable, name = received.name] (FileWriteQueue::End end,
                                                                           const juce::File& placed)
                      {
                          if (end == FileWriteQueue::End::placed)
                              verify (i, placed, content, removable, name);
                          else if (end == FileWriteQueue::End::failed)
                              fail (i, BackupFailure::Reason::writeFailed, placed);
                          stepEnded (i, end);
                      }});
    }

    // Reads a file just put in place back from disk (writer thread); a copy that differs is a
    // failure, and goes when it is removable.
    void verify (int i, const juce::File& file, const juce::MemoryBlock& content, bool removable,
                 const juce::String& name)
    {
        addWritten (file);
        if (request.afterWrite)
            request.afterWrite (file);

        std::vector<unsigned char> onDisk;
        const auto same =
            FolderFiles::readWholeFile (file, onDisk) && onDisk.size() == content.getSize() &&
            std::equal (onDisk.begin(), onDisk.end(), static_cast<const unsigned char*> (content.getData()));
        if (!same)
        {
            if (removable)
            {
                file.deleteFile();
                removeWritten (file);
            }
            return fail (i, BackupFailure::Reason::verifyMismatch, file);
        }

        setSaved (i);
        ctx.sink.presetSaved (file, name);
    }

    // Slot i's turn in the writer's order has come and gone (writer thread).
    void stepEnded (int i, FileWriteQueue::End end)
    {
        if (end == FileWriteQueue::End::dropped)
            return;
        {
            const std::lock_guard<std::mutex> guard (lock);
            results[static_cast<size_t> (i)].reached = true;
        }
        ctx.sink.postProgress (i + 1, n);
    }

    void fail (int i, BackupFailure::Reason reason, const juce::File& file)
    {
        const std::lock_guard<std::mutex> guard (lock);
        results[static_cast<size_t> (i)].failure =
            BackupFailure{request.slots[i], request.names[i], reason, file};
    }

    void setSaved (int i)
    {
        const std::lock_guard<std::mutex> guard (lock);
        results[static_cast<size_t> (i)].saved = true;
    }

    bool ownFile (const juce::File& file)
    {
        const std::lock_guard<std::mutex> guard (lock);
        return written.contains (file.getFileName());
    }

    void addWritten (const juce::File& file)
    {
        const std::lock_guard<std::mutex> guard (lock);
        written.addIfNotAlreadyThere (file.getFileName());
    }

    void removeWritten (const juce::File& file)
    {
        const std::lock_guard<std::mutex> guard (lock);
        written.removeString (file.getFileName());
    }

    BackupOutcome stop (int i)
    {
        outcome.stopped = true;
        return finish (i);
    }

    BackupOutcome disconnect (int i)
    {
        outcome.disconnected = true;
        return finish (i);
    }

    // The slots unanswered in a row are most likely fine on an instrument that stopped answering:
    // they go back to the rest instead of counting as failures.
    BackupOutcome stopAnswering (int i, int unansweredInARow)
    {
        outcome.notResponding = true;
        return finish (i - (unansweredInARow - 1));
    }

    // The outcome, once every queued write has ended, with the slots from `first` on as the rest.
    // Slots a Stop kept from being written belong to the rest too.
    BackupOutcome finish (int first)
    {
        if (writes.has_value())
            writes->finish();
        const auto reached = std::find_if (results.begin(), results.begin() + first,
                                           [] (const Result& result) { return !result.reached; });
        if (reached != results.begin() + first)
        {
            first = static_cast<int> (reached - results.begin());
            outcome.stopped = true;
            outcome.disconnected = outcome.notResponding = false;
        }

        outcome.saved = request.savedBefore;
        outcome.failures = request.failuresBefore;
        for (int i = 0; i < first; ++i)
        {
            const auto& result = results[static_cast<size_t> (i)];
            outcome.saved += result.saved ? 1 : 0;
            if (result.failure.has_value())
                outcome.failures.push_back (*result.failure);
        }

        auto& rest = outcome.rest;
        rest.folder = request.folder;
        rest.addPrefix = request.addPrefix;
        rest.overwrite = request.overwrite;
        rest.deviceName = request.deviceName;
        rest.startStableId = request.startStableId;
        rest.afterWrite = request.afterWrite;
        rest.maxUnansweredInARow = request.maxUnansweredInARow;
        for (int i = first; i < n; ++i)
        {
            rest.slots.add (request.slots[i]);
            rest.names.add (request.names[i]);
            rest.fileNames.add (request.fileNames[i]);
        }
        rest.savedBefore = outcome.saved;
        rest.failuresBefore = outcome.failures;
        rest.writtenBefore = written;
        return outcome;
    }

    JobContext& ctx;
    const BackupRequest& request;
    const int n;
    BackupOutcome outcome;
    juce::StringArray taken;

    // Shared with the writer's thread.
    std::mutex lock;
    std::vector<Result> results;
    juce::StringArray written; // file names this backup wrote, earlier runs included

    // Last, so that it is gone (every write ended) before what its reports touch.
    std::optional<FileWriteQueue> writes;
};

juce::String failureSummary (const std::vector<BackupFailure>& failures)
{
    if (failures.empty())
        return {};

    juce::StringArray parts;
    for (const auto reason : {BackupFailure::Reason::notReceived, BackupFailure::Reason::fileExists,
                              BackupFailure::Reason::writeFailed, BackupFailure::Reason::verifyMismatch})
    {
        const auto count = std::count_if (failures.begin(), failures.end(),
                                          [reason] (const BackupFailure& f) { return f.reason == reason; });
        if (count > 0)
            parts.add (juce::String (static_cast<int> (count)) + " " + backupReasonText (reason));
    }
    return " - " + juce::String (static_cast<int> (failures.size())) +
           " failed: " + parts.joinIntoString (", ");
}
} // namespace

BackupRequest makeBackupRequest (const juce::Array<DeviceSlot>& slotList, const juce::File& folder,
                                 bool addPrefix, const juce::String& deviceName, const juce::String& stableId)
{
    BackupRequest request;
    for (const auto& slot : slotList)
    {
        if (slot.isEmpty())
            continue;
        request.slots.add (slot.slot);
        request.names.add (slot.name.trimEnd());
    }
    request.fileNames = planBackupFileNames (request.slots, request.names, addPrefix);
    request.folder = folder;
    request.addPrefix = addPrefix;
    request.deviceName = deviceName;
    request.startStableId = stableId;
    return request;
}

juce::StringArray planBackupFileNames (const juce::Array<int>& slots, const juce::Array<juce::String>& names,
                                       bool addPrefix)
{
    juce::StringArray planned;
    for (int i = 0; i < juce::jmin (slots.size(), names.size()); ++i)
        planned.add (PresetFileNames::untakenName (
            PresetFileNames::downloadFileName (slots[i], names[i], addPrefix), planned));
    return planned;
}

juce::StringArray existingBackupFiles (const BackupRequest& request)
{
    juce::StringArray existing;
    for (const auto& fileName : request.fileNames)
        if (!request.writtenBefore.contains (fileName) &&
            FolderFiles::childFile (request.folder, fileName).exists())
            existing.add (fileName);
    return existing;
}

BackupOutcome runBackupJob (JobContext& ctx, const BackupRequest& request)
{
    ctx.expectJobThread ("runBackupJob");
    auto outcome = Backup (ctx, request).run();
    // A folder that holds part of the instrument says so; the run that completes it says no more.
    outcome.markerFailed = !BackupMarker::update (outcome);
    return outcome;
}

juce::String backupReasonText (BackupFailure::Reason reason)
{
    switch (reason)
    {
        case BackupFailure::Reason::notReceived:
            return "not received";
        case BackupFailure::Reason::fileExists:
            return "file already there";
        case BackupFailure::Reason::writeFailed:
            return "write failed";
        case BackupFailure::Reason::verifyMismatch:
            return "verify mismatch";
    }
    return {};
}

juce::String backupStatusText (const BackupOutcome& outcome)
{
    const auto& rest = outcome.rest;
    const auto saved = countOfPresets (outcome.saved);
    const auto folder = rest.folder.getFullPathName();
    auto failed = failureSummary (outcome.failures);
    if (outcome.markerFailed)
        failed << " - could not write " << BackupMarker::fileName << " to mark the folder unfinished";

    if (outcome.folderUnavailable)
        return "Backup failed - cannot create " + folder;
    if (outcome.stopped)
        return stoppedText ("Backup", false, rest.deviceName, "saved " + saved + " to " + folder) + failed;
    if (outcome.disconnected)
        return stoppedText ("Backup", true, rest.deviceName, "saved " + saved) + failed;
    if (outcome.notResponding)
        return "Backup stopped - " + rest.deviceName + " not responding (saved " + saved + ")" + failed;
    return "Backed up " + saved + " from " + rest.deviceName + " to " + folder + failed;
}

juce::StringArray backupFailureLines (const BackupOutcome& outcome)
{
    juce::StringArray lines;
    for (const auto& failure : outcome.failures)
    {
        auto line =
            "Slot " + slotText (failure.slot) + " " + failure.name + ": " + backupReasonText (failure.reason);
        if (failure.file != juce::File())
            line << " (" << failure.file.getFileName() << ")";
        lines.add (line);
    }
    return lines;
}

namespace BackupMarker
{
bool update (const BackupOutcome& outcome)
{
    const auto& rest = outcome.rest;
    if (outcome.folderUnavailable || !rest.folder.isDirectory())
        return true;

    Unfinished note;
    note.folder = rest.folder;
    note.deviceName = rest.deviceName;
    note.stableId = rest.startStableId;
    note.missingSlots = rest.slots;
    for (const auto& name : rest.names)
        note.missingNames.add (name);
    note.total = outcome.saved + static_cast<int> (outcome.failures.size()) + outcome.remaining();
    return write (note);
}
} // namespace BackupMarker
