/*
 * Turns a MenuModel description into a juce::PopupMenu and finds or runs an entry by the id the
 * menu hands back. Both building and lookup recurse into sub-menus, so an id is found at any
 * depth, and when ids repeat the first match in depth-first order wins.
 */
#include "app/services/MenuModel.h"

juce::PopupMenu buildPopupMenu (const MenuModel& model, juce::LookAndFeel& lookAndFeel)
{
    juce::PopupMenu menu;
    // Each nested sub-menu gets the same look and feel through the recursive call below.
    menu.setLookAndFeel (&lookAndFeel);

    for (const auto& entry : model)
    {
        if (entry.separator)
        {
            menu.addSeparator();
            continue;
        }

        juce::PopupMenu::Item item (entry.text);
        // A sub-menu's row with an id would close the menu when clicked, with nothing chosen.
        item.itemID = entry.subMenu.empty() ? entry.id : 0;
        if (!entry.subMenu.empty())
            item.subMenu = std::make_unique<juce::PopupMenu> (buildPopupMenu (entry.subMenu, lookAndFeel));
        item.isEnabled = entry.enabled;
        item.isTicked = entry.ticked;
        if (entry.colour.has_value())
            item.colour = *entry.colour;
        menu.addItem (std::move (item));
    }

    return menu;
}

const MenuEntry* findMenuEntry (const MenuModel& model, int id)
{
    for (const auto& entry : model)
    {
        // Separators keep id 0, so skipping them stops a lookup of 0 from returning a separator.
        if (!entry.separator && entry.id == id)
            return &entry;
        if (const auto* inner = findMenuEntry (entry.subMenu, id))
            return inner;
    }
    return nullptr;
}

bool runMenuEntry (const MenuModel& model, int id)
{
    const auto* entry = findMenuEntry (model, id);
    if (entry == nullptr || !entry->run)
        return false;
    entry->run();
    return true;
}
