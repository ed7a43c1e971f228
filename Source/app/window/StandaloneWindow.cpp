#include "app/window/StandaloneWindow.h"

#include "app/window/WindowCorners.h"
#include "ui/Theme.h"

namespace
{
std::optional<juce::Rectangle<int>> displayUserArea (juce::Rectangle<int> screenBounds)
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (screenBounds))
        return display->userArea;
    return std::nullopt;
}

// Components that act on a popup-menu click themselves (or show their own menu).
bool handlesItsOwnClicks (const juce::Component& component)
{
    return dynamic_cast<const juce::ListBox*> (&component) != nullptr ||
           dynamic_cast<const juce::TextEditor*> (&component) != nullptr ||
           dynamic_cast<const juce::Button*> (&component) != nullptr ||
           dynamic_cast<const juce::ComboBox*> (&component) != nullptr;
}
} // namespace

StandaloneWindow::StandaloneWindow (juce::Component& editorToUse, std::function<bool()> standalone)
    : editor (editorToUse)
    , isStandalone (std::move (standalone))
    , userAreaFor (displayUserArea)
{
    onQuitRequested = []
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    };
}

StandaloneWindow::~StandaloneWindow()
{
    *alive = false;
}

//==============================================================================
void StandaloneWindow::configureStandaloneWindow()
{
    // Rounding puts the window on the desktop anew, which brings us back here.
    if (configuring || !isStandalone())
        return;

    const juce::ScopedValueSetter<bool> guard (configuring, true);
    auto& top = window();
    if (&top == &editor)
        return;

    // Changing the frame lays out its content again, possibly while the window is still being
    // fitted around it; the editor keeps the size it has.
    const auto editorSize = editor.getLocalBounds();

    if (auto* frame = dynamic_cast<juce::DocumentWindow*> (&top))
    {
        // No title bar draws it, but taskbars and window switchers show the window's name.
        if (frame->getName() != windowTitle)
            frame->setName (windowTitle);
        if (frame->getTitleBarHeight() != 0)
            frame->setTitleBarHeight (0);
    }

    // The wrapper's own options button and menu (audio settings, saved states) are not ours.
    for (auto* child : top.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == "Options")
            button->setVisible (false);

    rounded = tessary::roundWindowCorners (editor, cornerRadius);

    // Without rounding, the window's thin resizing frame takes the editor's background.
    if (!rounded)
        if (auto* frame = dynamic_cast<juce::ResizableWindow*> (&window()))
            if (frame->getBackgroundColour() != Theme::bg)
                frame->setBackgroundColour (Theme::bg);

    if (editor.getLocalBounds() != editorSize)
        editor.setSize (editorSize.getWidth(), editorSize.getHeight());
}

void StandaloneWindow::toggleMaximised()
{
    auto& top = window();
    const auto bounds = top.getScreenBounds();
    const auto area = userAreaFor (bounds);

    // Moved or resized since it was maximised: maximise again rather than restore.
    if (maximised && (!area.has_value() || bounds != *area))
        setMaximised (false);

    if (maximised)
    {
        if (!restoreBounds.isEmpty())
            top.setBounds (restoreBounds);
        setMaximised (false);
        return;
    }

    if (!area.has_value())
        return;

    restoreBounds = top.getBounds();
    top.setBounds (*area);
    setMaximised (true);
}

void StandaloneWindow::maximiseFrom (juce::Rectangle<int> boundsBefore)
{
    if (!isStandalone() || &window() == &editor)
        return;

    auto& top = window();
    const auto area = userAreaFor (top.getScreenBounds());
    if (!area.has_value())
        return;

    restoreBounds = boundsBefore;
    top.setBounds (*area);
    setMaximised (true);
}

void StandaloneWindow::resetWindowBounds()
{
    setMaximised (false);
    restoreBounds = {};
    editor.setSize (defaultWidth, defaultHeight); // the wrapper's window follows its content

    if (!isStandalone() || &window() == &editor)
        return;

    auto& top = window();
    if (const auto area = userAreaFor (top.getScreenBounds()))
    {
        auto bounds = top.getBounds();
        bounds.setSize (juce::jmin (bounds.getWidth(), area->getWidth()),
                        juce::jmin (bounds.getHeight(), area->getHeight()));
        top.setBounds (bounds.withCentre (area->getCentre()).constrainedWithin (*area));
    }
}

bool StandaloneWindow::keyPressed (const juce::KeyPress& key)
{
    if (!isStandalone() || key != juce::KeyPress ('q', juce::ModifierKeys::commandModifier, 0))
        return false;

    if (onQuitRequested)
        onQuitRequested();
    return true;
}

void StandaloneWindow::editorResized()
{
    if (!maximised)
        return;

    const auto bounds = window().getScreenBounds();
    const auto area = userAreaFor (bounds);
    if (!area.has_value() || bounds != *area)
        setMaximised (false);
}

//==============================================================================
void StandaloneWindow::mouseDown (const juce::MouseEvent& e)
{
    pressOrigin = e.originalComponent;
    draggingWindow = e.originalComponent == &editor && isStandalone() && e.mods.isLeftButtonDown() &&
                     !e.mods.isPopupMenu() && e.getEventRelativeTo (&editor).y < headerHeight &&
                     &window() != &editor;

    if (draggingWindow)
        windowDragger.startDraggingComponent (&window(), e);
}

void StandaloneWindow::mouseDrag (const juce::MouseEvent& e)
{
    if (draggingWindow)
        windowDragger.dragComponent (&window(), e, nullptr);
}

void StandaloneWindow::mouseUp (const juce::MouseEvent& e)
{
    draggingWindow = false;

    if (!e.mods.isPopupMenu())
        return;

    // The press decides: a widget that opened its own menu on the press has moved the release
    // elsewhere by the time it arrives.
    const auto* origin = pressOrigin.getComponent();
    pressOrigin = nullptr;
    if (origin == nullptr)
        return;

    const auto menu = describeContextMenu (origin);
    if (!menu.empty())
        showContextMenu (e, menu);
}

MenuModel StandaloneWindow::describeContextMenu (const juce::Component* origin) const
{
    for (auto* c = origin; c != nullptr && c != &editor; c = c->getParentComponent())
        if (handlesItsOwnClicks (*c))
            return {};

    return {MenuEntry::item (resetWindow, "Reset Window")};
}

void StandaloneWindow::showContextMenu (const juce::MouseEvent& e, const MenuModel& model)
{
    auto menu = buildPopupMenu (model, editor.getLookAndFeel());
    const auto at = e.getScreenPosition();
    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetScreenArea ({at.x, at.y, 1, 1}).withDeletionCheck (editor),
        [this, token = std::weak_ptr<bool> (alive)] (int chosen)
        {
            const auto still = token.lock();
            if (still != nullptr && *still && chosen == resetWindow)
                resetWindowBounds();
        });
}

void StandaloneWindow::setMaximised (bool isMaximised)
{
    if (maximised == isMaximised)
        return;
    maximised = isMaximised;
    if (onMaximisedChanged)
        onMaximisedChanged (maximised);
}
