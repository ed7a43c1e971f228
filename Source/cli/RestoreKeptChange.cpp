/*
 * Puts a change kept in the snapshot store back onto the chosen instrument through the undo job.
 * It refuses a change made to another model, or one with no slots left to undo. It then needs
 * --yes or a yes typed at a terminal. Every refusal happens before connecting, so nothing is sent.
 * The outcome becomes a status line and an exit code.
 */
#include "CliCommands.h"
#include "CliDevices.h"
#include "CliJob.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "core/jobs/UndoJob.h"
#include "core/platform/Console.h"

int restoreKeptChange (const CliOptions& options, const CliStreams& streams, const DeviceModel& model,
                       const SnapshotStore::Change& change)
{
    const auto& info = model.info;
    const auto where = change.folder.getFullPathName();
    if (!change.isOfModel (info))
    {
        printError (streams.err, "refused: " + where + " is a change made to another model, not a " +
                                     CliDevices::modelNameOf (info) + " - nothing was sent");
        return exitRefused;
    }

    const auto slots = change.slotsToUndo();
    if (slots.empty())
    {
        printError (streams.err, "refused: " + where + " holds nothing left to put back - nothing was sent");
        return exitRefused;
    }

    // Without a terminal the command refuses instead of waiting on input that cannot come.
    if (!options.yes)
    {
        // Only slots still holding what the change wrote are replaced, but they are replaced.
        if (!Console::isTerminal (streams.in))
        {
            printError (streams.err, "refused: putting back " +
                                         countOfSlots (static_cast<int> (slots.size())) +
                                         " of a kept change on " + info.name +
                                         " - nothing was sent; use --yes to allow it");
            return exitRefused;
        }
        std::fprintf (streams.err, "Put back %s of this change on %s? [y/N] ",
                      countOfSlots (static_cast<int> (slots.size())).toRawUTF8(), info.name.toRawUTF8());
        std::fflush (streams.err);
        char line[64] = {};
        const auto answer = std::fgets (line, sizeof (line), streams.in) == nullptr
                                ? juce::String()
                                : juce::String (line).trim();
        // The answer is only trimmed, not lowercased, so "Y" or "YES" counts as no.
        if (answer != "y" && answer != "yes")
        {
            printLine (streams.out, "Restore cancelled - nothing was sent");
            return exitRefused;
        }
    }

    auto session = connectWithNames (model, streams, options.pauseMs);
    if (session.exitCode != exitOk)
        return session.exitCode;
    auto& device = *session.device;

    UndoRequest request;
    request.change = change;
    request.slots = slots;
    request.model = info;
    request.startStableId = info.stableId;
    // Kept in the store of the instrument it runs on, so that the window can undo it again.
    request.snapshots = snapshotTargetFor (info.stableId);
    // A change that was itself an undo is run again as a Redo.
    request.operation = change.isUndo() ? "Redo" : "Undo";
    // Pruning at the job's end leaves the change it reads alone.
    const SnapshotStore::ReadingChange reading (change.folder);

    CliJob::installInterruptHandler();
    PromptChannel prompts;
    CliProgress progress ("Restoring to " + info.name, prompts, streams.err);
    const auto outcome = CliJob::run<UndoOutcome> (
        device, progress, prompts, [&request] (JobContext& context) { return runUndoJob (context, request); },
        !options.noVerify);

    printLine (streams.out, undoStatusText (outcome, info.name, request.operation));
    if (outcome.stopped)
        return exitInterrupted;
    if (outcome.disconnected)
        return exitDeviceLost;
    // Anything short of every slot restored is exitPresetsFailed.
    return outcome.restored() == outcome.total ? exitOk : exitPresetsFailed;
}
