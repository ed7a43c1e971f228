// The safety net of device writes under faults: what a write replaces is kept whenever anything
// reached the slot, a stray dump is never taken for the slot's own, and an Undo writes only slots
// that still hold what the change wrote, gives up each slot once it is back, and keeps what it
// overwrites itself. Faults are injected with the simulator's switches.
#include "DeviceOpsTestSupport.h"
#include "DownloadTestSupport.h"
#include "FileSizeLimit.h"
#include "core/jobs/DeleteJob.h"
#include "core/jobs/RenameJob.h"
#include "core/jobs/UndoJob.h"
#include "core/jobs/UploadJob.h"
#include "core/library/PresetContent.h"
#include "core/models/DelvaModel.h"
#include "core/protocol/MidiSysex.h"

#include <map>

using namespace DeviceOps;

namespace
{
using Dump = std::vector<std::vector<unsigned char>>;

// Wraps a brace list of slot numbers in a juce::Array, the type the jobs take and report, so
// expected slot lists compare with outcomes by ==.
juce::Array<int> slotList (std::initializer_list<int> slots)
{
    return juce::Array<int> (slots);
}

// Joins a dump's parts into one byte vector, the form keptIn returns, so a kept preset compares
// directly with the parts it was made from.
std::vector<unsigned char> bytesOf (const Dump& dump)
{
    return DumpFixtures::concat (dump);
}

// Fixture for write tests: slots 11, 12, 5 and 7 of the simulated instrument hold presets, the
// device has read its name list, and two temporary folders hold the snapshot store and the library
// files the uploads read.
class DeviceWriteSafetyTest : public DeviceOpsTest
{
protected:
    // The presets are set before loadNames, so the slot list the device reads here already shows
    // them; slots set later are not in that list until loadNames runs again.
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

    // Asks for the names of every slot, 1 to numSlots, and waits until the device reports the list
    // loaded; tests call it again after changing the instrument so a later job starts from a list
    // that matches. A timeout is recorded by EXPECT_TRUE but the test goes on.
    void loadNames()
    {
        device->requestNames (1, model().numSlots);
        EXPECT_TRUE (waitFor ([this] { return device->isNameListLoaded(); }));
    }

    // target() is what a job is given to keep presets in, store() is what the test reads them back
    // with; both use the same folder and the device's stableId, so the test sees exactly the
    // changes the job wrote.
    SnapshotTarget target() const { return {snapshots.get(), device->getInfo().stableId}; }
    SnapshotStore store() const { return {snapshots.get(), device->getInfo().stableId}; }

    // Writes the dump's bytes as "<name>.syx" in the library folder and builds the library preset
    // from that file; a failed write is recorded but the preset is still returned.
    LibraryPreset presetFile (const juce::String& name, const Dump& dump)
    {
        const auto file = library / (name + ".syx");
        EXPECT_TRUE (DumpFixtures::writeBytes (file, bytesOf (dump)));
        return MidiSysex::makeLibraryPreset (model(), file);
    }

    // Runs an upload job to its end and returns the outcome; the request is captured by value so
    // the job owns its own copy.
    UploadOutcome upload (juce::Array<LibraryPreset> presets, juce::Array<int> slots)
    {
        const UploadRequest request{std::move (presets), std::move (slots), device->getInfo().stableId,
                                    model(), target()};
        return runJob<UploadOutcome> ([request] (JobContext& context)
                                      { return runUploadJob (context, request); });
    }

    // Offers exactly the slots the change still lists as undoable; a resumed Undo replaces .slots
    // with the slots the first run left.
    UndoRequest undoRequestFor (const SnapshotStore::Change& change) const
    {
        return {change, change.slotsToUndo(), model(), device->getInfo().stableId, target()};
    }

    // Runs an Undo (or, with operation set to "Redo", a Redo) job to its end and returns the
    // outcome.
    UndoOutcome undo (const UndoRequest& request)
    {
        return runJob<UndoOutcome> ([request] (JobContext& context)
                                    { return runUndoJob (context, request); });
    }

