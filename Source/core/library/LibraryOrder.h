#pragma once

#include "core/library/LibraryPreset.h"

#include <juce_core/juce_core.h>

namespace TessaryData
{
// Library order on already-read slot prefixes (-1 for none), so that a scan reads each file
// name's prefix once instead of on every comparison. Presets of the same name keep one order
// from scan to scan: by their files' paths.
bool comesBeforeInLibrary (int prefixA, const juce::String& nameA, const juce::String& pathA, int prefixB,
                           const juce::String& nameB, const juce::String& pathB);

// The slot a file name's "NNN_" prefix names (1..numSlots), or -1.
int getSlotPrefix (const juce::File& file, int numSlots);

// Library order: prefixed presets by ascending slot, then the rest; ties by name ignoring case.
bool librarySort (const LibraryPreset& a, const LibraryPreset& b, int numSlots);
} // namespace TessaryData
