#include "CliCommands.h"
#include "CliJob.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "core/jobs/BackupJob.h"
#include "core/jobs/BackupMarker.h"
#include "core/platform/Console.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace
{
int exitCodeOf (const BackupOutcome& outcome)
{
    if (outcome.stopped)
        return exitInterrupted;
    if (outcome.disconnected || outcome.notResponding)
        return exitDeviceLost;
    if (outcome.folderUnavailable || !outcome.failures.empty())
        return exitPresetsFailed;
    return exitOk;
}
// Why nothing could be written in `folder` (or in the folder that would hold it, when it is still
// to be made), as the system says it; empty when files can be made there. Asked without writing,
// so that the folder is left as it was.
juce::String whyUnwritable (const juce::File& folder)
{
    auto existing = folder;
    while (!existing.exists() && existing.getParentDirectory() != existing)
        existing = existing.getParentDirectory();

    const auto path = existing.getFullPathName();
    if (!existing.isDirectory())
        return path + ": " + juce::String (std::strerror (ENOTDIR));
    if (::access (path.toRawUTF8(), W_OK | X_OK) != 0)
        return path + ": " + juce::String (std::strerror (errno));
    return {};
}
// The command that continues this backup, for the user to copy.
juce::String sameCommand (const CliOptions& options, const juce::File& folder)
{
    juce::String command = "tessary-cli backup";
    if (options.demo)
        command << " --demo";
    if (options.device.isNotEmpty())
        command << " --device " << Console::quotedForShell (options.device);
    if (options.noPrefix)
        command << " --no-prefix";
    return command + " " + Console::quotedForShell (folder.getFullPathName());
}
} // namespace

int runBackup (const CliOptions& options, const CliStreams& streams)
{
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (options.folder);
    if (folder.existsAsFile())
    {
        printError (streams.err, "'" + options.folder + "' is a file, not a folder");
        return exitBadArguments;
    }

    // Said before the instrument is read, rather than once for every preset afterwards.
    if (const auto why = whyUnwritable (folder); why.isNotEmpty())
    {
        printError (streams.err, "cannot write the backup to " + folder.getFullPathName() + " (" + why +
                                     ") - nothing was backed up");
        return exitRefused;
    }

    const auto chosen = chooseDevice (options, streams);
    if (chosen.exitCode != exitOk)
        return chosen.exitCode;

    auto session = connectWithNames (chosen.model, streams, options.pauseMs);
    if (session.exitCode != exitOk)
        return session.exitCode;

    auto& device = *session.device;
    const auto& info = chosen.model.info;
    const auto slotList = device.getData().getSlotList();
    auto request = makeBackupRequest (slotList, folder, !options.noPrefix, info.name, info.stableId);

    // The same command on a folder where a backup of this instrument stopped goes on from there:
    // only the slots its note names as missing are read, and the earlier files count as saved.
    if (const auto unfinished = BackupMarker::read (folder);
        unfinished && unfinished->stableId == info.stableId)
    {
        juce::Array<DeviceSlot> missing;
        for (const auto& slot : slotList)
            if (unfinished->missingSlots.contains (slot.slot) && !slot.isEmpty())
                missing.add (slot);
        request = makeBackupRequest (missing, folder, !options.noPrefix, info.name, info.stableId);
        request.savedBefore = juce::jmax (0, unfinished->total - unfinished->missingSlots.size());
        if (request.slots.isEmpty())
        {
            BackupMarker::fileIn (folder).deleteFile();
            printLine (streams.out, "Backup in " + folder.getFullPathName() + " is complete");
            return exitOk;
        }
        printLine (streams.out, "Continuing the backup in " + folder.getFullPathName() + ": " +
                                    countOfPresets (request.slots.size()) + " still to back up");
    }
    request.overwrite = options.force;

    if (request.slots.isEmpty())
    {
        printLine (streams.out, info.name + " holds no presets - nothing to back up");
        return exitOk;
    }

    const auto existing = existingBackupFiles (request);
    if (!existing.isEmpty() && !options.force)
    {
        printError (streams.err, "refused: " + juce::String (existing.size()) +
                                     " files of the backup are already in " + folder.getFullPathName() +
                                     " (" + shortNameList (existing) +
                                     ") - nothing was changed; use --force to replace them");
        return exitRefused;
    }

    CliJob::installInterruptHandler();
    PromptChannel prompts;
    CliProgress progress ("Backing up " + info.name, prompts, streams.err);
    const auto outcome = CliJob::run<BackupOutcome> (device, progress, prompts,
                                                     [&request] (JobContext& context)
                                                     { return runBackupJob (context, request); });

    printLine (streams.out, backupStatusText (outcome));
    for (const auto& line : backupFailureLines (outcome))
        printLine (streams.out, "  " + line);
    if (outcome.remaining() > 0)
    {
        printLine (streams.out, "  Not backed up: " + countOfPresets (outcome.remaining()) + " (slots " +
                                    shortSlotList (outcome.rest.slots) + ")");
        if (!outcome.markerFailed)
            printLine (streams.out, "  To continue where it stopped, run the same command again: " +
                                        sameCommand (options, folder));
    }
    return exitCodeOf (outcome);
}