    // Faults are cleared first so plugging in and opening the ports are not hit by the previous
    // case's faults; plugging happens only when a case unplugged. An ASSERT here only leaves this
    // helper, so callers still run after a failure.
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
        // Looks up the kept entry of the slot and reads its preset through the store; a slot with
        // no entry yields an empty vector, so a comparison with real bytes fails instead of
        // crashing.
        for (const auto& kept : change.slots)
            if (kept.slot == slot)
                return store().readPreset (change, kept);
        return {};
    }

    // Per-test temporary folders: snapshots holds the snapshot store, library the .syx files
    // uploads are made from.
    TempFolder snapshots;
    TempFolder library;
};

//==============================================================================
// A write that was cut short may have changed the slot: its snapshot must stay.
TEST_F (DeviceWriteSafetyTest, WhatAWriteReplacesIsKeptWhenTheWriteIsCutShort)
{
    // Each of the three writing operations is cut short each of the three ways, nine cases in all.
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
    // One case: its trace name, the operation run and how it is cut short.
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

    // Slot 12 as the constructor set it; every case puts it back first, since an earlier case may
    // have changed it.
    const auto original = *instrument->getPreset (12);
    const auto file = presetFile ("New", DumpFixtures::makeDump (model(), "New", 4, 3));

    // Each case starts from a plugged-in instrument, the original slot 12, a fresh name list and
    // an empty store, so latestChange can only be the change this case made.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        replug();
        instrument->setPresetParts (12, original);
        loadNames();
        for (const auto& change : store().listChanges())
            store().removeChange (change);

        // The message the write is counted and silenced by: 0x14 for a delete, 0x13 for an upload
        // or a rename.
        const auto writeCommand = c.operation == Operation::remove ? 0x14 : 0x13;
        // With a lost acknowledgement the write reaches the instrument and only the answer is
        // dropped, so the job gives up after the 300 ms answer wait; otherwise the instrument
        // ignores the write, so the job is still waiting when the stop or unplug comes.
        setFaults (
            [&] (auto& f)
            {
                if (c.cut == Cut::acknowledgementLost)
                    f.dropAcks = true;
                else
                    f.silentCommands = {writeCommand};
            });
        // Counters start at zero so countReceived below sees only this case's messages.
        instrument->resetCounters();

        // Copied out before the job starts, so the job's thread does not call into the fixture;
        // the case itself is captured by reference, which holds because finish waits for the job
        // inside this loop body.
        const auto snapshotTarget = target();
        auto running = startJob<bool> (
            [&c, file, snapshotTarget] (JobContext& context)
            {
                switch (c.operation)
                {
                    case Operation::upload:
                        // The job counts as having written when it reports at least one slot
                        // uploaded, deleted or renamed.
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
                // Reached only for a value outside the three enumerators.
                return false;
            });
        // A lost acknowledgement needs no action from the test: the job times out by itself.
        if (c.cut != Cut::acknowledgementLost)
        {
            // The cut waits until the write message reached the instrument, so it always comes
            // after something was sent to slot 12, the case in which the slot may have changed.
            ASSERT_TRUE (waitFor ([&] { return instrument->countReceived (writeCommand) >= 1; }));
            if (c.cut == Cut::unplug)
                unplugAndClose();
            else
                device->signalStop();
        }
        // finish returns the job's own result, which must be false: no case may report the slot as
        // written.
        EXPECT_FALSE (finish (*running)) << "nothing counts as written";

        const auto latest = store().latestChange();
        ASSERT_TRUE (latest.has_value()) << "the kept preset is still there";
        // The change must hold slot 12's bytes as they were before the job, whatever the cut.
        EXPECT_EQ (keptIn (*latest, 12), bytesOf (original));
    }
}

