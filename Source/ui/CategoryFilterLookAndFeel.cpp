/*
 * Overrides parts of TessaryLookAndFeel for the category filter's combo box. Popup rows are drawn
 * by the base look with the tick flag forced off. The box is drawn as a filled rounded shape with
 * an outline and a stroked chevron. The text label is fitted beside the chevron, in the same font
 * that getComboBoxFont returns.
 */
#include "CategoryFilterLookAndFeel.h"

CategoryFilterLookAndFeel::CategoryFilterLookAndFeel() = default;

CategoryFilterLookAndFeel::~CategoryFilterLookAndFeel() = default;

void CategoryFilterLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                   bool isSeparator, bool isActive, bool isHighlighted, bool,
                                                   bool hasSubMenu, const juce::String& text,
                                                   const juce::String& shortcutKeyText,
                                                   const juce::Drawable* icon, const juce::Colour* textColour)
{
    // The box itself shows the chosen category; a tick in the list would only add noise.
    TessaryLookAndFeel::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, false, hasSubMenu,
                                           text, shortcutKeyText, icon, textColour);
}

// Draws over the full width and height it is given; the button-position arguments are ignored,
// since the chevron is placed at fixed offsets from the right edge.
void CategoryFilterLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int,
                                              int, juce::ComboBox& box)
{
    const juce::Rectangle<float> bounds (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height));

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (bounds, 8.0f);

    // The outline takes the accent colour while the box or any child of it, such as its label, has
    // the keyboard focus.
    g.setColour (box.hasKeyboardFocus (true) ? Theme::getAccent (box)
                                             : box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 8.0f, 1.0f);

    // The chevron sits in a 12-pixel-high cell starting 20 pixels from the right edge, centred
    // vertically; a 28-pixel-high box gives y0 = 8, so the stroke runs from y 12.5 down to 15.5
    // and back up.
    const auto x0 = static_cast<float> (width) - 20.0f;
    const auto y0 = (static_cast<float> (height) - 12.0f) * 0.5f;
    juce::Path chevron;
    chevron.startNewSubPath (x0 + 3.0f, y0 + 4.5f);
    chevron.lineTo (x0 + 6.0f, y0 + 7.5f);
    chevron.lineTo (x0 + 9.0f, y0 + 4.5f);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.strokePath (chevron,
                  juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Font CategoryFilterLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return Theme::uiFont (13.0f, Theme::Weight::regular);
}

void CategoryFilterLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label keeps a 1-pixel inset for the outline and stops 23 pixels before the right edge,
    // clear of the chevron, which starts at width minus 17.
    label.setBounds (1, 1, box.getWidth() - 23, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}
