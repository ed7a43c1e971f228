#pragma once

#include "Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Fonts, the accent colour and small styling helpers shared by every widget. The colours
// themselves are in Palette.h.
namespace Theme
{
// The program's own colour identifier: the current accent, stored in the look-and-feel and
// optionally overridden on a single component.
constexpr int accentColourId = 0x2340000;

enum class Weight
{
    regular = 0,
    medium = 1,
    semibold = 2,
    bold = 3
};

juce::Typeface::Ptr jostTypeface (Weight weight);
juce::Font uiFont (float size, Weight weight = Weight::regular);
juce::Font monoFont (float size);

juce::Colour getAccent (const juce::Component& component);
juce::Colour getAccentSoft (const juce::Component& component);
juce::Colour getSelection (const juce::Component& component);

void styleSingleLineEditor (juce::TextEditor& editor);
} // namespace Theme
