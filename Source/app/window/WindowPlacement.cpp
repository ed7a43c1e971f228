/*
 * Decides whether saved window bounds can still be reached and, when they cannot, moves and
 * shrinks them onto one display's work area. displayWorkAreas supplies the areas in the order that
 * keepOnScreen's tie-break relies on.
 */
#include "app/window/WindowPlacement.h"

namespace WindowPlacement
{
namespace
{
// The jmin lets a header smaller than the minimum count as grabbable when it is wholly visible. A
// 100-pixel-wide header needs all 100 columns on the area; a 400-wide one needs only 160.
bool canGrab (juce::Rectangle<int> header, juce::Rectangle<int> area)
{
    const auto visible = header.getIntersection (area);
    return visible.getWidth() >= juce::jmin (minimumGrabWidth, header.getWidth()) &&
           visible.getHeight() >= juce::jmin (minimumGrabHeight, header.getHeight());
}

int overlap (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    const auto common = a.getIntersection (b);
    return common.getWidth() * common.getHeight();
}
} // namespace

juce::Rectangle<int> keepOnScreen (juce::Rectangle<int> saved,
                                   const juce::Array<juce::Rectangle<int>>& workAreas, int headerHeight)
{
    if (workAreas.isEmpty())
        return saved;

    const auto header = saved.withHeight (juce::jmin (headerHeight, saved.getHeight()));
    for (const auto& area : workAreas)
        if (canGrab (header, area))
            return saved;

    auto target = workAreas.getFirst();
    // Strict > keeps the earlier area on ties, so the first area (the main display's, from
    // displayWorkAreas) wins when the bounds overlap nothing.
    for (const auto& area : workAreas)
        if (overlap (saved, area) > overlap (saved, target))
            target = area;

    const auto fitted = saved.withSize (juce::jmin (saved.getWidth(), target.getWidth()),
                                        juce::jmin (saved.getHeight(), target.getHeight()));
    return fitted.constrainedWithin (target);
}

juce::Array<juce::Rectangle<int>> displayWorkAreas()
{
    juce::Array<juce::Rectangle<int>> areas;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (const auto* main = displays.getPrimaryDisplay())
        areas.add (main->userArea);
    for (const auto& display : displays.displays)
        areas.addIfNotAlreadyThere (display.userArea);
    return areas;
}
} // namespace WindowPlacement
