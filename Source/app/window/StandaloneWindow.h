#pragma once

#include "app/services/MenuModel.h"

#include <functional>
#include <optional>

// The standalone application's window, seen from the editor inside it: made frameless (the
// editor's header is its title bar), rounded where the desktop can show it, moved by dragging
// the header, maximised and restored by the editor's own buttons, and reset to the default size
// from a context menu (which works inside a plug-in host too). Message thread only.
class StandaloneWindow
{
public:
    static constexpr int headerHeight = 60;
    static constexpr float cornerRadius = 12.0f;
    static constexpr int defaultWidth = 1280;
    static constexpr int defaultHeight = 780;
    static constexpr const char* windowTitle = "Tessary";

    // The work area of the display that holds the given screen bounds, if any.
    using UserAreaSource = std::function<std::optional<juce::Rectangle<int>> (juce::Rectangle<int>)>;

    StandaloneWindow (juce::Component& editor, std::function<bool()> isStandalone);
    ~StandaloneWindow();

    void configureStandaloneWindow();
    void toggleMaximised();
    // Maximises the window as it was when the program last ended, with the bounds it had before.
    void maximiseFrom (juce::Rectangle<int> boundsBefore);
    void resetWindowBounds();

    // The editor's mouse events, its own and (as their listener) its children's.
    void mouseDown (const juce::MouseEvent& e);
    void mouseDrag (const juce::MouseEvent& e);
    void mouseUp (const juce::MouseEvent& e);

    // Ctrl+Q (Cmd+Q on macOS) quits the standalone program, saving as closing the window does.
    // Inside a plug-in host the key is the host's.
    bool keyPressed (const juce::KeyPress& key);

    // After every layout: a window that was moved or resized is no longer maximised.
    void editorResized();

    // The context menu for a popup-menu click that ended on `origin`; empty where the click
    // belongs to a list, text field, button or combo box.
    MenuModel describeContextMenu (const juce::Component* origin) const;

    bool isMaximised() const { return maximised; }
    bool isDraggingWindow() const { return draggingWindow; }
    bool isRounded() const { return rounded; }
    juce::Rectangle<int> getRestoreBounds() const { return restoreBounds; }

    void setUserAreaSource (UserAreaSource source) { userAreaFor = std::move (source); }

    // What quitting does: the application's own quit request, unless replaced.
    std::function<void()> onQuitRequested;

    // Maximised or restored: the maximise button shows what pressing it will do.
    std::function<void (bool maximised)> onMaximisedChanged;

    enum ItemId
    {
        resetWindow = 1
    };

    // Moves the top-level window while the header is dragged.
    juce::ComponentDragger windowDragger;

private:
    juce::Component& window() const { return *editor.getTopLevelComponent(); }
    void showContextMenu (const juce::MouseEvent& e, const MenuModel& menu);
    void setMaximised (bool isMaximised);

    juce::Component& editor;
    std::function<bool()> isStandalone;
    UserAreaSource userAreaFor;
    bool draggingWindow = false;
    juce::Component::SafePointer<juce::Component> pressOrigin;
    bool maximised = false;
    juce::Rectangle<int> restoreBounds;
    bool rounded = false;
    bool configuring = false;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (StandaloneWindow)
};
