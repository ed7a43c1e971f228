#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// What the device writes tell the Device pane's marks once they are done, and what their
// questions ask of the marks. Each hook runs on the message thread and only if set; `stableId` is
// the instrument the write ran on.
struct DeviceWriteHooks
{
    // An upload stored this library file in the slot.
    std::function<void (const juce::String& stableId, int slot, const juce::File& file)> stored;
    std::function<void (const juce::String& stableId, const juce::Array<int>& slots)> emptied;
    std::function<void (const juce::String& stableId, int slot, const juce::String& newName)> renamed;
    // An Undo gave these slots back what they held before (a preset, or nothing).
    std::function<void (const juce::String& stableId, const juce::Array<int>& slots)> restored;
    // For a question about replacing these slots: " 'Glass Lead' is not saved in the library.", or
    // nothing when every one of them is.
    std::function<juce::String (const juce::Array<int>& slots)> notSavedNote;
};
