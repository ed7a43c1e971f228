#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace SyntheticMouse
{
// An event at `position` (in `component`'s coordinates) for calling a component's own mouse
// handlers directly; no window needed.
juce::MouseEvent eventAt (juce::Component& component, juce::Point<float> position,
                          juce::ModifierKeys mods = {});

// Sends a real mouse event through the component's window, so that hit-testing, mouse
// listeners and buttons' state handling all take part. Position in `component`'s coordinates.
void send (juce::Component& component, juce::Point<int> position, juce::ModifierKeys mods);
void press (juce::Component& component, juce::Point<int> position);
void dragTo (juce::Component& component, juce::Point<int> position);
void release (juce::Component& component, juce::Point<int> position);
} // namespace SyntheticMouse
