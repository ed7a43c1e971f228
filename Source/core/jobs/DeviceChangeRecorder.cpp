/*
 * Reads what each slot holds before a job changes it and keeps those presets in the snapshot store
 * a batch at a time. gather asks the instrument for a filled slot's preset and passes it to
 * gatherDump, which checks it and queues it in `gathered`. keepGathered hands that queue to
 * keepInBackground, which runs the store writes on a thread of their own, and waitForKept collects
 * the result and counts the slots that were not kept. The change record is begun on the first
 * gathered slot and saved by finish, after the slots marked by notWritten are forgotten.
 */
#include "core/jobs/DeviceChangeRecorder.h"

#include "core/jobs/PresetReceive.h"
#include "core/library/PresetContent.h"
#include "core/protocol/MidiSysex.h"

#include <algorithm>
#include <future>

DeviceChangeRecorder::DeviceChangeRecorder (JobContext& contextToUse,
                                            const std::optional<SnapshotTarget>& target,
                                            juce::String operationName)
    : context (contextToUse)
    , operation (std::move (operationName))
{
    if (target.has_value())
    {
        store.emplace (target->root, target->stableId);
        // The slot list is copied once, here, so every later name check compares against the names
        // as they stood when the job began.
        slotList = context.device.getData().getSlotList();
    }
}

juce::String DeviceChangeRecorder::nameInSlotList (int slot) const
{
    // A linear search; a slot absent from the list gives an empty name, which gather treats like a
    // slot listed as empty.
    for (const auto& entry : slotList)
        if (entry.slot == slot)
            return entry.name;
    return {};
}

bool DeviceChangeRecorder::ensureChange()
{
    // Once begun, the change is left to the batch being kept in the background.
    if (!changeBegun)
    {
        // Tried again on each call until the store begins a change; while it fails, gatherDump
        // counts every slot as not kept. ofOperation is copied only here, at the beginning.
        change = store->beginChange (operation, context.device.getInfo());
        changeBegun = change.has_value();
        if (changeBegun)
            change->ofOperation = ofOperation;
    }
    return changeBegun;
}

bool DeviceChangeRecorder::kept (bool ok)
{
    // Every refusal passes through here, so notKept counts each slot left unchanged; ok is
    // returned as given so callers can end with return kept (...).
    if (!ok)
        ++notKept;
    return ok;
}

bool DeviceChangeRecorder::gather (int slot, const Written& written)
{
    if (!store.has_value())
        return gatherDump (slot, {}, written);

    auto listed = nameInSlotList (slot);
    if (listed.isEmpty())
    {
        // Listed as empty when the names were read: a sound saved at the instrument since would
        // be overwritten unkept. The instrument says what the slot holds now; without an answer
        // the slot is not changed.
        const auto now = context.device.requestSlotName (slot, context.thread);
        // No answer from the instrument: the slot counts as not kept and must not be changed.
        if (!now.has_value())
            return kept (false);
        if (now->isEmpty())
            return gatherDump (slot, {}, written);
        listed = now->name;
    }

    // The same check as a download: a late dump of another slot must not be kept as this one's.
    const auto received = receivePreset (context, slot, listed);
    // The slot was emptied meanwhile: it is kept as empty, so an Undo would empty it again.
    if (received.end == ReceivedPreset::End::emptied)
        return gatherDump (slot, {}, written);
    if (received.end != ReceivedPreset::End::received)
        return kept (false);
    return gatherDump (slot, received.dump, written);
}

bool DeviceChangeRecorder::gatherDump (int slot, const Dump& dump, const Written& written)
{
    // With a store, a change must exist before anything is gathered, even an empty slot.
    if (store.has_value() && !ensureChange())
        return kept (false);

    // Without a store nothing is kept, and the slot may be changed all the same.
    if (dump.empty() || !store.has_value())
    {
        // An empty slot, or no store, is queued with no name or dump, only with what will be
        // written.
        gathered.push_back ({slot, {}, {}, written});
        return true;
    }

    const auto& model = context.device.getInfo();
    // A dump the model cannot take is refused rather than kept as something an Undo could not send
    // back.
    if (!MidiSysex::isValidPresetDump (model, dump))
        return kept (false);

    const auto& first = dump.front();
    // The name inside the dump wins; the slot list's name is used only when none can be read from
    // it.
    const auto name = MidiSysex::readPresetName (model, first.data(), static_cast<int> (first.size()))
                          .value_or (nameInSlotList (slot));
    gathered.push_back ({slot, name, dump, written});
    return true;
}

