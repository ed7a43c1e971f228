/*
 * Test helpers that drive the editor's menus and alerts as a user would, and that put a component
 * on screen for as long as a wrapper object lives. Menu-model queries look an entry up by id.
 * describe builds a real popup menu with the app's look-and-feel, so its description matches what
 * is drawn. Helpers that act on an open menu pump the message loop until the expected window
 * appears or disappears, because menus open and close over later turns of the loop. Each alert
 * helper looks the alert up afresh with EditorHarness::findAlert, so it returns empty or null when
 * none shows.
 */
#include "AppTestSupport.h"

#include <gtest/gtest.h>

namespace AppTest
{
juce::StringArray describe (const MenuModel& model)
{
    // The look-and-feel only has to outlive the built menu, which is described and discarded
    // before this call returns.
    TessaryLookAndFeel lookAndFeel;
    return PaneTest::describe (buildPopupMenu (model, lookAndFeel));
}

bool isEnabled (const MenuModel& model, int id)
{
    const auto* entry = findMenuEntry (model, id);
    // An id the model lacks counts as disabled rather than failing, so a check that an item is off
    // also passes when the item is absent.
    return entry != nullptr && entry->enabled;
}

juce::String textOf (const MenuModel& model, int id)
{
    const auto* entry = findMenuEntry (model, id);
    // The "<missing>" marker, unlike an empty string, makes a failed comparison show in the test
    // output that the id was not found.
    return entry != nullptr ? entry->text : juce::String ("<missing>");
}

namespace
{
// Searches every visible top-level window depth first for a component whose accessibility role is
// menu item and whose title equals the text exactly; returns the first match, or null when there
// is none.
juce::Component* findOpenMenuItem (const juce::String& text)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent (i);
        if (window == nullptr || !window->isVisible())
            continue;

        // The search is held in a std::function so the lambda can call itself for each child; it
        // captures itself and the text by reference.
        std::function<juce::Component*(juce::Component&)> find =
            [&] (juce::Component& parent) -> juce::Component*
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* handler = child->getAccessibilityHandler();
                    handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem &&
                    handler->getTitle() == text)
                    return child;
                if (auto* found = find (*child))
                    return found;
            }
            return nullptr;
        };
        if (auto* item = find (*window))
            return item;
    }
    return nullptr;
}
} // namespace

bool chooseOpenMenuItem (const juce::String& text)
{
    // Polls for up to 2000 ms, because the menu window appears only after the message loop has
    // run.
    if (!WidgetTest::pumpUntil ([&] { return findOpenMenuItem (text) != nullptr; }, 2000))
        return false;

    // The poll has just succeeded and no messages have run since, so this finds the item again and
    // is not null.
    auto* item = findOpenMenuItem (text);
    // Pressing through the accessibility action triggers the item without synthesised mouse
    // events; the result says whether a press action existed and was run.
    const auto pressed =
        item->getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press);
    // Waits for every menu to close, then pumps a little more so work queued by the choice can run
    // before the caller checks its effects.
    WidgetTest::pumpUntil ([] { return PaneTest::openMenus() == 0; }, 2000);
    WidgetTest::pump (20);
    return pressed;
}

juce::StringArray waitForOpenMenu()
{
    // Waits at most 1000 ms; a timeout is not treated as an error, and the empty list returned
    // then is the answer.
    WidgetTest::pumpUntil ([] { return !WidgetTest::openMenuItemTexts().isEmpty(); }, 1000);
    return WidgetTest::openMenuItemTexts();
}

void closeMenus()
{
    // The wait that follows is needed because the dismissal finishes only as the message loop
    // runs.
    juce::PopupMenu::dismissAllActiveMenus();
    WidgetTest::pumpUntil ([] { return PaneTest::openMenus() == 0; }, 2000);
}

void closePopups()
{
    closeMenus();
    // Repeats the lookup until no alert is found, so alerts stacked on one another are closed one
    // at a time, each with result 0.
    while (EditorHarness::findAlert() != nullptr)
        EditorHarness::findAlert()->exitModalState (0);
    WidgetTest::pump (20);
}

