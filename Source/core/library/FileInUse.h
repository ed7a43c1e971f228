#pragma once

#include <juce_core/juce_core.h>

// Why a library file could not be written, where the system tells: Windows refuses to replace,
// move or delete a file that another program holds open (the old file then stays whole).
namespace FileInUse
{
// " - \"Pad.syx\" is open in another program" while `file` is held so, else empty: the end of
// the status line of a write that failed.
juce::String whyNotWritten (const juce::File& file);
} // namespace FileInUse
