/*
 * Shows the device's used and total slots as right-aligned numbers, with a rounded bar to their
 * left whose filled part is used over total. setValues stores the counts, rewrites the tooltip and
 * repaints only when something changed. paint lays out the numbers first, because the bar's
 * position is measured from where they begin.
 */
#include "CapacityMeter.h"

#include "Theme.h"

CapacityMeter::CapacityMeter()
{
    setSize (140, 12);
    setTooltip ("Slots in use on the device");
}

CapacityMeter::~CapacityMeter() = default;

void CapacityMeter::setValues (int usedSlots, int totalSlots)
{
    // A total of zero or less becomes 1, so paint's division never divides by zero; setValues (0,
    // 0) keeps total at 1.
    const auto newTotal = juce::jmax (1, totalSlots);

    // Comparing against the clamped total means a repeated call, such as (5, 0) twice, neither
    // rewrites the tooltip nor repaints.
    if (usedSlots == used && newTotal == total)
        return;

    used = usedSlots;
    total = newTotal;
    // The test is on the raw totalSlots, so with no slots reported the tooltip keeps its generic
    // text rather than claiming one slot; (3, 8) reads "3 of 8 slots in use, 5 free".
    setTooltip (totalSlots > 0 ? juce::String (used) + " of " + juce::String (total) + " slots in use, " +
                                     juce::String (total - used) + " free"
                               : juce::String ("Slots in use on the device"));
    repaint();
}

void CapacityMeter::paint (juce::Graphics& g)
{
    const auto font = Theme::monoFont (11.0f);
    g.setFont (font);

    const juce::String u (used), t (total);
    const auto wu = juce::roundToInt (font.getStringWidthFloat (u));
    // The slash's cell is 2 pixels wider than the glyph, so it does not touch the digits on either
    // side.
    const auto ws = juce::roundToInt (font.getStringWidthFloat ("/")) + 2;
    const auto wt = juce::roundToInt (font.getStringWidthFloat (t));

    auto numbers = getLocalBounds().removeFromRight (wu + ws + wt);
    const auto numbersLeft = numbers.getX();

    g.setColour (Theme::dim);
    g.drawText (u, numbers.removeFromLeft (wu), juce::Justification::centredLeft, true);
    g.setColour (Theme::faint);
    g.drawText ("/", numbers.removeFromLeft (ws), juce::Justification::centred, true);
    g.setColour (Theme::dim);
    g.drawText (t, numbers, juce::Justification::centredLeft, true);

    constexpr auto barWidth = 92.0f;
    // The bar ends 9 pixels left of the numbers and is 5 pixels tall, centred vertically; wider
    // numbers push it further left.
    const auto bar = juce::Rectangle<float> (static_cast<float> (numbersLeft) - 9.0f - barWidth,
                                             getLocalBounds().toFloat().getCentreY() - 2.0f, barWidth, 5.0f);
    g.setColour (Theme::inset);
    g.fillRoundedRectangle (bar, 2.5f);

    // Clamped to 0..1 so that more used than total fills the bar without running past it; 3 of 8
    // fills 0.375 × 92 = 34.5 pixels.
    const auto fraction = juce::jlimit (0.0f, 1.0f, static_cast<float> (used) / static_cast<float> (total));
    g.setColour (Theme::getAccent (*this));
    g.fillRoundedRectangle (bar.withWidth (fraction * barWidth), 2.5f);
}
