/*
 * Runs one Undo on the transfer thread and builds the question and status text around it.
 * runUndoJob creates an Undo that reads the change's record from disk once and then walks the
 * requested slots in order. Each slot is read from the instrument and compared with the
 * fingerprints the record kept. Its current content goes to the recorder, and only then is the
 * slot written back through a SlotWriter. The slot lists gathered during the walk are handed to
 * the store after the loop, and the outcome carries what is left for a resume.
 */
#include "core/jobs/UndoJob.h"

#include "core/jobs/SlotWriter.h"
#include "core/library/PresetContent.h"
#include "core/models/TessaryData.h"
#include "core/protocol/MidiSysex.h"

namespace
{
using Dump = std::vector<std::vector<unsigned char>>;

// One run of the job. Slots are undone one at a time, each read, kept and written in turn; the
// slots that are back leave the change's record together when the job ends, at the cost of one
// record update instead of one each. Until then a slot that is back is still listed, which does no
// harm: an Undo finds it as it was before the change and only drops it.
class Undo
{
public:
    Undo (JobContext& contextToUse, const UndoRequest& requestToUse)
        : context (contextToUse)
        , request (requestToUse)
        , store (SnapshotStore::holding (request.change))
        , recorder (context, request.snapshots, request.operation)
        , writer (context)
    {
        recorder.setOfOperation (request.change.userOperation());
        outcome.change = request.change;
        outcome.startStableId = request.startStableId;
        outcome.total = static_cast<int> (request.slots.size());
    }

    UndoOutcome run()
    {
        // The record on disk is the truth: a slot already back (an earlier run) is not done again.
        auto change = SnapshotStore::readChange (request.change.folder);
        const auto total = outcome.total;
        context.sink.postProgress (0, total);

        // stoppedAt starts past the end, so a run that gets through every slot leaves remaining
        // empty.
        size_t stoppedAt = request.slots.size();
        for (size_t i = 0; i < request.slots.size(); ++i)
        {
            // A slot no longer in the record read from disk, or any slot when no record could be
            // read, is not written and simply counts as progress.
            const auto* kept = change.has_value() ? findSlot (*change, request.slots[i].slot) : nullptr;
            if (context.shouldStop())
            {
                outcome.stopped = true;
                stoppedAt = i;
                break;
            }
            // undoSlot returns false only on a stop or a lost connection; asking the thread again
            // tells the two apart.
            if (kept != nullptr && !undoSlot (*change, *kept))
            {
                outcome.stopped = context.shouldStop();
                outcome.disconnected = !outcome.stopped;
                stoppedAt = i;
                break;
            }
            context.sink.postProgress (static_cast<int> (i) + 1, total);
        }

        // Only reading a slot proves it holds its kept preset again; without verification the
        // kept preset stays where Undo can no longer lose it.
        if (change.has_value() && !outcome.unconfirmed.isEmpty())
            store.markRestoredUnverified (*change, outcome.unconfirmed);
        if (change.has_value() && !back.isEmpty())
            store.dropRestoredSlots (*change, back);
        if (change.has_value() && !change->slots.empty() && !outcome.skippedSlots.isEmpty())
            store.setAside (*change, outcome.skippedSlots);
        if (change.has_value())
            outcome.change = *change;

        // remaining starts at the slot where the loop broke, that slot included: breaking at index
        // 2 of 5 keeps indices 2, 3 and 4.
        outcome.remaining.assign (request.slots.begin() + static_cast<std::ptrdiff_t> (stoppedAt),
                                  request.slots.end());
        // Only a lost connection leaves the rest resumable; a stop never does, nor does a run with
        // nothing left.
        outcome.resumable = !outcome.stopped && !outcome.remaining.empty();
        outcome.notKept = recorder.getNotKept();
        recorder.finish();
        return outcome;
    }

private:
    static const SnapshotStore::Slot* findSlot (const SnapshotStore::Change& change, int slot)
    {
        for (const auto& kept : change.slots)
            if (kept.slot == slot)
                return &kept;
        return nullptr;
    }

