#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

// A pop-up menu as data: the rows the user will see, the ids that come back, which rows can
// be chosen and, for a menu that acts by itself, what each row does. Menus are described first and
// built from the description, so that their items, order and enabled states can be checked without
// opening them.
struct MenuEntry
{
    int id = 0;
    juce::String text;
    bool enabled = true;
    std::optional<juce::Colour> colour;
    bool separator = false;
    bool ticked = false;
    std::vector<MenuEntry> subMenu; // a row that opens these when it has any
    std::function<void()> run;      // what choosing the row does, when the menu says so itself

    static MenuEntry item (int id, const juce::String& text, bool enabled = true,
                           std::function<void()> run = {})
    {
        MenuEntry entry;
        entry.id = id;
        entry.text = text;
        entry.enabled = enabled;
        entry.run = std::move (run);
        return entry;
    }

    // An item that switches a setting, shown with a tick while it is on.
    static MenuEntry tick (int id, const juce::String& text, bool isOn, bool enabled = true,
                           std::function<void()> run = {})
    {
        auto entry = item (id, text, enabled, std::move (run));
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

// Runs what the row with this id does; false when no row has the id or the row does nothing.
bool runMenuEntry (const MenuModel& model, int id);
