#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// For controls that need no keys: a click leaves the keyboard focus where it was (a list, the
// window), so that the window's keys keep working after the click.
void takeNoKeyboardFocus (juce::Component& control);

// For controls that Tab reaches: a click still leaves the keyboard focus where it was, for the
// same reason. Such a control draws the ring below while it has the focus.
void takeKeyboardFocusFromTab (juce::Component& control);

// The ring round the edge of a control that has the keyboard focus; nothing otherwise.
void drawKeyboardFocusRing (juce::Graphics& g, juce::Component& control, float cornerSize);

// The folder button of the Library pane: shows the library folder in use and opens the folder
// dropdown.
class DirButton : public juce::Button
{
public:
    DirButton();
    ~DirButton() override;

    void setPath (const juce::String& newPath);
    const juce::String& getPath() const noexcept { return path; }

    // The path as it fits the width: cut in the middle, keeping the folder's own name.
    static juce::String fitPath (const juce::String& fullPath, const juce::Font& font, float width);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

private:
    juce::String path;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DirButton)
};

// The three-line button at the right end of the header that opens the application menu.
class MenuIconButton : public juce::Button
{
public:
    MenuIconButton();
    ~MenuIconButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuIconButton)
};

// Close, minimise and maximise of the standalone window, drawn in the header.
class WindowButton : public juce::Button
{
public:
    // Plain rather than scoped, like XferButton::Direction: a type is its number.
    enum Type : int
    {
        minimise = 0,
        maximise = 1,
        close = 2
    };

    explicit WindowButton (Type buttonType);
    ~WindowButton() override;

    Type getType() const noexcept { return type; }

    // The maximise button of a maximised window shows the restore glyph.
    void setShowsRestore (bool restore);
    bool showsRestore() const noexcept { return restoreGlyph; }

    static juce::String tooltipFor (Type buttonType, bool restore);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

private:
    Type type;
    bool restoreGlyph = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowButton)
};
