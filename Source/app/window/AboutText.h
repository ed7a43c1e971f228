#pragma once

#include <juce_core/juce_core.h>

// The date of this build as day, month abbreviation and year, for example "14 Mar 2026".
juce::String buildDate();

// The same from a compiler date text ("Mar 14 2026", or "Mar  5 2026" for a one-digit day).
// Text of any other shape is returned as it is.
juce::String formatBuildDate (const juce::String& compilerDate);

// The About window's message: version, build date and time, and the maker's notice.
juce::String aboutText();
