#pragma once

#include "WidgetTestSupport.h"

#include "core/PaneFixtures.h"
#include "ui/PresetPane.h"

#include <initializer_list>

// Small builders for preset pane tests (those shared with the model tests, and the rows a pane
// shows).
namespace PaneTest
{
using namespace PaneFixtures;

inline juce::StringArray shownNames (const PresetPane& pane)
{
    return pane.getKind() == PresetPane::Kind::library ? namesOf (pane.filteredLibrary)
                                                       : namesOf (pane.filteredDevice);
}

inline juce::Array<int> shownSlots (const PresetPane& pane)
{
    juce::Array<int> numbers;

    for (const auto& s : pane.filteredDevice)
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
