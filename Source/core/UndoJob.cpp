#include "UndoJob.h"

#include "MidiSysex.h"
#include "PresetContent.h"
#include "SlotWriter.h"
#include "TessaryData.h"

#include <optional>

namespace
{
using Dump = std::vector<std::vector<unsigned char>>;

juce::String slotsText (int count)
{
    return juce::String (count) + (count == 1 ? " slot" : " slots");
}

// One run of the job. Slots are undone a batch at a time: each slot of the batch is read and what
// the Undo will overwrite is kept (together, durably), then the slots are written one by one and
// leave the change's record together.
class Undo
{
public:
    Undo (JobContext& contextToUse, const UndoRequest& requestToUse)
        : context (contextToUse)
        , request (requestToUse)
        , store (SnapshotStore::holding (request.change))
        , recorder (context, request.snapshots, "Undo")
        , writer (context)
    {
        outcome.change = request.change;
        outcome.startStableId = request.startStableId;
        outcome.total = static_cast<int> (request.slots.size());
        stoppedAt = request.slots.size();
    }

    UndoOutcome run()
    {
        // The record on disk is the truth: a slot already back (an earlier run) is not done again.
        change = SnapshotStore::readChange (request.change.folder);
        context.sink.postProgress (0, outcome.total);

        for (size_t next = 0; next < request.slots.size() && !ended();)
        {
            if (context.shouldStop())
            {
                endAt (next);
                break;
            }

            const auto batch = planBatch (next);
            const auto kept = recorder.keepGathered();
            for (const auto& step : batch.steps)
            {
                if (!ended())
                    carryOut (step, kept);
                else if (step.gathered) // the job ended before this slot: nothing was sent to it
                    recorder.notWritten (step.kept.slot);
            }
            if (!ended() && batch.interruptedAt.has_value())
                endAt (*batch.interruptedAt);
            if (change.has_value() && !back.isEmpty())
                store.dropRestoredSlots (*change, back);
            back.clear();
            next = batch.end;
        }

        if (change.has_value() && !change->slots.empty() && !outcome.skippedSlots.isEmpty())
            store.setAside (*change, outcome.skippedSlots);
        if (change.has_value())
            outcome.change = *change;

        outcome.remaining.assign (request.slots.begin() + static_cast<std::ptrdiff_t> (stoppedAt),
                                  request.slots.end());
        outcome.resumable = !outcome.stopped && !outcome.remaining.empty();
        outcome.notKept = recorder.getNotKept();
        recorder.finish();
        return outcome;
    }

private:
    // What the Undo does with one slot, decided once the slot was read.
    struct Step
    {
        enum class Action
        {
            none,    // no longer in the change
            skip,    // another model, a slot past the end, or changed since
            fail,    // no usable answer, or the kept preset unreadable
            isBack,  // already holds what the change replaced
            restore, // to be written with the kept content
        };

        size_t index = 0;
        Action action = Action::none;
        SnapshotStore::Slot kept;
        Dump preset;           // isBack: what the slot holds; restore: what goes back (empty: erase)
        bool gathered = false; // what the slot holds now is to be kept before it is written
    };

    struct Batch
    {
        std::vector<Step> steps;
        size_t end = 0;
        std::optional<size_t> interruptedAt; // a read cut short by a stop or a lost connection
    };

    static const SnapshotStore::Slot* findSlot (const SnapshotStore::Change& change, int slot)
    {
        for (const auto& kept : change.slots)
            if (kept.slot == slot)
                return &kept;
        return nullptr;
    }

    bool ended() const { return outcome.stopped || outcome.disconnected; }

    // The job ends at request slot i, which remains with every one after it.
    void endAt (size_t i)
    {
        outcome.stopped = context.shouldStop();
        outcome.disconnected = !outcome.stopped;
        stoppedAt = i;
    }

    // Reads the slots from `first` on, up to a full batch, and decides what to do with each.
    Batch planBatch (size_t first)
    {
        Batch batch;
        auto i = first;
        const auto start = std::chrono::steady_clock::now();
        for (; i < request.slots.size() && !DeviceChangeRecorder::batchFull (start, batch.steps.size()); ++i)
        {
            if (context.shouldStop())
                break;
            const auto* kept = change.has_value() ? findSlot (*change, request.slots[i].slot) : nullptr;
            Step step;
            step.index = i;
            if (kept != nullptr)
            {
                step.kept = *kept;
                if (!plan (step))
                {
                    batch.interruptedAt = i;
                    break;
                }
            }
            batch.steps.push_back (std::move (step));
        }
        batch.end = i;
        return batch;
    }

