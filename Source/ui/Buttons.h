#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The folder button of the Library pane: shows the library folder in use and opens the folder
// dropdown.
class DirButton : public juce::Button
{
public:
    DirButton();
    ~DirButton() override;

    void setPath (const juce::String& newPath);
    const juce::String& getPath() const noexcept { return path; }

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
    enum class Type
    {
        minimise = 0,
        maximise = 1,
        close = 2
    };

    explicit WindowButton (Type buttonType);
    ~WindowButton() override;

    Type getType() const noexcept { return type; }

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

private:
    Type type;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowButton)
};