// A late dump of another slot arrives while slot 12 is asked for: it must not be kept as slot 12's
// preset, nor renamed and stored into slot 12.
TEST_F (DeviceWriteSafetyTest, AStrayDumpOfAnotherSlotIsNeverTakenForTheSlots)
{
    // Slot 12 is restored from this before each pass; slot 11 supplies the stray parts and must
    // itself stay unchanged.
    const auto original = *instrument->getPreset (12);
    const auto neighbour = *instrument->getPreset (11);
    const auto file = presetFile ("New", DumpFixtures::makeDump (model(), "New", 4, 2));

    // The same stray dump is tried against a rename and an upload of slot 12.
    for (const auto renaming : {false, true})
    {
        SCOPED_TRACE (renaming ? "rename" : "upload");
        instrument->setPresetParts (12, original);
        loadNames();
        for (const auto& change : store().listChanges())
            store().removeChange (change);
        // The first request for slot 12 is answered by a late dump of slot 11 instead.
        setFaults ([] (auto& f) { f.withheldDumps = {12}; });
        // Counters start at zero so the wait below catches the first 0x12 message of this pass.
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
        // Slot 11's parts are sent raw once exactly one 0x12 message has reached the instrument,
        // so they arrive while that request is outstanding.
        ASSERT_TRUE (waitFor ([this] { return instrument->countReceived (0x12) == 1; }));
        for (const auto& part : neighbour)
            instrument->sendRaw (part);
        // Faults are cleared so the job's further messages are answered and it can finish; success
        // is therefore expected.
        instrument->setFaults ({});
        EXPECT_TRUE (finish (*running));

        const auto latest = store().latestChange();
        ASSERT_TRUE (latest.has_value());
        // The kept preset is slot 12's own bytes, not slot 11's that arrived first.
        EXPECT_EQ (keptIn (*latest, 12), bytesOf (original)) << "slot 12's own preset was kept";
        if (renaming)
        {
            // The expected result of the rename is the original with only the name in its first
            // part replaced; content is compared with sameContent rather than byte for byte.
            auto expected = original;
            MidiSysex::overwriteDumpName (model(), expected.front(), "Renamed");
            EXPECT_TRUE (PresetContent::sameContent (*instrument->getPreset (12), expected))
                << "slot 12's sound under the new name";
        }
        // The stray dump is not written anywhere, so slot 11 still holds its own preset.
        EXPECT_EQ (*instrument->getPreset (11), neighbour);
    }
}

