#pragma once

#include "core/history/SnapshotStore.h"

#include <vector>

// Bringing a kept preset back into a folder as a preset file, byte for byte as the instrument sent
// it, with the same safe writes as every library file.
namespace HistorySave
{
enum class Saved
{
    written,
    alreadyThere, // the folder holds these very bytes under that name: nothing written
    nameTaken,    // another file has the name: nothing written, the caller decides
    failed        // nothing written (unreadable kept preset, full disk, missing folder)
};

// The file a kept preset is saved as in `folder`: the name it had, with "NNN_" when asked for.
juce::File targetFor (const juce::File& folder, const SnapshotStore::Slot& slot, bool addPrefix);

// Writes the bytes as `target`, never over another file.
Saved save (const std::vector<unsigned char>& bytes, const juce::File& target);
// Writes them over `target`; what was there goes to the Bin once the new file is complete.
Saved replace (const std::vector<unsigned char>& bytes, const juce::File& target);
// Writes them next to `target` under a numbered name, keeping both.
Saved saveBeside (const std::vector<unsigned char>& bytes, const juce::File& target, juce::File& written);

struct Counts
{
    int saved = 0;
    int alreadyThere = 0;
    int renamed = 0; // saved under a numbered name because another file had the name
    int failed = 0;
};

// "Saved 3 kept presets to Pads (1 renamed, 1 already there)".
juce::String statusText (const Counts& counts, const juce::String& folderLabel);
} // namespace HistorySave
