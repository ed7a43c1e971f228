#pragma once

#include "core/library/PresetFiles.h"

// Saving a copy of a library preset somewhere else.
namespace PresetSaveAs
{
// The file a save-as chooser suggests: the preset's name made legal, in `folder`. A name with
// nothing legal in it falls back to the preset's own file name.
juce::File saveAsSuggestion (const juce::File& folder, const LibraryPreset& preset);

// Copies the preset file byte for byte (it keeps the name inside). An existing destination is
// replaced only by a complete copy; on failure it is left as it was.
bool savePresetCopy (const juce::File& source, const juce::File& destination);

// The status line after a save-as.
juce::String saveAsStatusText (bool saved, const juce::File& destination);
} // namespace PresetSaveAs
