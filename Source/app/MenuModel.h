#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

// A pop-up menu as data: the rows the user will see, the ids that come back and which rows can
// be chosen. Menus are described first and built from the description, so that their items,
// order and enabled states can be checked without opening them.
struct MenuEntry
{
    int id = 0;
    juce::String text;
    bool enabled = true;
    std::optional<juce::Colour> colour;
    bool separator = false;
    bool ticked = false;
    std::vector<MenuEntry> subMenu; // a row that opens these when it has any

    static MenuEntry item (int id, const juce::String& text, bool enabled = true)
    {
        MenuEntry entry;
        entry.id = id;
        entry.text = text;
        entry.enabled = enabled;
        return entry;
    }

    // An item that switches a setting, shown with a tick while it is on.
    static MenuEntry tick (int id, const juce::String& text, bool isOn, bool enabled = true)
    {
        auto entry = item (id, text, enabled);
        entry.ticked = isOn;
        return entry;
    }

    // A row that opens a menu of its own; the row itself is not chosen.
    static MenuEntry sub (int id, const juce::String& text, std::vector<MenuEntry> entries,
                          bool enabled = true)
    {
        auto entry = item (id, text, enabled);
        entry.subMenu = std::move (entries);
        return entry;
    }

    static MenuEntry line()
    {
        MenuEntry entry;
        entry.separator = true;
        return entry;
    }
};

using MenuModel = std::vector<MenuEntry>;

juce::PopupMenu buildPopupMenu (const MenuModel& model, juce::LookAndFeel& lookAndFeel);

// The entry with this id, if the menu or one of its sub-menus has one.
const MenuEntry* findMenuEntry (const MenuModel& model, int id);
