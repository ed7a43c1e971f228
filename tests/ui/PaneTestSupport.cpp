#include "PaneTestSupport.h"

#include "SyntheticMouse.h"

#include <typeinfo>

namespace PaneTest
{
juce::MouseEvent eventWith (juce::Component& component, juce::Point<int> position, juce::ModifierKeys mods)
{
    return SyntheticMouse::eventAt (component, position.toFloat(), mods);
}

void pressKey (juce::Component& component, const juce::KeyPress& key)
{
    if (auto* peer = component.getPeer())
        peer->handleKeyPress (key);
}

void setSearchText (PresetPane& pane, const juce::String& text)
{
    // The editor posts its change; a message posted after it is delivered after it.
    pane.getSearchField().editor.setText (text, true);
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    WidgetTest::pumpUntil ([delivered] { return *delivered; }, 2000);
}

int openMenus()
{
    // The menu windows are the framework's own class, so they are recognised by its name; they
    // count until they are deleted, which happens a little after they close.
    auto& desktop = juce::Desktop::getInstance();
    int count = 0;

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        const auto& window = *desktop.getComponent (i);
        if (juce::String (typeid (window).name()).contains ("MenuWindow"))
            ++count;
    }

    return count;
}

juce::StringArray describe (const juce::PopupMenu& menu)
{
    juce::StringArray items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
            items.add ("---");
        else if (!item.isEnabled)
            items.add ("[" + item.text + "]");
        else
            items.add (item.text);
    }

    return items;
}
} // namespace PaneTest
