#pragma once

#include "core/models/DeviceRecords.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// The note an unfinished backup leaves in its folder, so that a folder holding part of an
// instrument says so: INCOMPLETE.txt, with how many slots are missing and which. A run of the same
// backup that completes it removes the note.
namespace BackupMarker
{
inline constexpr const char* fileName = "INCOMPLETE.txt";
inline constexpr int64_t maxNoteSize = 64 * 1024;
// Slot numbers beyond any instrument's are not read from a note.
inline constexpr int maxSlotNumber = 1024;

juce::File fileIn (const juce::File& folder);

// What a note says about its backup.
struct Unfinished
{
    juce::File folder;
    juce::String deviceName;
    juce::String stableId;
    juce::Array<int> missingSlots;
    // The names those slots had when the backup stopped, one per missing slot; empty in a note
    // written before names were kept.
    juce::StringArray missingNames;
    int total = 0; // the filled slots the backup set out to save
};

// The missing slots whose preset the instrument, listed as `slotList`, names otherwise than when
// the backup stopped: another unit on the same port, or presets edited since. A slot emptied since
// does not count (finishing leaves it out). Empty for a note without names.
juce::Array<int> slotsHoldingOtherPresets (const Unfinished& backup, const juce::Array<DeviceSlot>& slotList);

// Writes the note of a backup that left `missingSlots` undone, or removes the note when it left
// none. False when the note could not be written or the old one removed.
bool write (const Unfinished& backup);

// The note in `folder`, when there is one that can be read.
std::optional<Unfinished> read (const juce::File& folder);

// The notes in the folders directly inside `libraryFolder`, newest folder first.
std::vector<Unfinished> findIn (const juce::File& libraryFolder);
} // namespace BackupMarker
