/*
 * Keeps what a job is about to replace on the instrument in the snapshot store. With a target,
 * construction opens the store and copies the device's slot list. The first slot kept begins a
 * change record, and finish saves it and prunes the store. keepBefore asks the instrument for a
 * listed slot's preset, while keepDump takes one already at hand. Without a target every keep
 * succeeds and nothing is stored.
 */
#include "DeviceChangeRecorder.h"

#include "MidiSysex.h"
#include "PresetContent.h"
#include "PresetReceive.h"

DeviceChangeRecorder::DeviceChangeRecorder (JobContext& contextToUse,
                                            const std::optional<SnapshotTarget>& target,
                                            juce::String operationName)
    : context (contextToUse)
    , operation (std::move (operationName))
{
    if (target.has_value())
    {
        store.emplace (target->root, target->stableId);
        // Names are taken from this copy, made once at construction.
        slotList = context.device.getData().getSlotList();
    }
}

juce::String DeviceChangeRecorder::nameInSlotList (int slot) const
{
    for (const auto& entry : slotList)
        if (entry.slot == slot)
            return entry.name;
    return {};
}

bool DeviceChangeRecorder::ensureChange()
{
    // beginChange runs only while no change exists, so a failed begin is tried again on the next
    // keep.
    if (!change.has_value())
        change = store->beginChange (operation, context.device.getInfo());
    return change.has_value();
}

// Every failed keep is counted, for notKeptNote.
bool DeviceChangeRecorder::kept (bool ok)
{
    if (!ok)
        ++notKept;
    return ok;
}

bool DeviceChangeRecorder::keepBefore (int slot, const Written& written)
{
    if (!store.has_value())
        return true;

    const auto listed = nameInSlotList (slot);
    // A slot missing from the slot list, or listed without a name, is kept as empty.
    if (listed.isEmpty())
        return keepDump (slot, {}, written);

    // The same check as a download: a late dump of another slot must not be kept as this one's.
    const auto received = receivePreset (context, slot, listed);
    // Any end other than received, stop and disconnect included, counts as not kept.
    if (received.end != ReceivedPreset::End::received)
        return kept (false);
    return keepDump (slot, received.dump, written);
}

bool DeviceChangeRecorder::keepDump (int slot, const Dump& dump, const Written& written)
{
    if (!store.has_value())
        return true;
    if (!ensureChange())
        return kept (false);

    if (dump.empty())
        return kept (store->keepEmptySlot (*change, slot, written));

    const auto& model = context.device.getInfo();
    if (!MidiSysex::isValidPresetDump (model, dump))
        return kept (false);

    const auto& first = dump.front();
    const auto name = MidiSysex::readPresetName (model, first.data(), static_cast<int> (first.size()))
                          .value_or (nameInSlotList (slot));
    return kept (store->keepPreset (*change, slot, name, dump, written));
}

void DeviceChangeRecorder::writeFailed (int slot, const SlotWrite& write)
{
    // The slot is forgotten only when the failed write sent nothing, so a partly sent write keeps
    // what the slot held before.
    if (store.has_value() && change.has_value() && !write.sentAnything)
        store->forgetSlot (*change, slot);
}

void DeviceChangeRecorder::finish()
{
    if (!store.has_value())
        return;
    // The record is saved only if some slot began a change; prune runs whenever there is a store.
    if (change.has_value())
        store->saveRecord (*change);
    store->prune();
}

juce::String notKeptNote (int notKept)
{
    if (notKept <= 0)
        return {};
    // For example, 3 gives " - 3 slots left unchanged: their presets could not be saved first".
    return notKept == 1 ? " - 1 slot left unchanged: its preset could not be saved first"
                        : " - " + juce::String (notKept) +
                              " slots left unchanged: their presets could not be saved first";
}

SnapshotStore::Written writtenPreset (const DeviceInfo& model,
                                      const std::vector<std::vector<unsigned char>>& dump,
                                      const juce::String& listedName)
{
    // Reads dump.front(), so the dump must hold at least one message.
    const auto& first = dump.front();
    const auto name = MidiSysex::readPresetName (model, first.data(), static_cast<int> (first.size()))
                          .value_or (listedName);
    return SnapshotStore::Written::preset (name, PresetContent::fingerprint (dump));
}
