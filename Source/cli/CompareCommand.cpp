/*
 * Runs the compare command: checks the folder, chooses and connects an instrument, runs the core
 * compare job on the transfer thread, then prints the slots not saved as text or JSON and turns
 * the outcome into an exit status. --loose changes only which marks count as saved, so the same
 * outcome can list and score differently, while the counts in the JSON do not depend on it.
 */
#include "CliCommands.h"
#include "CliJob.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "core/jobs/CompareJob.h"

namespace
{
using SoundIdentity::Mark;

bool countsAsSaved (Mark mark, bool loose)
{
    return mark == Mark::saved || (loose && mark == Mark::savedUnderOtherName);
}

int exitCodeOf (const CompareOutcome& outcome, bool loose)
{
    // The checks run in order, so a compare that was interrupted and also lost the device reports
    // exitInterrupted, and a slot not received fails before any mark is looked at.
    if (outcome.stopped)
        return exitInterrupted;
    if (outcome.disconnected || outcome.notResponding)
        return exitDeviceLost;
    if (!outcome.notReceived.isEmpty())
        return exitPresetsFailed;
    for (const auto& [slot, match] : outcome.matches)
        if (!countsAsSaved (match.mark, loose))
            return exitPresetsFailed;
    return exitOk;
}

juce::String slotText (int slot)
{
    // Example: slot 7 prints as "007"; longer numbers keep all their digits.
    return juce::String (slot).paddedLeft ('0', 3);
}

struct UnsavedSlot
{
    int slot;
    juce::String name;
    SoundIdentity::Match match;
};

std::vector<UnsavedSlot> unsavedSlots (const CompareOutcome& outcome, bool loose)
{
    std::vector<UnsavedSlot> unsaved;
    for (const auto& sound : outcome.read)
    {
        const auto found = outcome.matches.find (sound.slot);
        if (found != outcome.matches.end() && !countsAsSaved (found->second.mark, loose))
            unsaved.push_back ({sound.slot, sound.name, found->second});
    }
    // Sorted so output is in slot order whatever order the sounds were read in.
    std::sort (unsaved.begin(), unsaved.end(), [] (const auto& a, const auto& b) { return a.slot < b.slot; });
    return unsaved;
}

void printText (const CompareOutcome& outcome, bool loose, const CliStreams& streams)
{
    for (const auto& entry : unsavedSlots (outcome, loose))
    {
        auto line = "Slot " + slotText (entry.slot) + " " + entry.name;
        // With --loose a savedUnderOtherName slot counts as saved and is not listed; every other
        // uncounted mark reads as not in the library.
        if (entry.match.mark == Mark::savedUnderOtherName)
            line << "  other name: " << entry.match.file.getFileName();
        else
            line << "  not in the library";
        printLine (streams.out, line);
    }
    for (const auto slot : outcome.notReceived)
        printLine (streams.out, "Slot " + slotText (slot) + "  not received");
    printLine (streams.out, compareStatusText (outcome));
}

void printJson (const CompareOutcome& outcome, bool loose, const juce::File& folder,
                const CliStreams& streams)
{
    const auto counts = outcome.counts();
    // The DynamicObject is handed to a var, which holds it by reference count and frees it when
    // the last var holding it goes.
    auto* result = new juce::DynamicObject();
    result->setProperty ("device", outcome.rest.deviceName);
    result->setProperty ("folder", folder.getFullPathName());
    result->setProperty ("complete", outcome.complete());
    result->setProperty ("saved", counts.saved);
    result->setProperty ("savedUnderAnotherName", counts.otherName);
    result->setProperty ("notInLibrary", counts.notInLibrary);

    juce::Array<juce::var> unsaved;
    for (const auto& entry : unsavedSlots (outcome, loose))
    {
        auto* slot = new juce::DynamicObject();
        slot->setProperty ("slot", entry.slot);
        slot->setProperty ("name", entry.name);
        const auto otherName = entry.match.mark == Mark::savedUnderOtherName;
        slot->setProperty ("status", otherName ? "savedUnderAnotherName" : "notInLibrary");
        if (otherName)
            slot->setProperty ("file", entry.match.file.getFileName());
        unsaved.add (juce::var (slot));
    }
    result->setProperty ("unsaved", unsaved);

    juce::Array<juce::var> notReceived;
    for (const auto slot : outcome.notReceived)
        notReceived.add (slot);
    result->setProperty ("notReceived", notReceived);
    result->setProperty ("notRead", outcome.remaining());

    printLine (streams.out, juce::JSON::toString (juce::var (result), true));
}
} // namespace

int runCompare (const CliOptions& options, const CliStreams& streams)
{
    // The folder is checked before any device is chosen, so a bad path exits with exitBadArguments
    // without touching MIDI.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (options.folder);
    if (!folder.isDirectory())
    {
        printError (streams.err, "'" + options.folder + "' is not a folder");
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
    // The request takes the slot list loaded by connectWithNames, so compare works from the names
    // read at connect time.
    const auto request =
        makeCompareRequest (device.getData().getSlotList(), {folder}, info.name, info.stableId);

    // Installed just before the job, the only part that polls the flag.
    CliJob::installInterruptHandler();
    PromptChannel prompts;
    CliProgress progress ("Comparing " + info.name, prompts, streams.err);
    const auto outcome = CliJob::run<CompareOutcome> (device, progress, prompts,
                                                      [&request] (JobContext& context)
                                                      { return runCompareJob (context, request); });

    if (options.json)
        printJson (outcome, options.loose, folder, streams);
    else
        printText (outcome, options.loose, streams);
    return exitCodeOf (outcome, options.loose);
}
