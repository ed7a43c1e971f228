#pragma once

#include "Theme.h"

// Maps the program's palette onto JUCE's standard widgets and draws them in the program's style
// and in Jost: alerts as a pane-like panel with the default button in the accent, tick boxes,
// labels, text boxes, combo boxes, popup menus and tooltips. JUCE asks only the default
// look-and-feel for a font's typeface, so every font is given here explicitly rather than left
// to the default sans-serif face.
class TessaryLookAndFeel : public juce::LookAndFeel_V4, private juce::FocusChangeListener
{
public:
    TessaryLookAndFeel();
    ~TessaryLookAndFeel() override;

    // Stores the accent and its tints; the caller repaints or sends a look-and-feel change.
    void setDeviceAccent (juce::Colour accent);

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    juce::Font getPopupMenuFont() override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    // What a closed menu covered is drawn again: without a compositor it would stay on screen.
    void preparePopupMenuWindow (juce::Component& newWindow) override;

    juce::Font getAlertWindowFont() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    int getAlertWindowButtonHeight() override;
    void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                       juce::TextLayout& textLayout) override;

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    juce::Font getLabelFont (juce::Label& label) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                   juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

    // The button an alert presses on Return, drawn filled with the accent: the alert's button
    // that has the keyboard focus (after Tab, say), or else the one registered for Return.
    static bool isDefaultButton (const juce::Button& button);
    // Jost in place of the default sans-serif face, at the same height and weight.
    static juce::Font inJost (const juce::Font& font);

    static void drawDropdownRow (juce::Graphics& g, juce::LookAndFeel& lookAndFeel, juce::Rectangle<int> area,
                                 bool isActive, bool isHighlighted, const juce::String& text,
                                 const juce::Colour* textColour, int rightInset);

private:
    // An alert's buttons are drawn again when the focus moves into, within or out of it: the
    // button Return presses changes with it.
    void globalFocusChanged (juce::Component* focusedComponent) override;

    juce::Component::SafePointer<juce::Component> alertWithFocus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessaryLookAndFeel)
};