// Slots are read and kept a batch at a time, then written one by one. A stop or an unplug after
// the second write leaves in the change exactly the slots something was sent to, with their
// presets as they were; the presets kept for slots the job never reached are given up with their
// files, and those slots are untouched.
TEST_F (DeviceWriteSafetyTest, AJobCutShortMidBatchKeepsExactlyTheSlotsItWroteTo)
{
    // One case: upload or delete, cut by an unplug or a stop.
    struct Case
    {
        const char* name;
        bool remove; // otherwise an upload
        bool unplug; // otherwise a stop
    };
    const Case cases[] = {{"upload, stopped", false, false},
                          {"upload, unplugged", false, true},
                          {"delete, stopped", true, false},
                          {"delete, unplugged", true, true}};
    // Six slots, 20 to 25, one new preset each; the cut after the second write should leave 20 and
    // 21 written and 22 to 25 untouched.
    const auto slots = slotList ({20, 21, 22, 23, 24, 25});
    juce::Array<LibraryPreset> presets;
    for (int i = 0; i < slots.size(); ++i)
        presets.add (
            presetFile ("Batch " + juce::String (i), DumpFixtures::makeDump (model(), "Batch", i, 2)));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        replug();
        // Each slot gets a preset whose part count alternates with the slot: 2 + slot % 2 gives
        // slot 20 two parts and slot 21 three, so kept presets of both sizes are checked.
        std::map<int, Dump> original;
        for (const auto slot : slots)
        {
            instrument->setPreset (slot, "Was " + juce::String (slot), slot % 7, 2 + slot % 2);
            original[slot] = *instrument->getPreset (slot);
        }
        loadNames();
        for (const auto& change : store().listChanges())
            store().removeChange (change);

        // The cut is made from the progress report: when done reaches 2, two slots have been
        // written and the job is cut before the third.
        sink.onProgress = [this, &c] (int done, int)
        {
            if (done != 2)
                return;
            if (c.unplug)
                unplugAndClose();
            else
                device->signalStop();
        };
        const auto snapshotTarget = target();
        auto running = startJob<juce::Array<int>> (
            [&c, presets, slots, snapshotTarget] (JobContext& context)
            {
                if (c.remove)
                    return runDeleteJob (context, DeleteRequest{slots, snapshotTarget}).deletedSlots;
                return runUploadJob (context,
                                     {presets, slots, "id", context.device.getInfo(), snapshotTarget})
                    .uploadedSlots;
            });
        // The progress handler captures this case by reference, so it is removed before the next
        // case and before the case goes out of scope.
        const auto changed = finish (*running);
        sink.onProgress = nullptr;

        // Exactly the two slots written before the cut count as changed.
        EXPECT_EQ (changed, slotList ({20, 21}));
        for (const auto slot : {22, 23, 24, 25})
            EXPECT_EQ (*instrument->getPreset (slot), original[slot]) << "slot " << slot << " untouched";

        const auto latest = store().latestChange();
        ASSERT_TRUE (latest.has_value());
        // The change holds only slots 20 and 21; presets kept for 22 to 25 must be gone.
        ASSERT_EQ (latest->slots.size(), 2u);
        // The change folder may hold only change.xml, each kept slot's previousFile and, once, any
        // pack file the slots share (hence addIfNotAlreadyThere).
        juce::StringArray expectedFiles ("change.xml");
        for (const auto& kept : latest->slots)
        {
            EXPECT_TRUE (kept.slot == 20 || kept.slot == 21) << kept.slot;
            EXPECT_EQ (keptIn (*latest, kept.slot), bytesOf (original[kept.slot]));
            expectedFiles.add (kept.previousFile);
            if (kept.packFile.isNotEmpty())
                expectedFiles.addIfNotAlreadyThere (kept.packFile);
        }
        juce::StringArray entries;
        // Only files directly in the change folder are listed; both lists are sorted so order does
        // not matter and any extra or missing file fails the comparison.
        for (const auto& entry : latest->folder.findChildFiles (juce::File::findFiles, false, "*"))
            entries.add (entry.getFileName());
        entries.sort (false);
        expectedFiles.sort (false);
        EXPECT_EQ (entries, expectedFiles) << "no file of a slot never written, no temporary file";
    }
}

