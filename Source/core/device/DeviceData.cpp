/*
 * Holds one name and category per slot, numbered from 1 and stored at index slot - 1, for as many
 * slots as the device describes. Every public method takes the lock, and writes go through store.
 * store gives an empty name, or a category the model does not accept, the unknown category, so a
 * slot never has a category without a name.
 */
#include "core/device/DeviceData.h"

#include "core/models/TessaryData.h"

DeviceData::DeviceData (const DeviceInfo& deviceInfo)
    : info (deviceInfo)
{
    // The list has exactly numSlots entries from the start and later writes only change entries,
    // so isValidSlot can check against its size.
    for (int slot = 1; slot <= info.numSlots; ++slot)
        slots.add ({slot, {}, TessaryData::kUnknownCategory});
}

juce::Array<DeviceSlot> DeviceData::getSlotList() const
{
    const juce::ScopedLock sl (lock);
    return slots;
}

void DeviceData::setSlotList (const juce::Array<DeviceSlot>& records)
{
    const juce::ScopedLock sl (lock);
    // Emptying first leaves slots that are missing from `records` empty rather than stale.
    emptyAll();

    for (const auto& record : records)
        if (isValidSlot (record.slot))
            store (record.slot, record.name, record.category);
}

void DeviceData::setNames (const juce::Array<int>& slotNumbers, const juce::StringArray& names)
{
    const juce::ScopedLock sl (lock);

    // Pairs beyond the shorter list are ignored.
    for (int j = 0; j < juce::jmin (slotNumbers.size(), names.size()); ++j)
    {
        const auto slot = slotNumbers.getUnchecked (j);

        if (!isValidSlot (slot))
            continue;

        auto& entry = slots.getReference (slot - 1);
        entry.name = names[j];

        // An empty name makes the slot empty, and an empty slot has no category.
        if (entry.name.isEmpty())
            entry.category = TessaryData::kUnknownCategory;
    }
}

void DeviceData::setPreset (int slot, const juce::String& name, int category)
{
    const juce::ScopedLock sl (lock);

    if (isValidSlot (slot))
        store (slot, name, category);
}

juce::Array<SlotChange> DeviceData::apply (const juce::Array<SlotChange>& changes)
{
    const juce::ScopedLock sl (lock);

    juce::Array<SlotChange> stored;
    for (auto change : changes)
    {
        if (!isValidSlot (change.slot))
            continue;
        // A rename that does not know the category keeps the one listed.
        const auto keepCategory = change.kind == SlotChange::Kind::renamed && change.category < 0;
        // For example, a rename of slot 3 with category -1, while slot 3 is listed under category
        // 5, stores the new name with category 5.
        store (change.slot, change.name,
               keepCategory ? slots.getReference (change.slot - 1).category : change.category);
        // The returned change carries the category actually stored, which store may have reset to
        // unknown.
        change.category = slots.getReference (change.slot - 1).category;
        stored.add (change);
    }
    return stored;
}

void DeviceData::clearSlots (const juce::Array<int>& slotNumbers)
{
    const juce::ScopedLock sl (lock);

    for (const auto slot : slotNumbers)
        if (isValidSlot (slot))
            store (slot, {}, TessaryData::kUnknownCategory);
}

void DeviceData::clear()
{
    const juce::ScopedLock sl (lock);
    emptyAll();
}

bool DeviceData::isValidSlot (int slot) const
{
    return slot >= 1 && slot <= slots.size();
}

void DeviceData::store (int slot, const juce::String& name, int category)
{
    auto& entry = slots.getReference (slot - 1);
    entry.name = name;
    entry.category = (name.isNotEmpty() && TessaryData::isValidCategory (info, category))
                         ? category
                         : TessaryData::kUnknownCategory;
}

void DeviceData::emptyAll()
{
    for (auto& entry : slots)
    {
        entry.name.clear();
        entry.category = TessaryData::kUnknownCategory;
    }
}
