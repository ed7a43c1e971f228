#include "DeviceChangeRecorder.h"

#include "MidiSysex.h"

DeviceChangeRecorder::DeviceChangeRecorder (JobContext& contextToUse,
                                            const std::optional<SnapshotTarget>& target,
                                            juce::String operationName)
    : context (contextToUse)
    , operation (std::move (operationName))
{
    if (target.has_value())
    {
        store.emplace (target->root, target->stableId);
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
    if (!change.has_value())
        change = store->beginChange (operation);
    return change.has_value();
}

bool DeviceChangeRecorder::keepBefore (int slot, const juce::String& writtenName)
{
    if (!store.has_value())
        return true;

    if (nameInSlotList (slot).isEmpty())
    {
        if (ensureChange() && store->keepEmptySlot (*change, slot, writtenName))
            return true;
        ++notKept;
        return false;
    }

    const auto dump = context.device.downloadPreset (slot, context.thread);
    if (!MidiSysex::isValidPresetDump (context.device.getInfo(), dump))
    {
        ++notKept;
        return false;
    }
    return keepDump (slot, dump, writtenName);
}

bool DeviceChangeRecorder::keepDump (int slot, const Dump& dump, const juce::String& writtenName)
{
    if (!store.has_value())
        return true;
    if (dump.empty())
    {
        ++notKept;
        return false;
    }

    const auto& model = context.device.getInfo();
    const auto& first = dump.front();
    const auto name = MidiSysex::readPresetName (model, first.data(), static_cast<int> (first.size()))
                          .value_or (nameInSlotList (slot));

    if (ensureChange() && store->keepPreset (*change, slot, name, dump, writtenName))
        return true;
    ++notKept;
    return false;
}

void DeviceChangeRecorder::unchanged (int slot)
{
    if (store.has_value() && change.has_value())
        store->forgetSlot (*change, slot);
}

void DeviceChangeRecorder::finish()
{
    if (!store.has_value())
        return;
    if (change.has_value())
        store->saveRecord (*change);
    store->prune();
}

juce::String notKeptNote (int notKept)
{
    if (notKept <= 0)
        return {};
    return notKept == 1 ? " - 1 slot left unchanged: its preset could not be saved first"
                        : " - " + juce::String (notKept) +
                              " slots left unchanged: their presets could not be saved first";
}
