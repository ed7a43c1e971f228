#pragma once

#include "WidgetTestSupport.h"

#include "core/models/DelvaModel.h"
#include "core/models/HalvornModel.h"
#include "ui/PresetPane.h"

#include <initializer_list>

// Small builders for preset pane tests: slot lists, library presets, and the rows a pane shows.
namespace PaneTest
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

inline juce::StringArray shownNames (const PresetPane& pane)
{
    juce::StringArray names;

    if (pane.getKind() == PresetPane::Kind::library)
        for (const auto& p : pane.getFilteredLibrary())
            names.add (p.name);
    else
        for (const auto& s : pane.getFilteredDevice())
            names.add (s.isEmpty() ? juce::String ("<empty>") : s.name);

    return names;
}

inline juce::Array<int> shownSlots (const PresetPane& pane)
{
    juce::Array<int> numbers;

    for (const auto& s : pane.getFilteredDevice())
        numbers.add (s.slot);

    return numbers;
}

inline int idOf (const PresetPane& pane, const juce::String& name)
{
    for (const auto& p : pane.getLibrary())
        if (p.name == name)
            return p.id;

    return -1;
}

inline int rowOf (const PresetPane& pane, const juce::String& name)
{
    return shownNames (pane).indexOf (name);
}

// Selects rows as the user would see it: the list's own selection, notifying the pane.
inline void selectRows (PresetPane& pane, std::initializer_list<int> rows)
{
    pane.getList().deselectAllRows();

    for (auto row : rows)
        pane.getList().selectRow (row, true, false);
}

// Enters text in the search field as typing does, and returns once the pane has heard of it.
void setSearchText (PresetPane& pane, const juce::String& text);

inline void chooseCategory (PresetPane& pane, int category)
{
    pane.getCategoryBox().setSelectedId (category + 2, juce::sendNotificationSync);
}

// The centre of a row, in the pane's coordinates.
inline juce::Point<int> rowCentre (PresetPane& pane, int row)
{
    auto& list = pane.getList();
    return pane.getLocalPoint (&list, list.getRowPosition (row, true).getCentre());
}

// A mouse event at a position of the component, with the given buttons and keys.
juce::MouseEvent eventWith (juce::Component& component, juce::Point<int> position, juce::ModifierKeys mods);

// A key sent to whatever has keyboard focus in the component's window.
void pressKey (juce::Component& component, const juce::KeyPress& key);

// The number of popup menu windows on the screen.
int openMenus();

// The texts of a menu's items in order; separators as "---", disabled items in brackets.
juce::StringArray describe (const juce::PopupMenu& menu);
} // namespace PaneTest
