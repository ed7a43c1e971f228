/*
 * Helpers that drive widgets in a real window. OnDesktop shows a component with the program's
 * look-and-feel for as long as it lives. The mouse functions all go through SyntheticMouse::send,
 * where the modifier set names the buttons held: press sends a plain move and then the same point
 * with buttons down, release sends no buttons, and click is a press followed by a release. pump
 * and pumpUntil run the message loop so posted messages and focus changes arrive. render paints
 * off screen, and openMenuItemTexts reads open pop-up menus through their accessibility handlers.
 */
#include "WidgetTestSupport.h"

#include "SyntheticMouse.h"

#include <gtest/gtest.h>

using SyntheticMouse::send;

namespace WidgetTest
{
OnDesktop::OnDesktop (juce::Component& componentToShow, juce::Point<int> topLeft)
    : component (componentToShow)
{
    // The look-and-feel is set before the component gets its window, so the window's first paint
    // already uses it.
    component.setLookAndFeel (&lookAndFeel);
    // Kept away from the middle of the screen, where the virtual display's pointer rests.
    component.setTopLeftPosition (topLeft);
    // Gives the component its own top-level window with no style flags.
    component.addToDesktop (0);
    component.setVisible (true);
    // A failure is recorded, but the test goes on.
    EXPECT_TRUE (makeActiveWindow (component)) << "the window did not get the input focus";
}

// Removes the window first, then clears the look-and-feel pointer, because the lookAndFeel member
// is destroyed right after this body runs.
OnDesktop::~OnDesktop()
{
    component.removeFromDesktop();
    component.setLookAndFeel (nullptr);
}

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Polls for up to 5 s. The peer may not exist yet, toFront is only asked for while the window
// lacks focus, and success needs both the window's focus and the process being in the foreground.
bool makeActiveWindow (juce::Component& window)
{
    auto* top = window.getTopLevelComponent();
    return pumpUntil (
        [top]
        {
            auto* peer = top->getPeer();
            if (peer == nullptr)
                return false;
            if (!peer->isFocused())
                top->toFront (true);
            return peer->isFocused() && juce::Process::isForegroundProcess();
        },
        5000);
}

// The condition is checked before the deadline, so a condition that already holds returns true
// without pumping. Each wait step pumps for 10 ms, so the total can run a little past
// maxMilliseconds.
bool pumpUntil (const std::function<bool()>& condition, int maxMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (maxMilliseconds);

    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        pump (10);
    }

    return true;
}

void moveTo (juce::Component& component, juce::Point<int> position)
{
    send (component, position, {});
}

// The plain move first puts the pointer over the target before the button goes down, as a real
// pointer would.
void press (juce::Component& component, juce::Point<int> position, juce::ModifierKeys buttons)
{
    send (component, position, {});
    send (component, position, buttons);
}

// A single event at the target, with no points in between.
void dragTo (juce::Component& component, juce::Point<int> position, juce::ModifierKeys buttons)
{
    send (component, position, buttons);
}

void release (juce::Component& component, juce::Point<int> position)
{
    send (component, position, {});
}

void click (juce::Component& component, juce::Point<int> position)
{
    press (component, position);
    release (component, position);
}

// Each character becomes a key press with its own value as the key code and no modifiers. It is
// handed to the window's peer, which passes it to whatever has keyboard focus. Without a peer the
// jassert fires in debug builds and nothing is typed.
void type (juce::Component& component, const juce::String& text)
{
    auto* peer = component.getPeer();
    jassert (peer != nullptr);

    if (peer == nullptr)
        return;

    for (auto character : text)
        peer->handleKeyPress (juce::KeyPress (static_cast<int> (character), {}, character));
}

juce::MouseEvent eventAt (juce::Component& component, juce::Point<int> position)
{
    return SyntheticMouse::eventAt (component, position.toFloat());
}

juce::Image render (juce::Component& component)
{
    // The size is at least 1x1, so a component that has not been sized still yields an image. The
    // image starts fully transparent.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()),
                       juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

// Visits every visible desktop window and recursively collects components whose accessibility role
// is menuItem. Items are sorted by screen Y within each window, and their titles are appended one
// window after another in desktop order. collect is a std::function so the lambda can call itself.
juce::StringArray openMenuItemTexts()
{
    juce::StringArray texts;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent (i);
        if (window == nullptr || !window->isVisible())
            continue;

        std::vector<juce::Component*> items;
        std::function<void (juce::Component&)> collect = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* handler = child->getAccessibilityHandler();
                    handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
                    items.push_back (child);
                collect (*child);
            }
        };
        collect (*window);

        std::sort (items.begin(), items.end(),
                   [] (auto* a, auto* b) { return a->getScreenY() < b->getScreenY(); });
        for (auto* item : items)
            texts.add (item->getAccessibilityHandler()->getTitle());
    }
    return texts;
}
} // namespace WidgetTest
