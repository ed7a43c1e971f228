#pragma once

#include <juce_core/juce_core.h>

// The desktop's bin for deleted files, from which the file manager can put them back: the
// freedesktop Trash on Linux, the Recycle Bin on Windows.
namespace SystemBin
{
// Moves an existing file there; false when it is missing or could not be moved.
bool moveToBin (const juce::File& file);
} // namespace SystemBin
