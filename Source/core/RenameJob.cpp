/*
 * Renames a preset on the instrument: it reads the slot's whole dump, rewrites the name in its
 * first part and sends it back. runRenameJob wraps this with a recorder labelled "Rename" and
 * reports whether the name was written, stopped or disconnected. renameCompletionStatus turns that
 * outcome into a status line.
 */
#include "RenameJob.h"

#include "MidiSysex.h"

juce::String cutToNameLength (const juce::String& name, int nameLength)
{
    // A negative length counts as zero, which gives an empty string.
    return name.substring (0, juce::jmax (0, nameLength));
}

bool renamePresetOnDevice (JobContext& context, int slot, const juce::String& newName)
{
    // A recorder built with no snapshots and no label, for callers that pass none.
    DeviceChangeRecorder nothingKept (context, std::nullopt, {});
    return renamePresetOnDevice (context, slot, newName, nothingKept);
}

bool renamePresetOnDevice (JobContext& context, int slot, const juce::String& newName,
                           DeviceChangeRecorder& recorder)
{
    const auto& model = context.device.getInfo();

    // A slot past the end would be addressed as a low slot; it is never touched.
    if (slot < 1 || slot > model.numSlots)
        return false;

    auto messages = context.device.downloadPreset (slot, context.thread);

    // Only a complete dump is written back: its first message is part 1, which holds the name.
    if (!MidiSysex::isValidPresetDump (model, messages))
        return false;

    // The recorder receives the dump before it is changed; when it refuses, nothing is sent.
    if (!recorder.keepDump (slot, messages, newName))
        return false;

    MidiSysex::overwriteDumpName (model, messages.front(), newName);
    if (context.device.uploadPreset (messages, slot, context.thread))
        return true;
    // A failed upload is reported to the recorder as leaving the slot unchanged.
    recorder.unchanged (slot);
    return false;
}

RenameOutcome runRenameJob (JobContext& context, const RenameRequest& request)
{
    RenameOutcome outcome;
    outcome.slot = request.slot;
    outcome.newName = request.newName;
    outcome.oldName = request.oldName;
    outcome.startStableId = request.startStableId;

    DeviceChangeRecorder recorder (context, request.snapshots, "Rename");
    outcome.nameWritten = renamePresetOnDevice (context, request.slot, request.newName, recorder);
    outcome.notKept = recorder.getNotKept() > 0;
    recorder.finish();
    outcome.stopped = context.shouldStop();
    // A closed device counts as a disconnect only when no stop was asked for, so the status names
    // a single cause.
    outcome.disconnected = !outcome.stopped && !context.deviceOpen();
    return outcome;
}

juce::String renameCompletionStatus (const RenameOutcome& outcome, const juce::String& deviceName)
{
    if (outcome.nameWritten)
        return "Renamed slot " + juce::String (outcome.slot) + " to " + outcome.newName.trim();

    if (outcome.stopped)
        return "Rename stopped - name rolled back";

    if (outcome.disconnected)
        return "Rename stopped - " + deviceName + " disconnected";

    return "Couldn't rename preset on " + deviceName + notKeptNote (outcome.notKept ? 1 : 0);
}
