#pragma once

#include <juce_core/juce_core.h>

namespace TessaryData
{
// Library order on already-read slot prefixes (-1 for none), so that a scan reads each file
// name's prefix once instead of on every comparison.
bool comesBeforeInLibrary (int prefixA, const juce::String& nameA, int prefixB, const juce::String& nameB);
} // namespace TessaryData
