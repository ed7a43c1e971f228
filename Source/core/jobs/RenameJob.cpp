/*
 * Renames one slot's preset by reading it back and storing a copy with the new name.
 * renamePresetOnDevice needs an exact name match, keeps the original dump in the recorder before
 * anything is stored, and writes only after that keep succeeds. runRenameJob wraps it: it reports
 * the new name through slotsChanged only when the write went through. It then fills the outcome
 * from the write's end, the recorder's not-kept count, and the stop and connection state after the
 * attempt. deviceRenameStatusText turns that outcome into the completion line.
 */
#include "core/jobs/RenameJob.h"

#include "core/jobs/PresetReceive.h"
#include "core/protocol/MidiSysex.h"

juce::String cutToNameLength (const juce::String& name, int nameLength)
{
    // jmax turns a negative length into an empty name; a length past the end keeps the whole name,
    // so "Bass" cut to 10 stays "Bass".
    return name.substring (0, juce::jmax (0, nameLength));
}

SlotWrite renamePresetOnDevice (JobContext& context, int slot, const juce::String& oldName,
                                const juce::String& newName, DeviceChangeRecorder& recorder)
{
    const auto& model = context.device.getInfo();

    // A slot past the end would be addressed as a low slot; it is never touched.
    if (slot < 1 || slot > model.numSlots)
        return {};

    // With exact, a preset renamed on the instrument since the names were read counts as not
    // received, so it is not renamed again.
    auto received = receivePreset (context, slot, oldName, PresetNameCheck::exact);
    auto& messages = received.dump;

    // Only a complete dump is written back: its first message is part 1, which holds the name.
    if (received.end != ReceivedPreset::End::received || !MidiSysex::isValidPresetDump (model, messages))
        return {};

    // The copy gets the new name; the dump as read goes to the recorder unchanged.
    auto renamed = messages;
    MidiSysex::overwriteDumpName (model, renamed.front(), newName);

    // Nothing is stored unless the original was kept first.
    if (!recorder.keepDump (slot, messages, writtenPreset (model, renamed, newName)))
        return {};

    const auto write = SlotWriter (context).store (renamed, slot);
    if (!write.written())
        recorder.writeFailed (slot, write);
    return write;
}

RenameOutcome runRenameJob (JobContext& context, const RenameRequest& request)
{
    context.expectJobThread ("runRenameJob");
    RenameOutcome outcome;
    outcome.slot = request.slot;
    outcome.newName = request.newName;
    outcome.oldName = request.oldName;
    outcome.startStableId = request.startStableId;

    DeviceChangeRecorder recorder (context, request.snapshots, "Rename");
    const auto write =
        renamePresetOnDevice (context, request.slot, request.oldName, request.newName, recorder);
    outcome.nameWritten = write.written();
    if (outcome.nameWritten)
        context.slotsChanged ({SlotChange{request.slot, SlotChange::Kind::renamed, request.newName, -1, {}}});
    // notVerified means the store was acknowledged, but the slot does not read back with the new
    // name.
    outcome.notVerified = write.end == SlotWrite::End::notVerified;
    outcome.notKept = recorder.getNotKept() > 0;
    recorder.finish();
    outcome.stopped = context.shouldStop();
    // Disconnected is set only when the job was not stopped, so the two never hold together.
    outcome.disconnected = !outcome.stopped && !context.deviceOpen();
    return outcome;
}

juce::String deviceRenameStatusText (const RenameOutcome& outcome, const juce::String& deviceName)
{
    if (outcome.nameWritten)
        return "Renamed slot " + juce::String (outcome.slot) + " to " + outcome.newName.trim();

    if (outcome.stopped || outcome.disconnected)
        return stoppedText ("Rename", !outcome.stopped, deviceName,
                            outcome.stopped ? "name rolled back" : juce::String());

    return "Couldn't rename preset on " + deviceName + notKeptNote (outcome.notKept ? 1 : 0) +
           (outcome.notVerified ? notVerifiedNote ({outcome.slot}) : juce::String());
}
