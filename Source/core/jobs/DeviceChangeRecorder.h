#pragma once

#include "core/history/SnapshotStore.h"
#include "core/jobs/SlotWriter.h"
#include "core/jobs/TransferJob.h"

#include <chrono>
#include <future>
#include <optional>

// Where a job keeps what it replaces on the instrument: the snapshot folder and the instrument.
struct SnapshotTarget
{
    juce::File root;
    juce::String stableId;
};

// Used by every job that changes slots on the instrument (upload, delete, rename, undo): before a
// slot is changed, what it holds is saved into the snapshot store together with what will be
// written there, so that the change can be undone. A slot whose preset cannot be saved is left
// alone. A kept preset is given up only when nothing at all was sent to its slot: a write cut short
// may have changed it. Called from the transfer thread only.
//
// The disk is in series with the instrument, so a job keeps slots a batch at a time: it gathers
// what several slots hold, keeps them together (their files synced at once, one record update),
// and only then writes those slots. The keeping may run in the background while the job gathers
// the next batch and writes the last one.
class DeviceChangeRecorder
{
public:
    using Dump = std::vector<std::vector<unsigned char>>;
    using Written = SnapshotStore::Written;

    // Slots a job gathers before keeping them: each batch costs a round of disk syncs. A batch
    // ends early once gathering has taken batchTime, so that on a slow line the first slots are
    // written soon.
    static constexpr int slotsPerBatch = 128;
    static constexpr auto batchTime = std::chrono::milliseconds (250);

    // Whether a batch begun at `start` with `count` slots gathered is full.
    static bool batchFull (std::chrono::steady_clock::time_point start, size_t count)
    {
        return count >= static_cast<size_t> (slotsPerBatch) ||
               (count > 0 && std::chrono::steady_clock::now() - start >= batchTime);
    }

    // Without a target nothing is kept and every slot may be changed.
    DeviceChangeRecorder (JobContext& context, const std::optional<SnapshotTarget>& target,
                          juce::String operation);

    // Reads the slot's current content for the next keepGathered(): asks the instrument for its
    // preset (checked against the name the slot list holds) when the slot is filled. False when it
    // could not be read: then the slot must not be changed.
    bool gather (int slot, const Written& written);
    // The same with the slot's content already at hand (an empty dump: the slot is empty).
    bool gatherDump (int slot, const Dump& dump, const Written& written);
    bool isGathered (int slot) const;
    // Keeps everything gathered, durably, before any of it is changed. Gives the slots that may
    // now be changed (all of them without a target).
    juce::Array<int> keepGathered();
    // The same on a thread of its own: the job may gather the next batch meanwhile (and write
    // slots kept before), but nothing of this batch until waitForKept() has given its slots.
    void keepInBackground();
    juce::Array<int> waitForKept();

    // gather and keepGathered for one slot. False when it could not be kept.
    bool keepBefore (int slot, const Written& written);
    bool keepDump (int slot, const Dump& dump, const Written& written);

    // The write did not succeed; the kept content stays unless nothing was sent at all.
    void writeFailed (int slot, const SlotWrite& write);
    // A kept slot the job did not get to: nothing was sent to it, so its kept content goes.
    void notWritten (int slot);
    // Saves the record and trims the store once the job is done.
    void finish();

    int getNotKept() const { return notKept; }

    // For an Undo or a Redo: the operation it concerns, noted in its record. Set before any slot
    // is kept.
    void setOfOperation (const juce::String& operationConcerned) { ofOperation = operationConcerned; }

private:
    bool ensureChange();
    bool kept (bool ok);
    juce::String nameInSlotList (int slot) const;
    juce::Array<int> keep (const std::vector<SnapshotStore::SlotToKeep>& toKeep,
                           const juce::Array<int>& forget);

    JobContext& context;
    std::optional<SnapshotStore> store;
    juce::String operation;
    juce::String ofOperation;
    std::optional<SnapshotStore::Change> change;
    bool changeBegun = false;
    juce::Array<DeviceSlot> slotList;
    std::vector<SnapshotStore::SlotToKeep> gathered;
    juce::Array<int> toForget;
    int notKept = 0;
    // The batch being kept in the background; while it runs, only that thread touches `change`.
    std::future<juce::Array<int>> keeping;
    std::vector<int> keepingSlots;
};

// The end of a status line that tells how many slots were left alone because their presets
// could not be kept first; empty when none.
juce::String notKeptNote (int notKept);

// The instrument's place in the user's snapshot store.
inline SnapshotTarget snapshotTargetFor (const juce::String& stableId)
{
    return {SnapshotStore::defaultRoot(), stableId};
}

// What writing this preset leaves in a slot.
SnapshotStore::Written writtenPreset (const DeviceInfo& model,
                                      const std::vector<std::vector<unsigned char>>& dump,
                                      const juce::String& listedName);
