#include "CliCommands.h"
#include "CliJob.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "core/jobs/BackupJob.h"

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
} // namespace

int runBackup (const CliOptions& options, const CliStreams& streams)
{
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (options.folder);
    if (folder.existsAsFile())
    {
        printError (streams.err, "'" + options.folder + "' is a file, not a folder");
        return exitBadArguments;
    }

    const auto chosen = chooseDevice (options, streams);
    if (chosen.exitCode != exitOk)
        return chosen.exitCode;

    auto session = connectWithNames (chosen.model, streams, options.pauseMs);
    if (session.exitCode != exitOk)
        return session.exitCode;

    auto& device = *session.device;
    const auto& info = chosen.model.info;
    auto request = makeBackupRequest (device.getData().getSlotList(), folder, !options.noPrefix, info.name,
                                      info.stableId);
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
        printLine (streams.out, "  Not backed up: " + countOfPresets (outcome.remaining()) + " (slots " +
                                    shortSlotList (outcome.rest.slots) + ")");
    return exitCodeOf (outcome);
}
