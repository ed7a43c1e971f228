#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The program's icons are drawn on a 24x24 design grid: vb maps a point of that grid into the
// box the icon is drawn in, so one drawing serves every icon size.
juce::Point<float> vb (juce::Rectangle<float> box, float x, float y);

// Strokes an icon path in the current colour with the rounded joints and caps all icons share.
void strokeIcon (juce::Graphics& g, const juce::Path& path, float thickness);
