#pragma once

#include "core/models/DeviceRecords.h"

#include <optional>
#include <vector>

// The record of a change (change.xml in its folder): the model, the slots with what each held and
// what the change wrote there, and where the kept presets are. Read only when it is a record the
// program could have written; a file name it holds never leads out of the change folder.
namespace ChangeRecord
{
inline constexpr const char* fileName = "change.xml";

// What a change leaves in a slot: a preset (its fingerprint, PresetContent::fingerprint) or
// nothing.
struct Written
{
    juce::String name;        // empty when the slot is left empty
    juce::String fingerprint; // empty when the slot is left empty

    static Written preset (const juce::String& name, const juce::String& fingerprint)
    {
        return {name, fingerprint};
    }
    static Written emptySlot() { return {}; }
    bool leavesEmpty() const { return fingerprint.isEmpty(); }
};

struct Slot
{
    int slot = 0;
    bool wasEmpty = true;
    juce::String previousName;        // empty when the slot was empty
    juce::String previousFile;        // file name inside the change folder; empty when it was empty
    juce::String previousFingerprint; // of the kept preset; empty when the slot was empty
    juce::String writtenName;         // what the change left in the slot; empty when it emptied it
    juce::String writtenFingerprint;  // empty when the change emptied the slot
    bool writtenKnown = true;         // false in records that did not note what was written
    bool setAside = false;            // an Undo found the slot changed since: not offered again
    // An Undo sent the kept preset back without verification: an acknowledgement carries no
    // identity, so the kept preset stays (not offered to Undo again) until the user deletes
    // the change.
    bool restoredUnverified = false;
    // Where the kept preset is held durably when previousFile is only a copy: a pack file of
    // the change folder with the presets of one batch, at this offset and length. Empty in
    // records that sync every kept file of its own.
    juce::String packFile;
    int64_t packOffset = 0;
    int packLength = 0;
};

struct Change
{
    juce::File folder;
    juce::String operation; // "Upload", "Restore", "Delete", "Rename", "Undo", "Redo"
    // For an Undo or a Redo: the operation whose writes it takes back or makes again
    // ("Upload"), so that its own undo or redo can say what it does.
    juce::String ofOperation;
    juce::Time when;      // for people; the order is `sequence`
    int64_t sequence = 0; // 0 in records made before changes were numbered
    int modelId = -1;     // -1 when the record does not say
    int manufacturerId = -1;
    std::vector<Slot> slots;
    int undoneSlots = 0; // slots an Undo put back (they are no longer among `slots`)

    // Not part of the record: whether the record on disk is behind `slots`.
    bool recordUnsaved = false;
    int unsavedEmptySlots = 0;

    bool isOfModel (const DeviceInfo& model) const
    {
        return modelId == model.modelId && manufacturerId == model.manufacturerId;
    }
    // Slots an Undo may still work on.
    std::vector<Slot> slotsToUndo() const;
    // An Undo's own writes: they are not stepped back by the next Undo but taken back by Redo.
    bool isUndo() const { return operation == "Undo"; }
    // The operation the change stands for to the user: an Undo or Redo of an upload is about
    // the upload.
    juce::String userOperation() const
    {
        return (operation == "Undo" || operation == "Redo") && ofOperation.isNotEmpty() ? ofOperation
                                                                                        : operation;
    }
};

// The record's text for a change.
juce::String text (const Change& change);

// The change a folder's record describes; nothing when the record is missing, damaged or names a
// file outside the folder.
std::optional<Change> read (const juce::File& folder);

// What pruning needs of a change: its order, its model and whether it holds anything, read from the record's
// outer element and text without building the whole record (a change of 360 slots is large, and a
// job prunes at every end). Nothing when the record is missing or does not end whole.
std::optional<Change> readOutline (const juce::File& folder);
} // namespace ChangeRecord
