#pragma once

#include "ui/TessaryLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Helpers for driving widgets as a user would: in a real window on the (virtual) display, with
// mouse and key events sent through the window, so that hit-testing, mouse listeners, hover and
// focus all take part.
namespace WidgetTest
{
// Gives a component the program's look-and-feel and its own window for as long as this lives.
class OnDesktop
{
public:
    explicit OnDesktop (juce::Component& componentToShow, juce::Point<int> topLeft = {10, 10});
    ~OnDesktop();

    TessaryLookAndFeel lookAndFeel;

private:
    juce::Component& component;

    JUCE_DECLARE_NON_COPYABLE (OnDesktop)
};

// Runs the message loop for a while, so that posted messages and timers are delivered.
void pump (int milliseconds);

// Gives the window of a shown component the input focus and waits until the display says so.
// Pop-up menus and alerts close at once in a program that is not the active one, and a window
// can only take the focus once the display has mapped it.
bool makeActiveWindow (juce::Component& window);

// Runs the message loop until the condition holds or the time is up; returns the condition.
bool pumpUntil (const std::function<bool()>& condition, int maxMilliseconds);

// Mouse input through the component's window; positions are in the component's coordinates.
void moveTo (juce::Component& component, juce::Point<int> position);
void press (juce::Component& component, juce::Point<int> position,
            juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
void dragTo (juce::Component& component, juce::Point<int> position,
             juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
void release (juce::Component& component, juce::Point<int> position);
void click (juce::Component& component, juce::Point<int> position);

// A key typed into whatever has keyboard focus in the component's window.
void type (juce::Component& component, const juce::String& text);

// An event for calling a component's own mouse handler directly, without a window.
juce::MouseEvent eventAt (juce::Component& component, juce::Point<int> position);

// The component painted into an image of its size.
juce::Image render (juce::Component& component);

// The item texts of every pop-up menu window open on the desktop, top to bottom, as the user
// sees them (separators and headers left out).
juce::StringArray openMenuItemTexts();
} // namespace WidgetTest
