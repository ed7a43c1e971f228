#include "CliCommands.h"
#include "CliDevices.h"
#include "CliJob.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "core/history/SnapshotStore.h"
#include "core/jobs/UploadJob.h"
#include "core/jobs/UploadPlanner.h"
#include "core/library/RestorePlan.h"
#include "core/models/DeviceCatalog.h"
#include "core/platform/Console.h"

#include <algorithm>

namespace
{
// Asks on the terminal; anything but y or yes (or no terminal at all) is no.
bool confirm (const CliStreams& streams, const juce::String& question)
{
    std::fprintf (streams.err, "%s [y/N] ", question.toRawUTF8());
    std::fflush (streams.err);

    char line[64] = {};
    if (std::fgets (line, sizeof (line), streams.in) == nullptr)
        return false;
    const auto answer = juce::String (line).trim().toLowerCase();
    return answer == "y" || answer == "yes";
}

bool refuseWholePlan (const RestorePlan& plan, const juce::File& folder, const DeviceInfo& info,
                      const CliStreams& streams)
{
    const auto where = folder.getFullPathName();
    if (!plan.otherModel.isEmpty())
        printError (streams.err, "refused: " + where + " holds " + plan.otherModelName + " presets (" +
                                     shortNameList (plan.otherModel) + "), not " +
                                     CliDevices::modelNameOf (info) + " ones - nothing was sent");
    else if (!plan.sharedSlots.isEmpty())
        printError (streams.err, "refused: more than one file for a slot (" +
                                     shortNameList (plan.sharedSlots, 4) + ") - nothing was sent");
    else if (plan.items.empty() && plan.damaged.empty())
        printError (streams.err, "refused: " + where + " holds no slot-numbered " +
                                     CliDevices::modelNameOf (info) +
                                     " presets (NNN_Name.syx) - nothing was sent");
    else
        return false;
    return true;
}
// Names each damaged file and leaves it out, unless the user at a terminal answers that they go
// too. False when nothing is left to send.
bool sendDamagedOnlyIfAsked (RestorePlan& plan, const CliStreams& streams)
{
    if (plan.damaged.empty())
        return !plan.items.empty();

    const auto names = damagedFileNames (plan);
    for (const auto& name : names)
        printLine (streams.out, "  " + name + ": damaged (its checksum does not match its contents)");

    const auto question =
        (names.size() == 1 ? names[0] + " is damaged" : juce::String (names.size()) + " files are damaged") +
        ". Send " + (names.size() == 1 ? "it" : "them") + " anyway?";
    if (Console::isTerminal (streams.in) && confirm (streams, question))
    {
        plan.items.insert (plan.items.end(), plan.damaged.begin(), plan.damaged.end());
        std::sort (plan.items.begin(), plan.items.end(),
                   [] (const auto& a, const auto& b) { return a.slot < b.slot; });
        plan.damaged.clear();
        return true;
    }

    printLine (streams.out, "  " + TessaryData::damagedLeftOutText (names));
    return !plan.items.empty();
}

// The upload a restore plan makes, and the slots in it the instrument holds presets in now.
struct RestoreUpload
{
    UploadRequest request;
    juce::Array<int> filled;
};

RestoreUpload uploadFor (const RestorePlan& plan, const DeviceInfo& info,
                         const juce::Array<DeviceSlot>& slotList)
{
    RestoreUpload upload;
    upload.request.model = info;
    upload.request.startStableId = info.stableId;
    // What is replaced is kept first, so that the window's Undo Last Device Change can take it back.
    upload.request.snapshots = snapshotTargetFor (info.stableId);
    for (const auto& item : plan.items)
    {
        upload.request.presets.add ({0, item.file, item.name, -1});
        upload.request.slots.add (item.slot);
        if (TessaryData::slotFilled (slotList, item.slot))
            upload.filled.add (item.slot);
    }
    return upload;
}

// Whether the presets in `filled` may be replaced: --yes, or the user at a terminal says so.
bool mayReplace (const juce::Array<int>& filled, const DeviceInfo& info, const CliOptions& options,
                 const CliStreams& streams)
{
    if (filled.isEmpty() || options.yes)
        return true;

    const auto what = countOfPresets (filled.size()) + " on " + info.name + " would be replaced (slots " +
                      shortSlotList (filled) + ")";
    if (!Console::isTerminal (streams.in))
    {
        printError (streams.err, "refused: " + what + " - nothing was sent; use --yes to allow it");
        return false;
    }
    if (!confirm (streams, what + ". Replace them?"))
    {
        printLine (streams.out, "Restore cancelled - nothing was sent");
        return false;
    }
    return true;
}

// What the restore did, slot by slot where something went wrong, and the exit code that says so.
int report (const UploadOutcome& outcome, const UploadRequest& request, const RestorePlan& plan,
            const DeviceInfo& info, const juce::File& folder, const CliStreams& streams)
{
    const auto restored = outcome.uploadedSlots.size();
    const auto ofTotal = juce::String (restored) + " of " + juce::String (outcome.total);
    if (outcome.stopped || outcome.disconnected)
        printLine (streams.out, stoppedText ("Restore", !outcome.stopped, info.name, "restored " + ofTotal));
    else if (restored == outcome.total)
        printLine (streams.out, "Restored " + countOfPresets (restored) + " from " +
                                    folder.getFullPathName() + " to " + info.name);
    else
        printLine (streams.out,
                   "Restored " + ofTotal + " presets from " + folder.getFullPathName() + " to " + info.name);

    // Every planned preset the instrument did not take, and the files that could not be used.
    int failed = 0;
    const auto attempted = outcome.count - outcome.remainingPresets.size();
    for (int i = 0; i < attempted; ++i)
    {
        if (outcome.uploadedSlots.contains (request.slots[i]))
            continue;
        ++failed;
        const auto why =
            outcome.notVerified.contains (request.slots[i]) ? ": not verified" : ": not accepted";
        printLine (streams.out, "  Slot " + juce::String (request.slots[i]).paddedLeft ('0', 3) + " " +
                                    request.presets[i].file.getFileName() + why);
    }
    for (const auto& name : plan.unusable)
        printLine (streams.out,
                   "  " + name + ": not a single " + CliDevices::modelNameOf (info) + " preset - skipped");
    if (outcome.remainingPresets.size() > 0)
        printLine (streams.out, "  Not restored: " + countOfPresets (outcome.remainingPresets.size()) +
                                    " (slots " + shortSlotList (outcome.remainingSlots) + ")");

    if (outcome.stopped)
        return exitInterrupted;
    if (outcome.disconnected)
        return exitDeviceLost;
    return failed > 0 || !plan.unusable.isEmpty() || !plan.damaged.empty() ? exitPresetsFailed : exitOk;
}
} // namespace

