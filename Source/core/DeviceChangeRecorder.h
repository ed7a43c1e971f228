#pragma once

#include "SnapshotStore.h"
#include "TransferJob.h"

#include <optional>

// Where a job keeps what it replaces on the instrument: the snapshot folder and the instrument.
struct SnapshotTarget
{
    juce::File root;
    juce::String stableId;
};

// Used by a job that changes slots on the instrument (upload, delete, rename): before a slot is
// changed, what it holds is saved into the snapshot store, so that the change can be undone. A slot
// whose preset cannot be saved is left alone. Transfer thread only.
class DeviceChangeRecorder
{
public:
    using Dump = std::vector<std::vector<unsigned char>>;

    // Without a target nothing is kept and every slot may be changed.
    DeviceChangeRecorder (JobContext& context, const std::optional<SnapshotTarget>& target,
                          juce::String operation);

    // Keeps the slot's current content (asking the instrument for its preset when the slot is
    // filled). False when it could not be kept: then the slot must not be changed.
    bool keepBefore (int slot, const juce::String& writtenName);
    // The same with the slot's preset already at hand.
    bool keepDump (int slot, const Dump& dump, const juce::String& writtenName);
    // The slot was not changed after all.
    void unchanged (int slot);
    // Trims the store once the job is done.
    void finish();

    int getNotKept() const { return notKept; }

private:
    bool ensureChange();
    juce::String nameInSlotList (int slot) const;

    JobContext& context;
    std::optional<SnapshotStore> store;
    juce::String operation;
    std::optional<SnapshotStore::Change> change;
    juce::Array<DeviceSlot> slotList;
    int notKept = 0;
};

// The end of a status line that tells how many slots were left alone because their presets
// could not be kept first; empty when none.
juce::String notKeptNote (int notKept);

// The instrument's place in the user's snapshot store.
inline SnapshotTarget snapshotTargetFor (const juce::String& stableId)
{
    return {SnapshotStore::defaultRoot(), stableId};
}
