#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// What the instrument held before Tessary changed it, so that every device write can be taken
// back. One folder per instrument (its stable id) under the user's data folder, one sub-folder per
// change holding the replaced presets as NNN_Name.syx and a small record (change.xml): which
// slots, what was there or that the slot was empty, what was written, when.
//
// A change folder is written by one transfer job at a time; readers on the message thread see
// either the record before or after a slot was added (the record is replaced safely).
class SnapshotStore
{
public:
    static constexpr int maxChanges = 50;
    static constexpr int emptySlotsPerRecordWrite = 16;

    struct Slot
    {
        int slot = 0;
        bool wasEmpty = true;
        juce::String previousName; // empty when the slot was empty
        juce::String previousFile; // file name inside the change folder; empty when the slot was empty
        juce::String writtenName;  // what the change left in the slot; empty when it emptied the slot
    };

    struct Change
    {
        juce::File folder;
        juce::String operation; // "Upload", "Delete", "Rename"
        juce::Time when;
        std::vector<Slot> slots;

        // Not part of the record: whether the record on disk is behind `slots`.
        bool recordUnsaved = false;
        int unsavedEmptySlots = 0;
    };

    // $XDG_DATA_HOME/Tessary/snapshots, falling back to ~/.local/share/Tessary/snapshots.
    static juce::File defaultRoot();

    SnapshotStore (juce::File root, juce::String stableId);

    const juce::File& getDeviceFolder() const { return deviceFolder; }

    // Starts a new, empty change (its record is written when the first slot is kept).
    std::optional<Change> beginChange (const juce::String& operation) const;

    // Keeps a filled slot's preset before it is replaced or removed. False when the preset could
    // not be saved (then the slot must not be changed).
    bool keepPreset (Change& change, int slot, const juce::String& name,
                     const std::vector<std::vector<unsigned char>>& messages,
                     const juce::String& writtenName) const;
    // Notes that an empty slot is about to be filled.
    bool keepEmptySlot (Change& change, int slot, const juce::String& writtenName) const;
    // Forgets a kept slot again when the instrument was not changed after all.
    bool forgetSlot (Change& change, int slot) const;
    // Writes the record if notes of empty slots are still waiting; call when the change ends.
    bool saveRecord (Change& change) const;

    // Completed changes, newest first (changes without any slot are left out).
    std::vector<Change> listChanges() const;
    std::optional<Change> latestChange() const;

    // The saved preset of a kept slot (empty when it cannot be read).
    std::vector<unsigned char> readPreset (const Change& change, const Slot& slot) const;

    bool removeChange (const Change& change) const;
    // Removes the oldest changes beyond the newest `keep`; removes change folders left without
    // any slot.
    void prune (int keep = maxChanges) const;

    static std::optional<Change> readChange (const juce::File& folder);

private:
    bool writeRecord (const Change& change) const;

    juce::File deviceFolder;
};
