#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
// Whether this desktop can show transparent parts of windows (a compositing manager runs).
bool desktopComposites();

// Rounds the native window that holds `component` (the window's content): the window gets an
// alpha channel and a transparent background, and the content's corners are clipped to
// `radius`, children included. Returns true when the window is rounded; false when it has no
// native window yet (call again later) or the desktop cannot show transparency, in which case
// the window stays a rectangle.
bool roundWindowCorners (juce::Component& component, float radius);

// The corner clipping alone: what lies outside the rounded outline of `component` is left
// unpainted, whatever its children draw there. Idempotent; undone when the component goes.
void clipCorners (juce::Component& component, float radius);
bool hasClippedCorners (const juce::Component& component);
} // namespace tessary
