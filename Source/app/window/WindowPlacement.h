#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Where the standalone window goes when the program starts: where it was, unless that place can
// no longer be reached (its monitor was unplugged, the resolution shrank).
namespace WindowPlacement
{
// How much of the header must lie on one work area for the window to be reachable: enough to
// grab it and drag it back.
constexpr int minimumGrabWidth = 160;
constexpr int minimumGrabHeight = 30;

// The saved bounds when their header (the top `headerHeight` pixels) can be grabbed on one of the
// work areas; otherwise moved onto the work area they overlap most (the first one when they
// overlap none) and shrunk to fit it. Unchanged when there are no work areas.
juce::Rectangle<int> keepOnScreen (juce::Rectangle<int> saved,
                                   const juce::Array<juce::Rectangle<int>>& workAreas, int headerHeight);

// The work areas of the connected displays, the main display's first.
juce::Array<juce::Rectangle<int>> displayWorkAreas();
} // namespace WindowPlacement
