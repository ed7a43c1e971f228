#pragma once

#include "support/EditorHarness.h"
#include "ui/PaneTestSupport.h"

#include <gtest/gtest.h>

// Helpers for driving the editor's menus, dialogs and window.
namespace AppTest
{
// A described menu as the user sees it: "---" for separators, disabled items in brackets.
juce::StringArray describe (const MenuModel& model);
bool isEnabled (const MenuModel& model, int id);
juce::String textOf (const MenuModel& model, int id);

// Waits for a pop-up menu with an item of this text and presses it; false when none appears.
bool chooseOpenMenuItem (const juce::String& text);
// Waits until a pop-up menu is open and returns its rows (empty when none opened).
juce::StringArray waitForOpenMenu();
// Closes every pop-up menu and waits until they are gone.
void closeMenus();
// Closes every menu and alert that is open.
void closePopups();

// Runs each case (an `operation` name and a `callAndCheck (World&)`) on a fresh World of its own,
// closing what the case left open.
template <typename World, typename Case>
void runEachInItsOwnWorld (const Case* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE (cases[i].operation);
        World world;
        ASSERT_TRUE (world.ready);
        cases[i].callAndCheck (world);
        closePopups();
    }
}

// The message of the alert on screen (empty when none shows).
juce::String alertMessage();
// Its buttons' texts in order, and its tick box if it has one.
juce::StringArray alertButtons();
juce::ToggleButton* alertToggle();
// Every text the alert draws: title, message, captions of its own components, button and tick
// box texts.
juce::StringArray alertDrawnTexts();

// The alert's text box or combo box, for typing and choosing as the user would.
juce::TextEditor* alertTextBox (const juce::String& name);
juce::ComboBox* alertComboBox (const juce::String& name);

// Puts a component in a window of its own, keeping its look-and-feel, for as long as this lives.
class ShownOnDesktop
{
public:
    explicit ShownOnDesktop (juce::Component& component, juce::Point<int> topLeft = {20, 20});
    ~ShownOnDesktop();

private:
    juce::Component& shown;
    JUCE_DECLARE_NON_COPYABLE (ShownOnDesktop)
};

// A .syx preset file of the model, named after the preset.
void writePreset (const juce::File& folder, const SimulatedModel& model, const juce::String& name);

// A window like the standalone wrapper's: a document window with a title, a title bar and an
// "Options" button, holding the editor as its content.
class WrapperWindow : public juce::DocumentWindow
{
public:
    explicit WrapperWindow (juce::Component& content, juce::Point<int> topLeft = {40, 40});
    ~WrapperWindow() override;

    void closeButtonPressed() override {}
    juce::TextButton options{"Options"};

private:
    JUCE_DECLARE_NON_COPYABLE (WrapperWindow)
};
} // namespace AppTest
