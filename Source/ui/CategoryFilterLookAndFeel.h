#pragma once

#include "TessaryLookAndFeel.h"

// The look of a pane's category filter: a rounded box with a thin outline and a small chevron,
// whose popup lists the categories as plain rows, without a tick on the chosen one.
class CategoryFilterLookAndFeel : public TessaryLookAndFeel
{
public:
    CategoryFilterLookAndFeel();
    ~CategoryFilterLookAndFeel() override;

    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategoryFilterLookAndFeel)
};