// A preset that cannot be kept (a full disk for its file, the only one too large for it) leaves
// its slot untouched; the other slots of the same batch are kept and written.
TEST (UploadFullDisk, ASlotWhosePresetCannotBeKeptIsLeftUnchanged)
{
    // The file size limit the child runs under; the check below makes sure only slot 2's old
    // preset, with eight parts, is larger than this, so only its kept file cannot be written.
    constexpr rlim_t limit = 1500;
    TempFolder snapshots;
    TempFolder library;
    const auto model = SimulatedModel::halvorn();
    std::map<int, SysexParts> before;
    std::vector<SysexParts> sent;
    juce::Array<LibraryPreset> files;
    // Slots 1 to 3 hold one-part presets except slot 2, which gets eight parts; each slot's new
    // preset has one part and is written to the library as a .syx file.
    for (int slot = 1; slot <= 3; ++slot)
    {
        before[slot] = SimulatedSysex::makePreset (model, "Old " + juce::String (slot), slot,
                                                   slot == 2 ? 8 : 1, static_cast<uint32_t> (slot));
        ASSERT_EQ (joinedParts (before[slot]).size() > limit, slot == 2) << "only the second is too large";

        sent.push_back (SimulatedSysex::makePreset (model, "New " + juce::String (slot), slot, 1,
                                                    static_cast<uint32_t> (100 + slot)));
        const auto file = library / ("New " + juce::String (slot) + ".syx");
        ASSERT_TRUE (DumpFixtures::writeBytes (file, joinedParts (sent.back())));
        files.add (MidiSysex::makeLibraryPreset (HalvornData::getDeviceInfo(), file));
    }

    // The rig and the job run inside runWithFileSizeLimit, so the limit applies to the job's
    // writes while the checks on the snapshot folder below run outside it; an empty result means
    // the child did not finish normally.
    const auto childResult = runWithFileSizeLimit (
        limit,
        [&]
        {
            // A fresh rig whose instrument starts with the before presets.
            ChildRig rig (before);
            const auto& info = rig.device->getInfo();
            const UploadRequest request{files, slotList ({1, 2, 3}), info.stableId, info,
                                        SnapshotTarget{snapshots.get(), info.stableId}};
            const auto result = rig.run<UploadOutcome> ([&] (JobContext& context)
                                                        { return runUploadJob (context, request); });
            // Stops early, and says why, when the ports did not open or the job gave no outcome.
            if (!childCheck (rig.opened && result.has_value(), "the job ran"))
                return false;
            // The && chain stops at the first failing check, so the message names the first thing
            // that went wrong.
            return childCheck (result->uploadedSlots == slotList ({1, 3}), "uploaded slots") &&
                   childCheck (result->notKept == 1, "not kept " + juce::String (result->notKept)) &&
                   childCheck (rig.instrument->getPreset (2) == before[2], "slot 2 untouched") &&
                   childCheck (rig.instrument->getPreset (1) == sent[0] &&
                                   rig.instrument->getPreset (3) == sent[2],
                               "slots 1 and 3 written");
        });
    ASSERT_TRUE (childResult.has_value()) << "child did not finish normally";
    EXPECT_TRUE (*childResult);

    // One device folder with one change folder: the slot that could not be kept did not leave a
    // change of its own.
    const auto deviceFolders = snapshots.get().findChildFiles (juce::File::findDirectories, false);
    ASSERT_EQ (deviceFolders.size(), 1);
    const auto changeFolders = deviceFolders[0].findChildFiles (juce::File::findDirectories, false);
    ASSERT_EQ (changeFolders.size(), 1);
    const auto change = SnapshotStore::readChange (changeFolders[0]);
    ASSERT_TRUE (change.has_value());
    ASSERT_EQ (change->slots.size(), 2u);
    // Unlike the batch test, no pack file is added here, so the change folder may hold only
    // change.xml and the two previousFiles.
    juce::StringArray expectedFiles ("change.xml");
    for (const auto& kept : change->slots)
    {
        EXPECT_TRUE (kept.slot == 1 || kept.slot == 3) << kept.slot;
        EXPECT_EQ (SnapshotStore::holding (*change).readPreset (*change, kept),
                   joinedParts (before[kept.slot]));
        expectedFiles.add (kept.previousFile);
    }
    juce::StringArray entries;
    for (const auto& entry : changeFolders[0].findChildFiles (juce::File::findFiles, false, "*"))
        entries.add (entry.getFileName());
    entries.sort (false);
    expectedFiles.sort (false);
    EXPECT_EQ (entries, expectedFiles) << "no file of the slot not kept, no temporary file";
}

//==============================================================================
class UndoSafetyTest : public DeviceWriteSafetyTest
{
protected:
    // Uploads three presets onto 5 (filled), 6 (empty) and 7 (filled) and returns that change.
    SnapshotStore::Change uploadOntoFiveSixSeven()
    {
        // Slot contents before the upload, kept as optionals so an empty slot 6 can be compared
        // after an Undo.
        before = {
            {5, instrument->getPreset (5)}, {6, instrument->getPreset (6)}, {7, instrument->getPreset (7)}};
        // Three new presets "Up 0" to "Up 2" with 2, 3 and 4 parts, recorded in uploaded so tests
        // can check the slots still hold them.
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
        // An empty Change stands in when none is found, so the failed EXPECT is reported and the
        // test continues.
        return change.value_or (SnapshotStore::Change{});
    }

