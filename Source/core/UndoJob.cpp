#include "UndoJob.h"

#include "MidiSysex.h"
#include "TessaryData.h"

namespace
{
juce::String slotsText (int count)
{
    return juce::String (count) + (count == 1 ? " slot" : " slots");
}

bool restoreSlot (JobContext& context, const UndoRequest& request, const SnapshotStore::Slot& kept,
                  UndoOutcome& outcome)
{
    const auto& model = request.model;
    if (kept.slot < 1 || kept.slot > model.numSlots)
        return false;

    if (kept.wasEmpty)
    {
        if (!context.device.deletePreset (kept.slot, context.thread))
            return false;
        outcome.clearedSlots.add (kept.slot);
        return true;
    }

    juce::MemoryBlock bytes;
    if (!request.change.folder.getChildFile (kept.previousFile).loadFileAsData (bytes))
        return false;

    const auto dump = MidiSysex::parseMessages (bytes);
    if (!MidiSysex::isValidPresetDump (model, dump) ||
        !context.device.uploadPreset (dump, kept.slot, context.thread))
        return false;

    const auto& first = dump.front();
    const auto category =
        MidiSysex::readPresetCategory (model, first.data(), static_cast<int> (first.size()));
    outcome.restoredSlots.add (kept.slot);
    context.sink.slotWritten (kept.slot, kept.previousName,
                              category.value_or (TessaryData::kUnknownCategory));
    return true;
}
} // namespace

UndoOutcome runUndoJob (JobContext& context, const UndoRequest& request)
{
    UndoOutcome outcome;
    outcome.change = request.change;
    outcome.startStableId = request.startStableId;
    const auto total = static_cast<int> (request.slots.size());
    outcome.total = total;
    size_t stoppedAt = request.slots.size();
    context.sink.postProgress (0, total);

    for (size_t i = 0; i < request.slots.size(); ++i)
    {
        if (context.shouldStop())
        {
            outcome.stopped = true;
            stoppedAt = i;
            break;
        }

        const auto ok = restoreSlot (context, request, request.slots[i], outcome);

        if (context.shouldStop() || !context.deviceOpen())
        {
            // Not counted as done: the resume restores this slot again.
            if (ok)
            {
                outcome.restoredSlots.removeFirstMatchingValue (request.slots[i].slot);
                outcome.clearedSlots.removeFirstMatchingValue (request.slots[i].slot);
            }
            outcome.stopped = context.shouldStop();
            outcome.disconnected = !outcome.stopped;
            stoppedAt = i;
            break;
        }

        if (!ok)
            ++outcome.failed;
        context.sink.postProgress (static_cast<int> (i) + 1, total);
    }

    outcome.remaining.assign (request.slots.begin() + static_cast<std::ptrdiff_t> (stoppedAt),
                              request.slots.end());
    outcome.resumable = !outcome.stopped && !outcome.remaining.empty();
    return outcome;
}

juce::Array<int> slotsEditedSince (const SnapshotStore::Change& change, const juce::Array<DeviceSlot>& slots)
{
    juce::Array<int> edited;
    for (const auto& kept : change.slots)
    {
        juce::String now;
        for (const auto& entry : slots)
            if (entry.slot == kept.slot)
                now = entry.name;
        if (now.trimEnd() != kept.writtenName.trimEnd())
            edited.add (kept.slot);
    }
    return edited;
}

juce::String undoQuestion (const juce::String& deviceName, int numSlots, const juce::Array<int>& editedSince)
{
    auto text = "Undo the last change on " + deviceName + "? " + slotsText (numSlots) + " will be restored.";
    if (!editedSince.isEmpty())
    {
        juce::StringArray numbers;
        for (const auto slot : editedSince)
            numbers.add (juce::String (slot));
        text << "\n"
             << (editedSince.size() == 1 ? "Slot " : "Slots ") << numbers.joinIntoString (", ")
             << (editedSince.size() == 1 ? " was" : " were") << " changed on the instrument since then.";
    }
    return text;
}

juce::String undoStatusText (const UndoOutcome& outcome, const juce::String& deviceName)
{
    const auto ofTotal = juce::String (outcome.restored()) + " of " + juce::String (outcome.total);
    if (outcome.stopped)
        return "Undo stopped - restored " + ofTotal;
    if (outcome.resumable)
        return "Undo stopped - " + deviceName + " disconnected (restored " + ofTotal + ")";
    if (outcome.failed > 0)
        return "Restored " + ofTotal + " slots on " + deviceName;
    return "Restored " + slotsText (outcome.restored()) + " on " + deviceName;
}