juce::String alertMessage()
{
    auto* alert = EditorHarness::findAlert();
    if (alert == nullptr)
        return {};
    // The alert describes itself to screen readers as its title, ". " and its message.
    return alert->getDescription().fromFirstOccurrenceOf (alert->getName() + ". ", false, false);
}

// Collects texts in this order: title, message, captions of named custom components, then every
// button child, including toggle buttons; empty strings are dropped at the end, so an alert
// without a message adds nothing.
juce::StringArray alertDrawnTexts()
{
    juce::StringArray texts;
    auto* alert = EditorHarness::findAlert();
    if (alert == nullptr)
        return texts;
    texts.add (alert->getName());
    texts.add (alertMessage());
    for (int i = 0; i < alert->getNumCustomComponents(); ++i)
        if (auto* custom = alert->getCustomComponent (i); custom->getName().isNotEmpty())
            texts.add (custom->getName()); // the alert prints it as a caption above the component
    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            texts.add (button->getButtonText());
    texts.removeEmptyStrings();
    return texts;
}

// Only TextButton children count here, so a tick box, which is a ToggleButton, is left out, unlike
// in alertDrawnTexts.
juce::StringArray alertButtons()
{
    juce::StringArray texts;
    if (auto* alert = EditorHarness::findAlert())
        for (auto* child : alert->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                texts.add (button->getButtonText());
    return texts;
}

// Returns the first ToggleButton child, or null when the alert has none or no alert shows.
juce::ToggleButton* alertToggle()
{
    if (auto* alert = EditorHarness::findAlert())
        for (auto* child : alert->getChildren())
            if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child))
                return toggle;
    return nullptr;
}

// The component goes on the desktop itself rather than into another parent, so it keeps its own
// look-and-feel; if it cannot become the active window, the expectation records a failure but
// construction goes on.
ShownOnDesktop::ShownOnDesktop (juce::Component& component, juce::Point<int> topLeft)
    : shown (component)
{
    shown.setTopLeftPosition (topLeft);
    shown.addToDesktop (0);
    shown.setVisible (true);
    EXPECT_TRUE (WidgetTest::makeActiveWindow (shown));
}

// Takes the component off the desktop without deleting it; the caller owns it and must keep it
// alive for longer than this object.
ShownOnDesktop::~ShownOnDesktop()
{
    shown.removeFromDesktop();
}

// Null when no alert shows or the alert has no text box of that name.
juce::TextEditor* alertTextBox (const juce::String& name)
{
    auto* alert = EditorHarness::findAlert();
    return alert != nullptr ? alert->getTextEditor (name) : nullptr;
}

juce::ComboBox* alertComboBox (const juce::String& name)
{
    auto* alert = EditorHarness::findAlert();
    return alert != nullptr ? alert->getComboBoxComponent (name) : nullptr;
}

void writePreset (const juce::File& folder, const SimulatedModel& model, const juce::String& name)
{
    // ASSERT_TRUE in a void helper returns only from this helper, not from the calling test.
    ASSERT_TRUE (folder.createDirectory());
    juce::MemoryBlock bytes;
    // makePreset gives the preset as a list of sysex messages, and they are written back to back
    // into one .syx file.
    for (const auto& part : SimulatedSysex::makePreset (model, name, 2, 2, 7))
        bytes.append (part.data(), part.size());
    ASSERT_TRUE (folder.getChildFile (name + ".syx").replaceWithData (bytes.getData(), bytes.getSize()));
}

// The Options button is a direct child of the window, not of the content, and sits at a fixed spot
// at the top left; setContentNonOwned with true sizes the window to fit the content.
WrapperWindow::WrapperWindow (juce::Component& content, juce::Point<int> topLeft)
    : juce::DocumentWindow ("Tessary", juce::Colours::darkgrey,
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
{
    juce::Component::addAndMakeVisible (options);
    options.setBounds (8, 6, 60, 18);
    setResizable (true, false);
    setTopLeftPosition (topLeft);
    setContentNonOwned (&content, true);
    setVisible (true);
    EXPECT_TRUE (WidgetTest::makeActiveWindow (*this));
}

// Detaches the content, which the caller owns, before the window is destroyed.
WrapperWindow::~WrapperWindow()
{
    clearContentComponent();
}
} // namespace AppTest