    // False when a stop or a lost connection ended the job at this slot.
    bool undoSlot (SnapshotStore::Change& change, SnapshotStore::Slot kept)
    {
        const auto& model = request.model;
        const auto slot = kept.slot;
        // A slot outside the model's range, or a record made for another model, is skipped without
        // any traffic to the instrument.
        if (slot < 1 || slot > model.numSlots || !change.isOfModel (model))
        {
            outcome.skippedSlots.add (slot);
            return true;
        }

        const auto now = writer.read (slot);
        if (now.interrupted())
            return false;
        // No usable answer counts as a failure, but the job goes on to the next slot.
        if (now.kind == SlotContent::Kind::unknown)
        {
            ++outcome.failed;
            return true;
        }

        const auto isEmpty = now.kind == SlotContent::Kind::empty;
        const auto fingerprint = isEmpty ? juce::String() : PresetContent::fingerprint (now.dump);

        // Already as it was before the change (a write that never reached the slot): nothing to do.
        if (kept.wasEmpty ? isEmpty : (!isEmpty && fingerprint == kept.previousFingerprint))
        {
            restored (kept, now.dump);
            return true;
        }

        // An empty written fingerprint stands for a slot the change emptied, so it matches only an
        // empty slot. For example, if the change uploaded preset X and Y was stored there since,
        // the fingerprints differ and the slot is skipped untouched.
        const auto holdsWhatWasWritten =
            kept.writtenKnown &&
            (kept.writtenFingerprint.isEmpty() ? isEmpty : fingerprint == kept.writtenFingerprint);
        if (!holdsWhatWasWritten)
        {
            outcome.skippedSlots.add (slot);
            return true;
        }

        // A slot that held a preset gets its kept bytes from the store, and they must parse as a
        // valid dump for this model before anything is sent.
        Dump previous;
        if (!kept.wasEmpty)
        {
            const auto bytes = store.readPreset (change, kept);
            previous = MidiSysex::parseMessages (juce::MemoryBlock (bytes.data(), bytes.size()));
            if (!MidiSysex::isValidPresetDump (model, previous))
            {
                ++outcome.failed;
                return true;
            }
        }

        // The Undo's own write is described by what it will leave: an empty slot, or the kept name
        // with the fingerprint of the kept dump.
        const auto written =
            kept.wasEmpty
                ? SnapshotStore::Written::emptySlot()
                : SnapshotStore::Written::preset (kept.previousName, PresetContent::fingerprint (previous));
        // What the slot holds now is kept before it is overwritten, so this Undo can be undone in
        // turn; when keepDump refuses, the slot is left unwritten and the loop goes on.
        if (!recorder.keepDump (slot, isEmpty ? Dump{} : now.dump, written))
            return true;

        // A slot the change filled from empty is deleted; any other slot gets its kept preset
        // stored back.
        const auto write = kept.wasEmpty ? writer.erase (slot) : writer.store (previous, slot);
        if (!write.written())
            recorder.writeFailed (slot, write);
        // The recorder hears of a failed write before the interruption check, so a write cut short
        // by a stop is recorded too.
        if (write.interrupted())
            return false;
        if (write.end == SlotWrite::End::notVerified)
        {
            outcome.notVerified.add (slot);
            return true;
        }
        if (!write.written())
        {
            ++outcome.failed;
            return true;
        }

        // With verification off, the write counts as restored but unproved, which puts the slot in
        // unconfirmed instead of back.
        restored (kept, previous, context.verifyWrites);
        return true;
    }