    // What slots 5, 6 and 7 held before uploadOntoFiveSixSeven.
    std::map<int, std::optional<SysexParts>> before;
    // The dumps uploaded onto 5, 6 and 7, in that order.
    std::vector<Dump> uploaded;
};

// A refused slot, an unplug, then a resume: the resume restores what was left, and the refused
// slot's kept preset stays in the store.
TEST_F (UndoSafetyTest, AResumedUndoKeepsEverySlotItDidNotRestore)
{
    const auto change = uploadOntoFiveSixSeven();
    // The instrument refuses writes to slot 5, so that slot fails without being restored.
    setFaults ([] (auto& f) { f.refusedSlots = {5}; });
    sink.onProgress = [this] (int done, int)
    {
        if (done == 1) // slot 5 refused: slot 6's delete gets no answer
            setFaults ([] (auto& f) { f.silentCommands = {0x14}; });
    };
    // Counters start at zero so the wait below sees the first 0x14 message of this Undo.
    instrument->resetCounters();
    auto running = startJob<UndoOutcome> ([request = undoRequestFor (change)] (JobContext& context)
                                          { return runUndoJob (context, request); });
    // The unplug comes once slot 6's delete has reached the instrument and is left unanswered, so
    // the job stops with slots 6 and 7 still to do.
    ASSERT_TRUE (waitFor ([this] { return instrument->countReceived (0x14) >= 1; }));
    unplugAndClose();
    const auto first = finish (*running);
    sink.onProgress = nullptr;

    // The first run reports one failure (slot 5) and two remaining slots, 6 and 7, and can be
    // resumed.
    EXPECT_TRUE (first.disconnected && first.resumable);
    EXPECT_EQ (first.failed, 1);
    ASSERT_EQ (first.remaining.size(), 2u);

    // replug clears all faults, so slot 5's refusal is set again; the resume covers only
    // first.remaining, which does not include it.
    replug();
    setFaults ([] (auto& f) { f.refusedSlots = {5}; });
    auto resume = undoRequestFor (change);
    resume.slots = first.remaining;
    const auto second = undo (resume);

    // Slot 6 was empty before the upload, so undoing it clears the slot; slot 7 gets its old
    // preset back.
    EXPECT_EQ (second.clearedSlots, slotList ({6}));
    EXPECT_EQ (second.restoredSlots, slotList ({7}));
    EXPECT_EQ (second.total, 2) << "the resume does exactly the slots that were left";
    EXPECT_FALSE (instrument->getPreset (6).has_value());
    EXPECT_EQ (instrument->getPreset (7), before[7]);

    // Slots 6 and 7 are dropped from the change once back, while slot 5, never restored, keeps its
    // preset.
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
    // Slot 6 is overwritten with another preset, and slot 7 with one of the same name but another
    // sound, so the check must compare content, not names.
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

    // Skipped slots stay in the change with their kept presets but are no longer listed by
    // slotsToUndo.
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
    // The request names another model than the one the change was written to.
    request.model = DelvaData::getDeviceInfo();
    instrument->resetCounters();

    const auto outcome = undo (request);

    EXPECT_EQ (outcome.skippedSlots, slotList ({5, 6, 7}));
    // Neither a 0x13 nor a 0x14 message reached the instrument during this Undo.
    EXPECT_EQ (instrument->countReceived (0x13) + instrument->countReceived (0x14), 0);
    // Slots 5, 6 and 7 still hold the uploaded presets.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (
            PresetContent::sameContent (*instrument->getPreset (5 + i), uploaded[static_cast<size_t> (i)]));
}

