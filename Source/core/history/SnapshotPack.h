#pragma once

#include "core/history/ChangeRecord.h"

#include <optional>

// How a change's kept presets lie in its folder. The presets of a batch are made durable together
// in one pack file (kept-N.pack) that the record points to, with a copy of each in a file of its
// own (NNN_Name.syx) that is not synced; when no pack can be written, each preset is kept in a
// synced file of its own. No kept file is ever written over: every new one takes a name the record
// does not hold yet.
namespace SnapshotPack
{
// What a slot held before a change, to keep: a preset, or nothing (an empty slot).
struct SlotToKeep
{
    int slot = 0;
    juce::String name; // the preset's name; unused for an empty slot
    std::vector<std::vector<unsigned char>> messages;
    ChangeRecord::Written written;
};

// Notes of empty slots wait for the next kept preset rather than cost a record write each, at most
// this many of them.
inline constexpr int emptySlotsPerRecordWrite = 16;

// The files a change's record names: kept presets and the packs that hold them.
juce::StringArray keptFileNames (const ChangeRecord::Change& change);
// The files of a slot's entry, to go once the record no longer names them.
void addFilesOf (const ChangeRecord::Slot& kept, juce::StringArray& files);
// Removes files the record no longer names (once it is saved so).
void removeUnnamedFiles (const ChangeRecord::Change& change, const juce::StringArray& files);

// The batch's presets made durable together in a new pack, which the record then points to, and a
// copy of each in a file of its own that is not synced. Nothing when the pack could not be put in
// place (nothing changed then); the slots kept otherwise.
std::optional<juce::Array<int>> keepInPack (ChangeRecord::Change& change,
                                            const std::vector<SlotToKeep>& slots);
// Each preset in a file of its own, all synced together, then the record once: a preset whose file
// cannot be written is left out, and so is its slot.
juce::Array<int> keepEachFile (ChangeRecord::Change& change, const std::vector<SlotToKeep>& slots);

// The kept preset as its pack holds it; empty when the pack cannot be read there.
std::vector<unsigned char> readFromPack (const ChangeRecord::Change& change, const ChangeRecord::Slot& kept);
// Whether these bytes are the very preset the record kept for the slot.
bool holdsKeptPreset (const std::vector<unsigned char>& bytes, const ChangeRecord::Slot& kept);
} // namespace SnapshotPack
