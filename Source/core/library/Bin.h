#pragma once

#include <juce_core/juce_core.h>

// Deleting library files the way the desktop does: into its bin, from where the file manager can
// restore them.
namespace Bin
{
// Moves one file to the bin. False, with the file left where it was, when it cannot be moved.
bool moveToBin (const juce::File& file);

struct BinMove
{
    juce::Array<juce::File> moved;
    juce::Array<juce::File> notMoved;
};

// Moves each file to the bin, telling which went and which stayed.
BinMove moveToBin (const juce::Array<juce::File>& files);

// "Moved 2 presets to Bin", saying also how many stayed when some could not be moved.
juce::String binStatusText (int moved, int notMoved);
} // namespace Bin
