#pragma once

#include "core/history/SnapshotStore.h"

#include <vector>

// Browsing what the snapshot store kept, across every instrument of a model: the changes newest
// first, the presets each one replaced, a search by name, the store's size, and taking a change
// away into the Bin. Reads only what is on disk, so a list made after a restart is the same.
namespace DeviceHistory
{
struct Listing
{
    std::vector<SnapshotStore::Change> changes; // newest first
    int damaged = 0;                            // change records that could not be read: left out
};

// One kept preset: the change that replaced it and the slot it was in.
struct KeptPreset
{
    size_t change = 0; // index into Listing::changes
    SnapshotStore::Slot slot;
};

// The changes of this model in every instrument folder under `root`. Each instrument's own
// changes stay in their numbered order; changes of different instruments are interleaved by
// their UTC time. Changes whose record does not name a model are left out.
Listing listChanges (const juce::File& root, const DeviceInfo& model);
// Every change under `root`, of whichever model.
Listing listAllChanges (const juce::File& root);

// The presets a change kept (slots that were empty held none), in slot order.
std::vector<KeptPreset> keptPresetsOf (const Listing& listing, size_t change);
// Kept presets whose name holds `text` (ignoring case), newest change first; all of them for an
// empty text.
std::vector<KeptPreset> search (const Listing& listing, const juce::String& text);

// The kept bytes of a preset, as the instrument sent them (empty when unreadable).
std::vector<unsigned char> readKept (const SnapshotStore::Change& change, const SnapshotStore::Slot& slot);

// The bytes of every file under `root`.
int64_t sizeOnDisk (const juce::File& root);
// "1.2 MB".
juce::String sizeText (int64_t bytes);

// Moves a change's folder to the Bin; false, with the folder left where it was, when it is not a
// change folder under `root` or cannot be moved.
bool moveChangeToBin (const juce::File& root, const SnapshotStore::Change& change);

// The operation of a change as the lists show it.
juce::String operationText (const SnapshotStore::Change& change);
// Local time, from the UTC time the record holds.
juce::String localTimeText (const SnapshotStore::Change& change);
// Whether an Undo already took the change back: every slot was restored and dropped, so only
// changes an Undo set aside, or that were undone in part, are still listed with slots.
bool isUndone (const SnapshotStore::Change& change);
// "1 damaged change record skipped", empty when none.
juce::String damagedText (int damaged);
} // namespace DeviceHistory
