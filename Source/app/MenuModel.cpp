/*
 * Turns a MenuModel into a JUCE PopupMenu and looks entries up by id. Separator rows are skipped
 * in the lookup, so their default id of 0 never matches.
 */
#include "MenuModel.h"

juce::PopupMenu buildPopupMenu (const MenuModel& model, juce::LookAndFeel& lookAndFeel)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);

    for (const auto& entry : model)
    {
        if (entry.separator)
        {
            menu.addSeparator();
            continue;
        }

        juce::PopupMenu::Item item (entry.text);
        item.itemID = entry.id;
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
        if (!entry.separator && entry.id == id)
            return &entry;
    return nullptr;
}