    // False when a stop or a lost connection cut the slot's read short.
    bool plan (Step& step)
    {
        using Action = Step::Action;
        const auto& model = request.model;
        const auto& kept = step.kept;
        const auto slot = kept.slot;
        step.action = Action::skip;
        if (slot < 1 || slot > model.numSlots || !change->isOfModel (model))
            return true;

        auto now = writer.read (slot);
        if (now.interrupted())
            return false;
        step.action = Action::fail;
        if (now.kind == SlotContent::Kind::unknown)
            return true;

        const auto isEmpty = now.kind == SlotContent::Kind::empty;
        const auto fingerprint = isEmpty ? juce::String() : PresetContent::fingerprint (now.dump);

        // Already as it was before the change (a write that never reached the slot): nothing to do.
        if (kept.wasEmpty ? isEmpty : (!isEmpty && fingerprint == kept.previousFingerprint))
        {
            step.action = Action::isBack;
            step.preset = std::move (now.dump);
            return true;
        }

        const auto holdsWhatWasWritten =
            kept.writtenKnown &&
            (kept.writtenFingerprint.isEmpty() ? isEmpty : fingerprint == kept.writtenFingerprint);
        if (!holdsWhatWasWritten)
        {
            step.action = Action::skip;
            return true;
        }

        Dump previous;
        if (!kept.wasEmpty)
        {
            const auto bytes = store.readPreset (*change, kept);
            previous = MidiSysex::parseMessages (juce::MemoryBlock (bytes.data(), bytes.size()));
            if (!MidiSysex::isValidPresetDump (model, previous))
                return true;
        }

        const auto written =
            kept.wasEmpty
                ? SnapshotStore::Written::emptySlot()
                : SnapshotStore::Written::preset (kept.previousName, PresetContent::fingerprint (previous));
        step.gathered = recorder.gatherDump (slot, isEmpty ? Dump{} : now.dump, written);
        step.action = step.gathered ? Action::restore : Action::none;
        step.preset = std::move (previous);
        return true;
    }

    // Does what was decided for one slot, in request order.
    void carryOut (const Step& step, const juce::Array<int>& kept)
    {
        using Action = Step::Action;
        if (context.shouldStop())
        {
            if (step.gathered)
                recorder.notWritten (step.kept.slot);
            return endAt (step.index);
        }

        switch (step.action)
        {
            case Action::none:
                break;
            case Action::skip:
                outcome.skippedSlots.add (step.kept.slot);
                break;
            case Action::fail:
                ++outcome.failed;
                break;
            case Action::isBack:
                restored (step.kept, step.preset);
                break;
            case Action::restore:
                if (kept.contains (step.kept.slot) && !write (step))
                    return endAt (step.index);
                break;
        }
        context.sink.postProgress (static_cast<int> (step.index) + 1, outcome.total);
    }

    // False when a stop or a lost connection ended the job at this slot.
    bool write (const Step& step)
    {
        const auto slot = step.kept.slot;
        const auto write = step.kept.wasEmpty ? writer.erase (slot) : writer.store (step.preset, slot);
        if (!write.written())
            recorder.writeFailed (slot, write);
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

        restored (step.kept, step.preset);
        return true;
    }

    // The slot holds again what the change replaced; it leaves the change with the batch.
    void restored (const SnapshotStore::Slot& kept, const Dump& preset)
    {
        back.add (kept.slot);
        if (kept.wasEmpty)
        {
            outcome.clearedSlots.add (kept.slot);
            return;
        }

        const auto& first = preset.front();
        const auto category =
            MidiSysex::readPresetCategory (request.model, first.data(), static_cast<int> (first.size()));
        outcome.restoredSlots.add (kept.slot);
        context.sink.slotWritten (kept.slot, kept.previousName,
                                  category.value_or (TessaryData::kUnknownCategory));
    }

    JobContext& context;
    const UndoRequest& request;
    SnapshotStore store;
    DeviceChangeRecorder recorder;
    SlotWriter writer;
    UndoOutcome outcome;
    std::optional<SnapshotStore::Change> change;
    juce::Array<int> back; // slots of the batch that are back, still in the change's record
    size_t stoppedAt = 0;  // the first request slot not done
};
} // namespace

UndoOutcome runUndoJob (JobContext& context, const UndoRequest& request)
{
    return Undo (context, request).run();
}

juce::Array<int> slotsEditedSince (const SnapshotStore::Change& change, const juce::Array<DeviceSlot>& slots)
{
    juce::Array<int> edited;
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

juce::String skippedNote (const juce::Array<int>& skipped)
{
    if (skipped.isEmpty())
        return {};
    return " - " + slotsText (skipped.size()) +
           " skipped (changed on the instrument since): " + slotNumberList (skipped);
}

juce::String undoStatusText (const UndoOutcome& outcome, const juce::String& deviceName)
{
    const auto ofTotal = juce::String (outcome.restored()) + " of " + juce::String (outcome.total);
    const auto notes = skippedNote (outcome.skippedSlots) + notKeptNote (outcome.notKept) +
                       notVerifiedNote (outcome.notVerified);
    if (outcome.stopped)
        return "Undo stopped - restored " + ofTotal + notes;
    if (outcome.resumable)
        return "Undo stopped - " + deviceName + " disconnected (restored " + ofTotal + ")" + notes;
    if (outcome.restored() < outcome.total)
        return "Restored " + ofTotal + " slots on " + deviceName + notes;
    return "Restored " + slotsText (outcome.restored()) + " on " + deviceName;
}
