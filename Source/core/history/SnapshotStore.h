#pragma once

#include "core/history/ChangeRecord.h"
#include "core/history/SnapshotPack.h"

#include <optional>
#include <vector>

// What the instrument held before Tessary changed it, so that every device write can be taken
// back. One folder per instrument under the user's data folder, one sub-folder per change holding the
// replaced presets as NNN_Name.syx and a small record (change.xml): the model, which slots, what was there or
// that the slot was empty, and what the change wrote (a fingerprint of the preset, or that it left the slot
// empty), so that an Undo can tell whether the instrument still holds exactly that.
//
// The presets a batch of slots held are made durable together in one pack file (kept-N.pack),
// which the record points to, before any of those slots is written; each NNN_Name.syx is then a
// copy written without its own sync, read only while it still holds the very preset the record
// names. One sync for a batch instead of one per preset keeps the disk from holding up a transfer.
//
// Changes are ordered by a sequence number, never by the clock: a daylight-saving change or a
// clock set back must not make a newer change look older.
//
// An instrument is known by its port identifier and its model. The identifier alone is no identity
// (ALSA hands it out again after a replug), so each model on a port has a folder of its own
// ("<port>@<manufacturer><model>", ids in hex), and retention counts each one apart: another model
// that later gets the same identifier neither mixes its changes in nor pushes these out. Folders
// of the older layout, one per port with every model's changes in it, are still read, pruned
// and numbered on from; new changes go to the model's own folder.
//
// A change folder is written by one transfer job at a time; readers on the message thread see
// either the record before or after a slot was added (the record is replaced safely).
class SnapshotStore
{
public:
    static constexpr int maxChanges = 50;
    static constexpr int emptySlotsPerRecordWrite = SnapshotPack::emptySlotsPerRecordWrite;

    // The record's contents (ChangeRecord.h): what a change leaves in a slot, a kept slot, a change.
    using Written = ChangeRecord::Written;
    using Slot = ChangeRecord::Slot;
    using Change = ChangeRecord::Change;

    // $XDG_DATA_HOME/Tessary/snapshots, falling back to ~/.local/share/Tessary/snapshots.
    static juce::File defaultRoot();

    SnapshotStore (juce::File root, juce::String stableId);
    // The store that holds this change folder.
    static SnapshotStore holding (const Change& change);

    // Where this model's new changes go on this port.
    juce::File folderFor (const DeviceInfo& model) const;
    // Every folder of this port that exists: the older layout's and each model's.
    juce::Array<juce::File> folders() const;

    // Starts a new, empty change of this model (its record is written when the first slot is kept).
    std::optional<Change> beginChange (const juce::String& operation, const DeviceInfo& model) const;

    // What a slot held before a change, to keep (SnapshotPack.h).
    using SlotToKeep = SnapshotPack::SlotToKeep;

    // Keeps several slots before they are changed, at the cost of one: the presets' files are
    // written, synced together and put in place, then the record is updated once. Notes of empty
    // slots wait for the next record update as keepEmptySlot's do. Gives the slots kept; the
    // others must not be changed.
    juce::Array<int> keepSlots (Change& change, const std::vector<SlotToKeep>& slots) const;
    // Keeps a filled slot's preset before it is replaced or removed. False when the preset could
    // not be saved (then the slot must not be changed).
    bool keepPreset (Change& change, int slot, const juce::String& name,
                     const std::vector<std::vector<unsigned char>>& messages, const Written& written) const;
    // Notes that an empty slot is about to be filled.
    bool keepEmptySlot (Change& change, int slot, const Written& written) const;
    // Forgets a kept slot again when nothing at all was sent to the instrument for it.
    bool forgetSlot (Change& change, int slot) const;
    // The same for several slots, with one record update.
    bool forgetSlots (Change& change, const juce::Array<int>& slots) const;
    // Drops a slot whose kept content is back on the instrument and counts it as undone; a change
    // left without slots keeps only its record, so that the history can show it was undone.
    bool dropRestoredSlot (Change& change, int slot) const;
    // The same for several slots, with one record update.
    bool dropRestoredSlots (Change& change, const juce::Array<int>& slots) const;
    // Marks slots an Undo had to skip, so that the next Undo moves on to older changes; their kept
    // presets stay.
    bool setAside (Change& change, const juce::Array<int>& slots) const;
    // Marks slots an Undo sent back without verification: they count as undone, and their kept
    // presets stay.
    bool markRestoredUnverified (Change& change, const juce::Array<int>& slots) const;
    // Writes the record if notes of empty slots are still waiting; call when the change ends.
    bool saveRecord (Change& change) const;

    // Completed changes of every model on this port, newest first (changes without any slot,
    // undone ones too, are left out).
    std::vector<Change> listChanges() const;
    std::optional<Change> latestChange() const;
    // The newest change of this model with slots an Undo may still work on; an Undo's own writes
    // are passed over, so that Undo after Undo steps back through the changes.
    std::optional<Change> latestUndoableChange (const DeviceInfo& model) const;
    // The Undo that Redo takes back: the newest Undo of this model with slots still to take back,
    // as long as no change other than an Undo or a Redo was made since.
    std::optional<Change> latestRedoableChange (const DeviceInfo& model) const;

    // The saved preset of a kept slot (empty when it cannot be read). A copy that a crash cut
    // short is passed over for the pack that holds the preset.
    std::vector<unsigned char> readPreset (const Change& change, const Slot& slot) const;
    // The file of a kept slot, written again from its pack first when a crash cut it short;
    // a file that does not exist when the preset cannot be read at all.
    juce::File keptPresetFile (const Change& change, const Slot& slot) const;

    bool removeChange (const Change& change) const;
    // Removes the oldest changes of each model beyond its newest `keep` (0: none); removes change
    // folders left without any slot. Only changes that still keep slots count; a record left by a change
    // undone in full stays while a change older than it is kept. A change a job reads (ReadingChange) is
    // never removed.
    void prune (int keep) const;
    // The same with the number of changes the user chose to keep for every instrument.
    void prune() const { prune (retentionIn (root)); }

    // How many changes each instrument keeps (0: all of them). Kept inside the snapshot folder so
    // that the window and the command line prune alike; maxChanges until the user chooses.
    static int retentionIn (const juce::File& root);
    static bool setRetention (const juce::File& root, int keep);

    // While one of these exists, pruning leaves its change alone: a running or resumable job reads
    // the presets kept there (an Undo, or a kept preset sent back to its slot).
    class ReadingChange
    {
    public:
        explicit ReadingChange (const juce::File& changeFolder);
        ~ReadingChange();
        ReadingChange (const ReadingChange&) = delete;
        ReadingChange& operator= (const ReadingChange&) = delete;

        static bool isRead (const juce::File& changeFolder);

    private:
        juce::String path;
    };

    // A change folder whose record exists but cannot be read (damaged or cut short on disk).
    static bool hasDamagedRecord (const juce::File& folder);

    static std::optional<Change> readChange (const juce::File& folder);
    // Newest first.
    static bool isNewer (const Change& a, const Change& b);

private:
    bool writeRecord (const Change& change) const;
    int64_t nextSequence() const;

    juce::File root;
    juce::String port; // the port's part of the folder names: never holds '@'
};
