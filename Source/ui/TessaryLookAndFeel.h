#pragma once

#include "Theme.h"

// Maps the program's palette onto JUCE's standard widgets, substitutes Jost for the default
// sans-serif face and draws plain popup rows in the program's own style.
class TessaryLookAndFeel : public juce::LookAndFeel_V4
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

    juce::Font getAlertWindowFont() override;

    static void drawDropdownRow (juce::Graphics& g, juce::LookAndFeel& lookAndFeel, juce::Rectangle<int> area,
                                 bool isActive, bool isHighlighted, const juce::String& text,
                                 const juce::Colour* textColour, int rightInset);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessaryLookAndFeel)
};
