#pragma once

#include <juce_core/juce_core.h>

namespace TessaryData
{
// Library order on already-read slot prefixes (-1 for none), so that a scan reads each file
// name's prefix once instead of on every comparison. Presets of the same name keep one order
// from scan to scan: by their files' paths.
bool comesBeforeInLibrary (int prefixA, const juce::String& nameA, const juce::String& pathA, int prefixB,
                           const juce::String& nameB, const juce::String& pathB);
} // namespace TessaryData