int runRestore (const CliOptions& options, const CliStreams& streams)
{
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (options.folder);
    if (!folder.isDirectory())
    {
        printError (streams.err, "no folder '" + options.folder + "'");
        return exitBadArguments;
    }

    const auto chosen = chooseDevice (options, streams);
    if (chosen.exitCode != exitOk)
        return chosen.exitCode;
    const auto& info = chosen.model.info;

    // A change kept in the snapshot folder goes back the way Undo takes it back.
    if (const auto change = SnapshotStore::readChange (folder); change.has_value())
        return restoreKeptChange (options, streams, chosen.model, *change);

    // Checked before the instrument is touched.
    auto plan = planRestore (folder, info, DeviceCatalog::getModels());
    if (refuseWholePlan (plan, folder, info, streams))
        return exitRefused;

    auto session = connectWithNames (chosen.model, streams, options.pauseMs);
    if (session.exitCode != exitOk)
        return session.exitCode;
    auto& device = *session.device;

    // An instrument that computes checksums of its own wrote its files that way: they are not
    // damaged for their checksums alone.
    if (device.checksumsDiffer() && !plan.damaged.empty())
    {
        MidiSysex::setOwnChecksums (info, true);
        plan = planRestore (folder, info, DeviceCatalog::getModels());
    }
    if (!sendDamagedOnlyIfAsked (plan, streams))
    {
        printLine (streams.out, "Restore cancelled - nothing was sent");
        return exitRefused;
    }

    // Plan, confirm, run, report.
    const auto upload = uploadFor (plan, info, device.getData().getSlotList());
    if (!mayReplace (upload.filled, info, options, streams))
        return exitRefused;

    CliJob::installInterruptHandler();
    PromptChannel prompts;
    CliProgress progress ("Restoring to " + info.name, prompts, streams.err);
    const auto& request = upload.request;
    const auto outcome = CliJob::run<UploadOutcome> (
        device, progress, prompts,
        [&request] (JobContext& context) { return runUploadJob (context, request); }, !options.noVerify);
    return report (outcome, request, plan, info, folder, streams);
}