bool DeviceChangeRecorder::isGathered (int slot) const
{
    // A slot counts as gathered while still queued and while its batch is being kept in the
    // background, so a job that stops at such a slot never puts it into two batches.
    return std::any_of (gathered.begin(), gathered.end(),
                        [slot] (const SnapshotStore::SlotToKeep& toKeep) { return toKeep.slot == slot; }) ||
           std::find (keepingSlots.begin(), keepingSlots.end(), slot) != keepingSlots.end();
}

juce::Array<int> DeviceChangeRecorder::keepGathered()
{
    keepInBackground();
    return waitForKept();
}

void DeviceChangeRecorder::keepInBackground()
{
    // The previous batch must have been collected by waitForKept before a new one starts.
    jassert (!keeping.valid());
    keepingSlots.clear();
    for (const auto& slot : gathered)
        keepingSlots.push_back (slot.slot);
    // `gathered` is left empty for the next batch; without a store an already-set future gives
    // back every slot, as nothing needs keeping.
    auto toKeep = std::exchange (gathered, {});
    if (!store.has_value())
    {
        std::promise<juce::Array<int>> all;
        all.set_value (juce::Array<int> (keepingSlots.data(), static_cast<int> (keepingSlots.size())));
        keeping = all.get_future();
        return;
    }

    // What is given up goes first: a slot kept again must not lose its new content to it.
    keeping = std::async (std::launch::async,
                          [this, toKeep = std::move (toKeep), forget = std::exchange (toForget, {})]
                          { return keep (toKeep, forget); });
}

juce::Array<int> DeviceChangeRecorder::keep (const std::vector<SnapshotStore::SlotToKeep>& toKeep,
                                             const juce::Array<int>& forget)
{
    // Runs on the background thread. With no change begun, nothing is kept and no slot may be
    // changed.
    if (!change.has_value())
        return {};
    if (!forget.isEmpty())
        store->forgetSlots (*change, forget);
    return toKeep.empty() ? juce::Array<int>() : store->keepSlots (*change, toKeep);
}

juce::Array<int> DeviceChangeRecorder::waitForKept()
{
    // Nothing pending (waitForKept already called, or no batch started) gives no slots.
    if (!keeping.valid())
        return {};
    // Blocks until the background keeping ends; each slot of the batch is then counted as kept or
    // not.
    const auto keptSlots = keeping.get();
    for (const auto slot : keepingSlots)
        kept (keptSlots.contains (slot));
    keepingSlots.clear();
    return keptSlots;
}

bool DeviceChangeRecorder::keepBefore (int slot, const Written& written)
{
    // True only when this very slot is among those the store kept, not merely when some slot was.
    return gather (slot, written) && keepGathered().contains (slot);
}

bool DeviceChangeRecorder::keepDump (int slot, const Dump& dump, const Written& written)
{
    return gatherDump (slot, dump, written) && keepGathered().contains (slot);
}

void DeviceChangeRecorder::writeFailed (int slot, const SlotWrite& write)
{
    // A write that sent anything may have changed the slot, so its kept content stays.
    if (!write.sentAnything)
        notWritten (slot);
}

void DeviceChangeRecorder::notWritten (int slot)
{
    // Only a begun change has kept content to give up; a slot is listed once.
    if (store.has_value() && changeBegun)
        toForget.addIfNotAlreadyThere (slot);
}

void DeviceChangeRecorder::finish()
{
    // Waits first, so the background thread no longer touches `change` when the record is saved.
    waitForKept();
    if (!store.has_value())
        return;
    if (change.has_value())
    {
        if (!toForget.isEmpty())
            store->forgetSlots (*change, std::exchange (toForget, {}));
        store->saveRecord (*change);
    }
    // The store is pruned even when no change was begun.
    store->prune();
}

juce::String notKeptNote (int notKept)
{
    if (notKept <= 0)
        return {};
    // For example 1 gives the singular sentence and 3 gives " - 3 slots left unchanged: their
    // presets could not be saved first".
    return notKept == 1 ? " - 1 slot left unchanged: its preset could not be saved first"
                        : " - " + juce::String (notKept) +
                              " slots left unchanged: their presets could not be saved first";
}

SnapshotStore::Written writtenPreset (const DeviceInfo& model,
                                      const std::vector<std::vector<unsigned char>>& dump,
                                      const juce::String& listedName)
{
    // Expects a non-empty dump: the name is read from its first message, else the listed name is
    // used.
    const auto& first = dump.front();
    const auto name = MidiSysex::readPresetName (model, first.data(), static_cast<int> (first.size()))
                          .value_or (listedName);
    return SnapshotStore::Written::preset (name, PresetContent::fingerprint (dump));
}
