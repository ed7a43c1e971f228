#pragma once

#include "core/library/PresetFiles.h"

// Deciding which device slot each uploaded preset goes to.
namespace TessaryData
{
// Entry i of `slots` is the target of preset i. Presets past the end of `slots` are not
// uploaded; `emptySlots` is the fallback when the user declines to overwrite.
struct UploadBatch
{
    juce::Array<LibraryPreset> presets;
    juce::Array<int> slots;
    juce::Array<int> emptySlots;
};

// The presets of a selection split into those that can be sent and the damaged ones, which are
// sent only when the user asks for it. Both keep the selection's order.
struct DamagedSplit
{
    juce::Array<LibraryPreset> sendable;
    juce::Array<LibraryPreset> damaged;
};

DamagedSplit splitDamaged (const juce::Array<LibraryPreset>& presets);

// Names the damaged files of `files`: "Left out damaged file Bass.syx" or "Left out 2 damaged
// files: A.syx, B.syx", the list cut after `maxNames` names.
juce::String damagedLeftOutText (const juce::StringArray& files, int maxNames = 3);

// Slot s lives at index s - 1 of the slot list.
bool slotFilled (const juce::Array<DeviceSlot>& slots, int slot);

// The empty slots numbered `from` or higher, in list order.
juce::Array<int> emptySlotsFrom (const juce::Array<DeviceSlot>& slots, int from);

// How many of the first `count` targets already hold a preset.
int countFilled (const juce::Array<DeviceSlot>& slots, const juce::Array<int>& targets, int count);

// The plan when no device slot is selected.
UploadBatch buildFreeUpload (const juce::Array<DeviceSlot>& slots, const juce::Array<LibraryPreset>& presets,
                             bool usePrefixes, int numSlots);

// Prefixed presets go to their prefix slot, the rest fill the remaining empty slots.
UploadBatch placePresets (const juce::Array<DeviceSlot>& slots, const juce::Array<LibraryPreset>& presets,
                          int numSlots);

// The plan when the user selected device slots (`targets`, ascending).
UploadBatch buildTargetedUpload (const juce::Array<DeviceSlot>& slots,
                                 const juce::Array<LibraryPreset>& presets, const juce::Array<int>& targets,
                                 bool usePrefixes, int numSlots);

// start, start + 1, ... for `count` numbers, cut at the device's last slot.
juce::Array<int> consecutiveFrom (int start, int count, int numSlots);
} // namespace TessaryData
