/*
 * Paints the header's left side from left to right: the logo scaled to 26 pixels high, or a
 * written name in its place, then a thin divider and the word "LIBRARIAN", all centred on the
 * component's height.
 */
#include "BrandHeaderComponent.h"

#include "Theme.h"

#include <BinaryData.h>

BrandHeaderComponent::BrandHeaderComponent()
    : BrandHeaderComponent (
          juce::ImageCache::getFromMemory (BinaryData::brannoclogo_png, BinaryData::brannoclogo_pngSize))
{
}

BrandHeaderComponent::BrandHeaderComponent (const juce::Image& logoImage)
    : logo (logoImage)
{
    // Neither this component nor any child takes clicks.
    setInterceptsMouseClicks (false, false);
}

BrandHeaderComponent::~BrandHeaderComponent() = default;

void BrandHeaderComponent::paint (juce::Graphics& g)
{
    const auto cy = static_cast<float> (getHeight()) / 2.0f;
    auto x = 14.0f;

    if (logo.isValid())
    {
        // Width follows the logo's aspect ratio at 26 pixels high: a 200 by 52 image draws 100
        // wide.
        const auto width = static_cast<float> (juce::roundToInt (
            static_cast<float> (logo.getWidth()) / static_cast<float> (logo.getHeight()) * 26.0f));
        g.drawImage (logo, {x, cy - 13.0f, width, 26.0f}, juce::RectanglePlacement::centred);
        x += width;
    }
    else
    {
        // The logo's own colour, written out rather than taken from the theme.
        g.setColour (juce::Colour (0xffe8a437));
        g.setFont (Theme::uiFont (26.0f, Theme::Weight::semibold));
        g.drawText ("brannoc", juce::Rectangle<float> (x, cy - 13.0f, 160.0f, 26.0f),
                    juce::Justification::centredLeft, false);
        x += 165.0f;
    }

    // A 16 pixel gap, a 1 by 22 pixel divider, then 13 pixels before the text; every x step comes
    // from the width actually drawn.
    x += 16.0f;
    g.setColour (Theme::line2);
    g.fillRect (juce::Rectangle<float> (x, cy - 11.0f, 1.0f, 22.0f));
    x += 13.0f;

    g.setColour (Theme::text);
    g.setFont (Theme::uiFont (14.0f, Theme::Weight::medium).withExtraKerningFactor (0.12f));
    g.drawText ("LIBRARIAN", juce::Rectangle<float> (x, cy - 9.0f, 300.0f, 24.0f),
                juce::Justification::centredLeft, false);
}
