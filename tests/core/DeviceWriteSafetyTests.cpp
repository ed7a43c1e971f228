// The safety net of device writes under faults: what a write replaces is kept whenever anything
// reached the slot, a stray dump is never taken for the slot's own, and an Undo writes only slots
// that still hold what the change wrote, gives up each slot once it is back, and keeps what it
// overwrites itself. Faults are injected with the simulator's switches.
#include "DeviceOpsTestSupport.h"
#include "core/DeleteJob.h"
#include "core/DelvaDevice.h"
#include "core/MidiSysex.h"
#include "core/PresetContent.h"
#include "core/RenameJob.h"
#include "core/UndoJob.h"
#include "core/UploadJob.h"

using namespace DeviceOps;

namespace
{
using Dump = std::vector<std::vector<unsigned char>>;

juce::Array<int> slotList (std::initializer_list<int> slots)
{
    return juce::Array<int> (slots);
}

std::vector<unsigned char> bytesOf (const Dump& dump)
{
    return DumpFixtures::concat (dump);
}

class DeviceWriteSafetyTest : public DeviceOpsTest
{
protected:
    DeviceWriteSafetyTest()
    {
        instrument->setPreset (11, "Neighbour", 2, 2);
        instrument->setPreset (12, "Old Name Of Twelve", 6, 3);
        instrument->setPreset (5, "Five", 1, 2);
        instrument->setPreset (7, "Seven", 3, 3);
        loadNames();
        // A lost acknowledgement costs this much instead of seconds.
        device->setAnswerWaitMs (300);
    }

    void loadNames()
    {
        device->requestNames (1, model().numSlots);
        EXPECT_TRUE (waitFor ([this] { return device->isNameListLoaded(); }));
    }

    SnapshotTarget target() const { return {snapshots.get(), device->getInfo().stableId}; }
    SnapshotStore store() const { return {snapshots.get(), device->getInfo().stableId}; }

    LibraryPreset presetFile (const juce::String& name, const Dump& dump)
    {
        const auto file = library / (name + ".syx");
        EXPECT_TRUE (DumpFixtures::writeBytes (file, bytesOf (dump)));
        return MidiSysex::makeLibraryPreset (model(), file);
    }

    UploadOutcome upload (juce::Array<LibraryPreset> presets, juce::Array<int> slots)
    {
        const UploadRequest request{std::move (presets), std::move (slots), device->getInfo().stableId,
                                    model(), target()};
        return runJob<UploadOutcome> ([request] (JobContext& context)
                                      { return runUploadJob (context, request); });
    }

    UndoRequest undoRequestFor (const SnapshotStore::Change& change) const
    {
        return {change, change.slotsToUndo(), model(), device->getInfo().stableId, target()};
    }

    UndoOutcome undo (const UndoRequest& request)
    {
        return runJob<UndoOutcome> ([request] (JobContext& context)
                                    { return runUndoJob (context, request); });
    }

    void replug()
    {
        instrument->setFaults ({});
        if (!instrument->isPluggedIn())
            ports.plug (instrument);
        ASSERT_TRUE (device->ensurePortsOpen());
    }

    // The kept preset of a slot in the newest change, as the store holds it.
    std::vector<unsigned char> keptIn (const SnapshotStore::Change& change, int slot) const
    {
        for (const auto& kept : change.slots)
            if (kept.slot == slot)
                return store().readPreset (change, kept);
        return {};
    }

    TempFolder snapshots;
    TempFolder library;
};

//==============================================================================
// A write that was cut short may have changed the slot: its snapshot must stay.
TEST_F (DeviceWriteSafetyTest, WhatAWriteReplacesIsKeptWhenTheWriteIsCutShort)
{
    enum class Operation
    {
        upload,
        remove,
        rename
    };
    enum class Cut
    {
        stop,
        unplug,
        acknowledgementLost
    };
    struct Case
    {
        const char* name;
        Operation operation;
        Cut cut;
    };
    const Case cases[] = {
        {"upload, stopped", Operation::upload, Cut::stop},
        {"upload, unplugged", Operation::upload, Cut::unplug},
        {"upload, acknowledgement lost", Operation::upload, Cut::acknowledgementLost},
        {"delete, stopped", Operation::remove, Cut::stop},
        {"delete, unplugged", Operation::remove, Cut::unplug},
        {"delete, acknowledgement lost", Operation::remove, Cut::acknowledgementLost},
        {"rename, stopped", Operation::rename, Cut::stop},
        {"rename, unplugged", Operation::rename, Cut::unplug},
        {"rename, acknowledgement lost", Operation::rename, Cut::acknowledgementLost},
    };

    const auto original = *instrument->getPreset (12);
    const auto file = presetFile ("New", DumpFixtures::makeDump (model(), "New", 4, 3));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        replug();
        instrument->setPresetParts (12, original);
        loadNames();
        for (const auto& change : store().listChanges())
            store().removeChange (change);

        const auto writeCommand = c.operation == Operation::remove ? 0x14 : 0x13;
        setFaults (
            [&] (auto& f)
            {
                if (c.cut == Cut::acknowledgementLost)
                    f.dropAcks = true;
                else
                    f.silentCommands = {writeCommand};
            });
        instrument->resetCounters();

        const auto snapshotTarget = target();
        auto running = startJob<bool> (
            [&c, file, snapshotTarget] (JobContext& context)
            {
                switch (c.operation)
                {
                    case Operation::upload:
                        return !runUploadJob (context,
                                              {{file}, {12}, "id", context.device.getInfo(), snapshotTarget})
                                    .uploadedSlots.isEmpty();
                    case Operation::remove:
                        return !runDeleteJob (context, DeleteRequest{{12}, snapshotTarget})
                                    .deletedSlots.isEmpty();
                    case Operation::rename:
                        return runRenameJob (context,
                                             {12, "Renamed", "Old Name Of Twelve", "id", snapshotTarget})
                            .nameWritten;
                }
                return false;
            });
        if (c.cut != Cut::acknowledgementLost)
        {
            ASSERT_TRUE (waitFor ([&] { return instrument->countReceived (writeCommand) >= 1; }));
            if (c.cut == Cut::unplug)
                unplugAndClose();
            else
                device->signalStop();
        }
        EXPECT_FALSE (finish (*running)) << "nothing counts as written";

        const auto latest = store().latestChange();
        ASSERT_TRUE (latest.has_value()) << "the kept preset is still there";
        EXPECT_EQ (keptIn (*latest, 12), bytesOf (original));
    }
}