    // `proved`: the instrument showed the slot back as it was (a read, or a verified write).
    void restored (const SnapshotStore::Slot& kept, const Dump& preset, bool proved = true)
    {
        if (proved)
            back.add (kept.slot);
        else
            outcome.unconfirmed.add (kept.slot);
        if (kept.wasEmpty)
        {
            outcome.clearedSlots.add (kept.slot);
            context.slotsChanged (
                {SlotChange{kept.slot, SlotChange::Kind::restored, {}, TessaryData::kUnknownCategory, {}}});
            return;
        }

        // Only reached with a non-empty kept preset; a category its first message does not yield
        // is shown as unknown.
        const auto& first = preset.front();
        const auto category =
            MidiSysex::readPresetCategory (request.model, first.data(), static_cast<int> (first.size()));
        outcome.restoredSlots.add (kept.slot);
        context.slotsChanged ({SlotChange{kept.slot,
                                          SlotChange::Kind::restored,
                                          kept.previousName,
                                          category.value_or (TessaryData::kUnknownCategory),
                                          {}}});
    }

    JobContext& context;
    const UndoRequest& request;
    SnapshotStore store;
    DeviceChangeRecorder recorder;
    SlotWriter writer;
    UndoOutcome outcome;
    juce::Array<int> back; // slots given back what the change replaced, still in its record
};
} // namespace

UndoOutcome runUndoJob (JobContext& context, const UndoRequest& request)
{
    context.expectJobThread ("runUndoJob");
    return Undo (context, request).run();
}

juce::Array<int> slotsEditedSince (const SnapshotStore::Change& change, const juce::Array<DeviceSlot>& slots)
{
    juce::Array<int> edited;
    // A slot missing from the current list compares as an empty name, and trailing spaces are
    // ignored, so "Pad  " and "Pad" count as the same name.
    for (const auto& kept : change.slotsToUndo())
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

juce::String changeDescription (const SnapshotStore::Change& change)
{
    juce::Array<int> slots;
    for (const auto& kept : change.slotsToUndo())
        slots.add (kept.slot);
    const auto where = (slots.size() == 1 ? "slot " : "slots ") + slotNumberList (slots);
    const auto presets = countOfPresets (slots.size());
    const auto operation = change.userOperation();

    // Any other operation, including Undo and Redo, falls through to the plain "change to"
    // wording.
    if (operation == "Upload")
        return "upload of " + presets + " to " + where;
    if (operation == "Restore")
        return "restore of " + (slots.size() == 1 ? juce::String ("a kept preset") : "kept presets") +
               " to " + where;
    if (operation == "Delete")
        return "deletion of " + presets + " in " + where;
    if (operation == "Rename")
        return "renaming of " + where;
    return "change to " + where;
}

juce::String undoQuestion (const juce::String& verb, const SnapshotStore::Change& change,
                           const juce::Array<int>& editedSince)
{
    auto text = verb + " the " + changeDescription (change) + "?";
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

juce::String skippedNote (const juce::Array<int>& skipped)
{
    if (skipped.isEmpty())
        return {};
    return " - " + countOfSlots (skipped.size()) +
           " skipped (changed on the instrument since): " + slotNumberList (skipped);
}

juce::String undoStatusText (const UndoOutcome& outcome, const juce::String& deviceName,
                             const juce::String& label)
{
    // restored() counts both refilled and emptied slots, for example "3 of 5".
    const auto ofTotal = juce::String (outcome.restored()) + " of " + juce::String (outcome.total);
    const auto notes = skippedNote (outcome.skippedSlots) + notKeptNote (outcome.notKept) +
                       notVerifiedNote (outcome.notVerified);
    // instrumentGone is passed as !stopped, because an outcome that is resumable but not stopped
    // was cut short by the instrument.
    if (outcome.stopped || outcome.resumable)
        return stoppedText (label, !outcome.stopped, deviceName, "restored " + ofTotal) + notes;
    // A finished run with fewer restored than requested appends the skipped, not-kept and
    // not-verified notes; a complete run shows none.
    if (outcome.restored() < outcome.total)
        return "Restored " + ofTotal + " slots on " + deviceName + notes;
    return "Restored " + countOfSlots (outcome.restored()) + " on " + deviceName;
}