// Undo after Undo steps back through the changes instead of undoing the Undo; Redo takes back
// the last Undo, and an Undo after a Redo steps back again. An Undo still keeps what it overwrites.
TEST_F (UndoSafetyTest, UndoStepsBackThroughTheChangesAndRedoTakesTheUndoBack)
{
    const auto first = uploadOntoFiveSixSeven();
    // Slot 12 before a second upload, which becomes the newest change.
    const auto twelveBefore = instrument->getPreset (12);
    const auto eleven = DumpFixtures::makeDump (model(), "Up Twelve", 1, 4);
    ASSERT_EQ (upload ({presetFile ("Up Twelve", eleven)}, slotList ({12})).uploadedSlots, slotList ({12}));
    loadNames();
    const auto second = store().latestUndoableChange (model());
    ASSERT_TRUE (second.has_value());
    ASSERT_NE (second->folder, first.folder);
    // The question text names the operation, the number of presets and the slots.
    EXPECT_EQ (undoQuestion ("Undo", *second, {}), "Undo the upload of 1 preset to slot 12?");
    EXPECT_EQ (undoQuestion ("Undo", first, {}), "Undo the upload of 3 presets to slots 5, 6, 7?");

    // Undoing the newest change restores one slot; the next undoable change must then be the first
    // upload, not the Undo just made.
    ASSERT_EQ (undo (undoRequestFor (*second)).restored(), 1);
    EXPECT_EQ (instrument->getPreset (12), twelveBefore);
    loadNames();
    const auto next = store().latestUndoableChange (model());
    ASSERT_TRUE (next.has_value());
    EXPECT_EQ (next->folder, first.folder) << "the second Undo moves on to the change before";
    ASSERT_EQ (undo (undoRequestFor (*next)).restored(), 3);
    EXPECT_EQ (instrument->getPreset (5), before[5]);
    EXPECT_FALSE (instrument->getPreset (6).has_value());
    loadNames();
    // With both changes undone there is nothing left to step back.
    EXPECT_FALSE (store().latestUndoableChange (model()).has_value()) << "nothing left to step back";

    // Redo takes back the last Undo first: the upload onto 5, 6 and 7.
    const auto redo = store().latestRedoableChange (model());
    // The newest redoable change is the last one undone, the upload onto 5, 6 and 7.
    ASSERT_TRUE (redo.has_value());
    EXPECT_EQ (undoQuestion ("Redo", *redo, {}), "Redo the upload of 3 presets to slots 5, 6, 7?");
    auto request = undoRequestFor (*redo);
    // A Redo runs the same undo job with operation set to "Redo"; it writes the uploaded presets
    // back.
    request.operation = "Redo";
    ASSERT_EQ (undo (request).restored(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (
            PresetContent::sameContent (*instrument->getPreset (5 + i), uploaded[static_cast<size_t> (i)]))
            << 5 + i;
    loadNames();

    // An Undo now steps back the Redo, and the remaining Redo is the upload onto 12.
    const auto afterRedo = store().latestUndoableChange (model());
    ASSERT_TRUE (afterRedo.has_value());
    // The Redo is itself an undoable change, recorded with operation "Redo".
    EXPECT_EQ (afterRedo->operation, "Redo");
    EXPECT_EQ (undoQuestion ("Undo", *afterRedo, {}), "Undo the upload of 3 presets to slots 5, 6, 7?");
    const auto nextRedo = store().latestRedoableChange (model());
    ASSERT_TRUE (nextRedo.has_value());
    EXPECT_EQ (undoQuestion ("Redo", *nextRedo, {}), "Redo the upload of 1 preset to slot 12?");

    // A change of the user's own ends what Redo may take back.
    ASSERT_EQ (upload ({presetFile ("Up Thirty", eleven)}, slotList ({30})).uploadedSlots, slotList ({30}));
    // After a new upload onto slot 30, no change is offered for Redo any more.
    EXPECT_FALSE (store().latestRedoableChange (model()).has_value());
}

// Without verification an acknowledgement is all an Undo has, and a late one can pass for another
// store's: the kept preset stays in the store, while the next Undo moves on to older changes.
TEST_F (UndoSafetyTest, WithoutVerificationAnUndoKeepsTheKeptPresets)
{
    const auto change = uploadOntoFiveSixSeven();
    const auto outcome = runJob<UndoOutcome> (
        [request = undoRequestFor (change)] (JobContext& context)
        {
            // The job runs with write verification off, so only acknowledgements tell it a slot
            // was written.
            context.verifyWrites = false;
            return runUndoJob (context, request);
        });
    EXPECT_EQ (outcome.restored(), 3);
    EXPECT_EQ (instrument->getPreset (5), before[5]);

    const auto left = SnapshotStore::readChange (change.folder);
    ASSERT_TRUE (left.has_value());
    // All three slots keep their presets, though each counts as restored and none is offered for
    // Undo again.
    ASSERT_EQ (left->slots.size(), 3u) << "nothing is dropped on an acknowledgement";
    EXPECT_EQ (keptIn (*left, 5), bytesOf (*before[5]));
    EXPECT_EQ (keptIn (*left, 7), bytesOf (*before[7]));
    EXPECT_TRUE (left->slotsToUndo().empty()) << "but the slots count as undone";
    loadNames();
    const auto latest = store().latestUndoableChange (model());
    // The next Undo either has nothing to offer or offers another change, never this one.
    EXPECT_TRUE (!latest.has_value() || latest->folder != change.folder);
}
} // namespace

// The slot list is read when the instrument connects; a sound saved at the instrument afterwards
// must be kept before it is overwritten, as a listed one is.
TEST_F (DeviceWriteSafetyTest, ASlotFilledAtTheInstrumentSinceTheListWasReadIsKeptBeforeAWrite)
{
    // Index 19 is slot 20, listed empty when the names were read.
    ASSERT_TRUE (device->getData().getSlotList()[19].isEmpty());
    // Slot 20 is filled at the instrument after the list was read, so the device's list still
    // shows it empty.
    instrument->setPreset (20, "Saved At The Keys", 4, 3);
    const auto original = instrument->getPreset (20);
    ASSERT_TRUE (original.has_value());

    const auto outcome =
        upload ({presetFile ("New", DumpFixtures::makeDump (model(), "New"))}, slotList ({20}));
    EXPECT_EQ (outcome.uploadedSlots, slotList ({20}));
    EXPECT_EQ (instrument->getSlotName (20), "New");

    // The upload kept the preset saved at the instrument, not an empty slot.
    const auto change = store().latestChange();
    ASSERT_TRUE (change.has_value());
    EXPECT_EQ (keptIn (*change, 20), bytesOf (*original)) << "the sound saved at the keys is kept";

    // Undo brings it back.
    const auto undone = undo (undoRequestFor (*change));
    EXPECT_EQ (instrument->getSlotName (20), "Saved At The Keys");
    EXPECT_EQ (instrument->getPreset (20), original);
    (void) undone;
}

// Slot 21 is filled after the list was read and the instrument ignores 0x20 messages; the copy of
// getFaults keeps the other fault settings. Nothing is uploaded and slot 21 keeps its name.
TEST_F (DeviceWriteSafetyTest, ASlotListedEmptyIsNotWrittenWhenTheInstrumentCannotSayWhatItHolds)
{
    instrument->setPreset (21, "Saved At The Keys", 4, 3);
    auto faults = instrument->getFaults();
    faults.silentCommands = {0x20};
    instrument->setFaults (faults);

    const auto outcome =
        upload ({presetFile ("New", DumpFixtures::makeDump (model(), "New"))}, slotList ({21}));
    EXPECT_TRUE (outcome.uploadedSlots.isEmpty());
    EXPECT_EQ (instrument->getSlotName (21), "Saved At The Keys");
}