// A late dump of another slot arrives while slot 12 is asked for: it must not be kept as slot 12's
// preset, nor renamed and stored into slot 12.
TEST_F (DeviceWriteSafetyTest, AStrayDumpOfAnotherSlotIsNeverTakenForTheSlots)
{
    const auto original = *instrument->getPreset (12);
    const auto neighbour = *instrument->getPreset (11);
    const auto file = presetFile ("New", DumpFixtures::makeDump (model(), "New", 4, 2));

    for (const auto renaming : {false, true})
    {
        SCOPED_TRACE (renaming ? "rename" : "upload");
        instrument->setPresetParts (12, original);
        loadNames();
        for (const auto& change : store().listChanges())
            store().removeChange (change);
        // The first request for slot 12 is answered by a late dump of slot 11 instead.
        setFaults ([] (auto& f) { f.withheldDumps = {12}; });
        instrument->resetCounters();

        const auto snapshotTarget = target();
        auto running = startJob<bool> (
            [renaming, file, snapshotTarget] (JobContext& context)
            {
                if (renaming)
                    return runRenameJob (context, {12, "Renamed", "Old Name Of Twelve", "id", snapshotTarget})
                        .nameWritten;
                return !runUploadJob (context, {{file}, {12}, "id", context.device.getInfo(), snapshotTarget})
                            .uploadedSlots.isEmpty();
            });
        ASSERT_TRUE (waitFor ([this] { return instrument->countReceived (0x12) == 1; }));
        for (const auto& part : neighbour)
            instrument->sendRaw (part);
        instrument->setFaults ({});
        EXPECT_TRUE (finish (*running));

        const auto latest = store().latestChange();
        ASSERT_TRUE (latest.has_value());
        EXPECT_EQ (keptIn (*latest, 12), bytesOf (original)) << "slot 12's own preset was kept";
        if (renaming)
        {
            auto expected = original;
            MidiSysex::overwriteDumpName (model(), expected.front(), "Renamed");
            EXPECT_TRUE (PresetContent::sameContent (*instrument->getPreset (12), expected))
                << "slot 12's sound under the new name";
        }
        EXPECT_EQ (*instrument->getPreset (11), neighbour);
    }
}

//==============================================================================
class UndoSafetyTest : public DeviceWriteSafetyTest
{
protected:
    // Uploads three presets onto 5 (filled), 6 (empty) and 7 (filled) and returns that change.
    SnapshotStore::Change uploadOntoFiveSixSeven()
    {
        before = {
            {5, instrument->getPreset (5)}, {6, instrument->getPreset (6)}, {7, instrument->getPreset (7)}};
        juce::Array<LibraryPreset> presets;
        for (int i = 0; i < 3; ++i)
        {
            uploaded.push_back (DumpFixtures::makeDump (model(), "Up " + std::to_string (i), i, 2 + i));
            presets.add (presetFile ("Up " + juce::String (i), uploaded.back()));
        }
        const auto outcome = upload (presets, slotList ({5, 6, 7}));
        EXPECT_EQ (outcome.uploadedSlots, slotList ({5, 6, 7}));
        loadNames();
        auto change = store().latestUndoableChange (model());
        EXPECT_TRUE (change.has_value());
        return change.value_or (SnapshotStore::Change{});
    }

    std::map<int, std::optional<SysexParts>> before;
    std::vector<Dump> uploaded;
};

