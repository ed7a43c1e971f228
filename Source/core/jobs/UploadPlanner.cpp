/*
 * Plans which device slot each uploaded preset goes to and returns an UploadBatch whose slots are
 * matched to presets by index. buildFreeUpload and buildTargetedUpload choose between prefix
 * placement, consecutive slots and the device's empty slots. placePresets, emptySlotsFrom,
 * consecutiveFrom and slotFilled are the helpers they share. The slot list is taken by const
 * reference and is never changed; a preset whose index lies past the end of the planned slots is
 * simply not sent.
 */
#include "core/jobs/UploadPlanner.h"
#include "core/library/LibraryOrder.h"

namespace TessaryData
{
DamagedSplit splitDamaged (const juce::Array<LibraryPreset>& presets)
{
    DamagedSplit split;
    for (const auto& preset : presets)
        (preset.damaged ? split.damaged : split.sendable).add (preset);
    return split;
}

juce::String damagedLeftOutText (const juce::StringArray& files, int maxNames)
{
    if (files.isEmpty())
        return {};
    if (files.size() == 1)
        return "Left out damaged file " + files[0];

    juce::StringArray shown;
    // At least one name is shown even when maxNames is zero or negative; five files with maxNames
    // 3 give "Left out 5 damaged files: A, B, C and 2 more".
    for (int i = 0; i < juce::jmin (juce::jmax (1, maxNames), files.size()); ++i)
        shown.add (files[i]);
    auto list = shown.joinIntoString (", ");
    if (shown.size() < files.size())
        list << " and " << juce::String (files.size() - shown.size()) << " more";
    return "Left out " + juce::String (files.size()) + " damaged files: " + list;
}

bool slotFilled (const juce::Array<DeviceSlot>& slots, int slot)
{
    // Slot numbers are 1-based, and any number outside 1..size, including 0 and negatives, counts
    // as not filled rather than reading out of range.
    return slot >= 1 && slot <= slots.size() && !slots.getReference (slot - 1).isEmpty();
}

juce::Array<int> emptySlotsFrom (const juce::Array<DeviceSlot>& slots, int from)
{
    juce::Array<int> empty;

    // Goes by each entry's own slot number, not its position, so the result keeps the list's
    // order.
    for (const auto& entry : slots)
        if (entry.slot >= from && entry.isEmpty())
            empty.add (entry.slot);

    return empty;
}

int countFilled (const juce::Array<DeviceSlot>& slots, const juce::Array<int>& targets, int count)
{
    int filled = 0;

    // Only the first min(count, targets.size()) targets are checked, so a count larger than the
    // target list is clipped.
    for (int j = 0; j < juce::jmin (count, targets.size()); ++j)
        if (slotFilled (slots, targets.getUnchecked (j)))
            ++filled;

    return filled;
}

UploadBatch buildFreeUpload (const juce::Array<DeviceSlot>& slots, const juce::Array<LibraryPreset>& presets,
                             bool usePrefixes, int numSlots)
{
    // With prefixes, every empty slot is still kept as the fallback, including the ones
    // placePresets has already given to prefixed presets.
    if (usePrefixes)
    {
        auto batch = placePresets (slots, presets, numSlots);
        batch.emptySlots = emptySlotsFrom (slots, 1);
        return batch;
    }

    // Without prefixes, each preset takes the next empty slot in list order; presets beyond the
    // number of empty slots get no slot and are not sent.
    UploadBatch batch;
    batch.presets = presets;
    batch.slots = emptySlotsFrom (slots, 1);
    batch.emptySlots = batch.slots;
    return batch;
}

UploadBatch placePresets (const juce::Array<DeviceSlot>& slots, const juce::Array<LibraryPreset>& presets,
                          int numSlots)
{
    UploadBatch batch;
    juce::Array<int> taken;
    juce::Array<LibraryPreset> unprefixed;
    juce::Array<LibraryPreset> duplicates;

    for (const auto& preset : presets)
    {
        const auto prefix = TessaryData::getSlotPrefix (preset.file, numSlots);

        // A negative prefix means the file has none, and such a preset waits for a free slot.
        if (prefix < 0)
        {
            unprefixed.add (preset);
        }
        else if (taken.contains (prefix))
        {
            // The first preset with a prefix keeps the slot; the others are listed but not sent.
            duplicates.add (preset);
        }
        else
        {
            taken.add (prefix);
            batch.presets.add (preset);
            batch.slots.add (prefix);
        }
    }

    // Empty slots already claimed by a prefix are removed, so an unprefixed preset never lands on
    // a planned prefix slot; with empty slots 2, 3 and 5 and prefix 3 taken, 2 and 5 remain.
    auto free = emptySlotsFrom (slots, 1);
    free.removeValuesIn (taken);

    // Unprefixed presets follow the prefixed ones, and each of them up to free.size() gets a slot,
    // so the index pairing holds; the rest fall past the end of slots.
    for (int k = 0; k < unprefixed.size(); ++k)
    {
        batch.presets.add (unprefixed.getReference (k));

        if (k < free.size())
            batch.slots.add (free.getUnchecked (k));
    }

    // Duplicates go last, past the end of slots, so they count towards the total but are never
    // sent.
    batch.presets.addArray (duplicates);
    return batch;
}

UploadBatch buildTargetedUpload (const juce::Array<DeviceSlot>& slots,
                                 const juce::Array<LibraryPreset>& presets, const juce::Array<int>& targets,
                                 bool usePrefixes, int numSlots)
{
    UploadBatch batch;
    batch.presets = presets;

    // Without a selection there is nothing to aim at; plan no slot rather than guess.
    if (targets.isEmpty())
        return batch;

    // With one target, presets run consecutively from it when prefixes are on or the slot is
    // filled, which overwrites. On an empty target they take only empty slots from there: with
    // target 4 empty, empty slots 4, 6 and 9, and three presets, the slots are 4, 6 and 9.
    if (targets.size() == 1)
    {
        const auto target = targets.getFirst();

        if (usePrefixes || slotFilled (slots, target))
            batch.slots = consecutiveFrom (target, presets.size(), numSlots);
        else
            batch.slots = emptySlotsFrom (slots, target);
    }
    else
    {
        // With several targets, the selected slots come first, then the empty slots after the last
        // target for the presets beyond the selection; targets 2 and 5 with empty slots 3, 7 and 8
        // give 2, 5, 7, 8.
        batch.slots = targets;
        batch.slots.addArray (emptySlotsFrom (slots, targets.getLast() + 1));
    }

    // The fallback starts at the first target, so declining to overwrite never places a preset
    // below the selection.
    batch.emptySlots = emptySlotsFrom (slots, targets.getFirst());
    return batch;
}

juce::Array<int> consecutiveFrom (int start, int count, int numSlots)
{
    juce::Array<int> numbers;

    // Stops at numSlots, so near the end fewer than count numbers come back: start 126, count 5
    // and 128 slots give 126, 127, 128, and a start past numSlots gives none.
    for (int i = start; i < start + count && i <= numSlots; ++i)
        numbers.add (i);

    return numbers;
}
} // namespace TessaryData
