#pragma once

#include <juce_core/juce_core.h>

// File names for presets whose names come from the user or from inside a file.
namespace PresetFileNames
{
// "003_" for slot 3; empty for no slot (below 1).
juce::String formatSlotPrefix (int slot);

// The "NNN_" a file name starts with when it carries a slot prefix, else empty.
juce::String slotPrefixOf (const juce::File& file, int numSlots);

// `name` made into a file name that every system Tessary runs on accepts, by one rule on all of
// them, so that a library copied from one system to another keeps its names:
// - the characters Windows refuses (<>:"/\|?* and control characters) are removed, with the
//   others JUCE's createLegalFileName removes (#@,;^), and the name is cut to 128 characters;
// - trailing dots and spaces are removed;
// - a name that Windows keeps for a device (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, in any case,
//   with or without an extension) gets "_" after its first part: "Aux" -> "Aux_",
//   "con.old" -> "con_.old". The preset inside the file keeps its own name.
juce::String legalFileName (const juce::String& name);

// True when a legal file name still names something: not blank and not only dots.
bool isUsableFileName (const juce::String& legalName);

// `name` made legal for a file name, or `fallback` when nothing usable remains of it, so that a
// name like ".." or "///" can never address anything outside the folder.
juce::String legalFileNameOr (const juce::String& name, const juce::String& fallback);

// "Slot 007": the name a slot's file takes when the preset's own name gives nothing usable.
juce::String slotFallbackName (int slot);

// The file name a downloaded or backed-up preset is saved under: "NNN_" when addPrefix, then the
// name with trailing white space removed and made legal, then ".syx". A name that is empty, or
// only dots and spaces, after that becomes "Slot NNN". Never holds a path separator, so the file
// is always a direct child of the folder it is put in.
juce::String downloadFileName (int slot, const juce::String& name, bool addPrefix);

// `fileName` when `taken` does not hold it, else "Name(2).syx", "Name(3).syx"... the first that it
// does not hold.
juce::String untakenName (const juce::String& fileName, const juce::StringArray& taken);
} // namespace PresetFileNames
