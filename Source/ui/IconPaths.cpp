/*
 * Maps points of the 24-unit icon grid into a drawing box and strokes icon paths with rounded
 * joints and caps.
 */
#include "IconPaths.h"

juce::Point<float> vb (juce::Rectangle<float> box, float x, float y)
{
    return {box.getX() + x / 24.0f * box.getWidth(), box.getY() + y / 24.0f * box.getHeight()};
}

void strokeIcon (juce::Graphics& g, const juce::Path& path, float thickness)
{
    g.strokePath (
        path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
