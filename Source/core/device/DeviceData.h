#pragma once

#include "core/device/SlotChange.h"
#include "core/models/DeviceRecords.h"

// The program's copy of the connected instrument's slots. The MIDI input thread, transfer jobs
// and the message thread all touch it, so every operation holds the lock for its whole run and
// readers only ever get copies.
class DeviceData
{
public:
    // Keeps a reference to `info`: the owning device's description must outlive this object.
    explicit DeviceData (const DeviceInfo& info);

    juce::Array<DeviceSlot> getSlotList() const;

    // Replaces everything; records for slots outside the device are ignored, a later record for
    // the same slot wins.
    void setSlotList (const juce::Array<DeviceSlot>& records);

    // Renames slots without touching their categories; pairs up the two lists by position.
    void setNames (const juce::Array<int>& slotNumbers, const juce::StringArray& names);

    void setPreset (int slot, const juce::String& name, int category);
    // What a transfer changed, in order; returns the changes as stored (a rename keeps the listed
    // category), leaving out slots the instrument does not have.
    juce::Array<SlotChange> apply (const juce::Array<SlotChange>& changes);
    void clearSlots (const juce::Array<int>& slotNumbers);
    void clear();

private:
    bool isValidSlot (int slot) const;
    void store (int slot, const juce::String& name, int category);
    void emptyAll();

    const DeviceInfo& info;
    juce::Array<DeviceSlot> slots;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceData)
};