// A refused slot, an unplug, then a resume: the resume restores what was left, and the refused
// slot's kept preset stays in the store.
TEST_F (UndoSafetyTest, AResumedUndoKeepsEverySlotItDidNotRestore)
{
    const auto change = uploadOntoFiveSixSeven();
    setFaults ([] (auto& f) { f.refusedSlots = {5}; });
    sink.onProgress = [this] (int done, int)
    {
        if (done == 1) // slot 5 refused: slot 6's delete gets no answer
            setFaults ([] (auto& f) { f.silentCommands = {0x14}; });
    };
    instrument->resetCounters();
    auto running = startJob<UndoOutcome> ([request = undoRequestFor (change)] (JobContext& context)
                                          { return runUndoJob (context, request); });
    ASSERT_TRUE (waitFor ([this] { return instrument->countReceived (0x14) >= 1; }));
    unplugAndClose();
    const auto first = finish (*running);
    sink.onProgress = nullptr;

    EXPECT_TRUE (first.disconnected && first.resumable);
    EXPECT_EQ (first.failed, 1);
    ASSERT_EQ (first.remaining.size(), 2u);

    replug();
    setFaults ([] (auto& f) { f.refusedSlots = {5}; });
    auto resume = undoRequestFor (change);
    resume.slots = first.remaining;
    const auto second = undo (resume);

    EXPECT_EQ (second.clearedSlots, slotList ({6}));
    EXPECT_EQ (second.restoredSlots, slotList ({7}));
    EXPECT_EQ (second.total, 2) << "the resume does exactly the slots that were left";
    EXPECT_FALSE (instrument->getPreset (6).has_value());
    EXPECT_EQ (instrument->getPreset (7), before[7]);

    const auto left = SnapshotStore::readChange (change.folder);
    ASSERT_TRUE (left.has_value()) << "the change stays while a slot of it is not back";
    ASSERT_EQ (left->slots.size(), 1u);
    EXPECT_EQ (left->slots[0].slot, 5);
    EXPECT_EQ (keptIn (*left, 5), bytesOf (*before[5]));
}

// The instrument changed since the upload: edited slots are skipped and named; the rest is undone.
// On another model nothing at all is written.
TEST_F (UndoSafetyTest, UndoWritesOnlySlotsThatStillHoldWhatTheChangeWrote)
{
    const auto change = uploadOntoFiveSixSeven();
    instrument->setPreset (6, "Edited Six", 2, 2);
    const auto editedSeven = DumpFixtures::makeDump (model(), "Up 2", 2, 2); // same name, other sound
    instrument->setPresetParts (7, editedSeven);

    const auto outcome = undo (undoRequestFor (change));

    EXPECT_EQ (outcome.restoredSlots, slotList ({5}));
    EXPECT_EQ (outcome.skippedSlots, slotList ({6, 7}));
    EXPECT_EQ (instrument->getPreset (5), before[5]);
    EXPECT_EQ (instrument->getSlotName (6), "Edited Six");
    EXPECT_EQ (*instrument->getPreset (7), editedSeven);
    EXPECT_EQ (undoStatusText (outcome, "Halvorn"),
               "Restored 1 of 3 slots on Halvorn - 2 slots skipped (changed on the instrument since): 6, 7");

    const auto left = SnapshotStore::readChange (change.folder);
    ASSERT_TRUE (left.has_value());
    EXPECT_EQ (left->slots.size(), 2u) << "the skipped slots keep their presets";
    EXPECT_TRUE (left->slotsToUndo().empty()) << "and are not offered again";
    EXPECT_EQ (keptIn (*left, 7), bytesOf (*before[7]));
}

TEST_F (UndoSafetyTest, AChangeOfAnotherModelWritesNothing)
{
    const auto change = uploadOntoFiveSixSeven();
    auto request = undoRequestFor (change);
    request.model = DelvaData::getDeviceInfo();
    instrument->resetCounters();

    const auto outcome = undo (request);

    EXPECT_EQ (outcome.skippedSlots, slotList ({5, 6, 7}));
    EXPECT_EQ (instrument->countReceived (0x13) + instrument->countReceived (0x14), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (
            PresetContent::sameContent (*instrument->getPreset (5 + i), uploaded[static_cast<size_t> (i)]));
}

// An Undo keeps what it overwrites, so undoing the Undo puts the upload back.
TEST_F (UndoSafetyTest, AnUndoCanItselfBeUndone)
{
    const auto change = uploadOntoFiveSixSeven();
    const auto first = undo (undoRequestFor (change));
    ASSERT_EQ (first.restored(), 3);
    const auto undone = SnapshotStore::readChange (change.folder);
    ASSERT_TRUE (undone.has_value()) << "every slot back: only the record stays, to show it was undone";
    EXPECT_TRUE (undone->slots.empty());
    EXPECT_EQ (undone->undoneSlots, 3);
    EXPECT_TRUE (change.folder.findChildFiles (juce::File::findFiles, false, "*.syx").isEmpty());

    loadNames();
    const auto undoChange = store().latestUndoableChange (model());
    ASSERT_TRUE (undoChange.has_value());
    EXPECT_EQ (undoChange->operation, "Undo");
    EXPECT_EQ (undoChange->slots.size(), 3u);

    const auto second = undo (undoRequestFor (*undoChange));
    EXPECT_EQ (second.restored(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (
            PresetContent::sameContent (*instrument->getPreset (5 + i), uploaded[static_cast<size_t> (i)]))
            << 5 + i;
}
} // namespace
