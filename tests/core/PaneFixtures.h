#pragma once

#include "core/library/PresetFiles.h"
#include "core/models/DelvaModel.h"
#include "core/models/HalvornModel.h"
#include "core/panes/DevicePaneModel.h"
#include "core/panes/LibraryPaneModel.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

// Small builders for the preset panes and their models: slot lists, library presets, and the rows
// a model shows.
namespace PaneFixtures
{
inline const DeviceInfo& halvorn()
{
    return HalvornData::getDeviceInfo();
}

inline const DeviceInfo& delva()
{
    return DelvaData::getDeviceInfo();
}

struct SlotEntry
{
    const char* name;
    int category;
};

// Slots numbered from 1 in the given order; an empty name is an empty slot.
inline juce::Array<DeviceSlot> slots (std::initializer_list<SlotEntry> entries)
{
    juce::Array<DeviceSlot> result;

    for (const auto& entry : entries)
        result.add ({result.size() + 1, entry.name, entry.category});

    return result;
}

// `count` slots, every third one empty, the others named "Preset <n>" with category n % 19.
inline juce::Array<DeviceSlot> numberedSlots (int count)
{
    juce::Array<DeviceSlot> result;

    for (int n = 1; n <= count; ++n)
        result.add ({n, n % 3 == 0 ? juce::String() : "Preset " + juce::String (n), n % 19});

    return result;
}

inline juce::File libraryFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tessary-pane-tests");
}

inline LibraryPreset preset (const juce::String& fileName, const juce::String& name, int category = -1)
{
    LibraryPreset p;
    p.file = libraryFolder().getChildFile (fileName);
    p.name = name;
    p.category = category;
    return p;
}

// A preset whose file is named after it.
inline LibraryPreset preset (const juce::String& name, int category = -1)
{
    return preset (name + ".syx", name, category);
}

inline juce::StringArray namesOf (const juce::Array<LibraryPreset>& presets)
{
    juce::StringArray names;
    for (const auto& p : presets)
        names.add (p.name);
    return names;
}

inline juce::StringArray namesOf (const juce::Array<DeviceSlot>& slotList)
{
    juce::StringArray names;
    for (const auto& s : slotList)
        names.add (s.isEmpty() ? juce::String ("<empty>") : s.name);
    return names;
}

inline juce::StringArray shownNames (const LibraryPaneModel& model)
{
    return namesOf (model.getShownPresets());
}

inline juce::StringArray shownNames (const DevicePaneModel& model)
{
    return namesOf (model.getShownSlots());
}

inline int idOf (const juce::Array<LibraryPreset>& presets, const juce::String& name)
{
    for (const auto& p : presets)
        if (p.name == name)
            return p.id;

    return -1;
}

inline juce::SparseSet<int> rows (std::initializer_list<int> numbers)
{
    juce::SparseSet<int> set;
    for (auto row : numbers)
        set.addRange ({row, row + 1});
    return set;
}

// The changes a model reported, in order.
struct ChangeLog
{
    explicit ChangeLog (PaneModel& modelToWatch)
        : model (modelToWatch)
    {
        model.onChange = [this] (const PaneChange& change) { changes.push_back (change.what); };
    }

    ~ChangeLog() { model.onChange = nullptr; }

    ChangeLog (const ChangeLog&) = delete;
    ChangeLog& operator= (const ChangeLog&) = delete;

    int count (PaneChange::What what) const
    {
        return static_cast<int> (std::count (changes.begin(), changes.end(), what));
    }

    PaneModel& model;
    std::vector<PaneChange::What> changes;
};
} // namespace PaneFixtures
