// Deleting and renaming presets on a simulated instrument.
#include "DeviceOpsTestSupport.h"
#include "core/jobs/DeleteJob.h"
#include "core/jobs/RenameJob.h"

using namespace DeviceOps;

namespace
{
// Wraps a brace list in a juce::Array so expected slot lists compare directly with
// DeleteOutcome::deletedSlots, and that comparison checks element order.
juce::Array<int> slotList (std::initializer_list<int> slots)
{
    return juce::Array<int> (slots);
}

// The cases expect a stop or an unplug to take precedence over the counts. A full run names the
// device and says "preset" or "presets" by count. A partial run with no interruption gives only
// "Deleted n of total", where n is the size of deletedSlots.
TEST (DeleteStatus, CompletionTextFollowsHowTheJobEnded)
{
    // Builds an outcome from the four fields the status text is expected to depend on; every other
    // field keeps its default.
    const auto outcome = [] (juce::Array<int> deleted, int total, bool stopped, bool disconnected)
    {
        DeleteOutcome o;
        o.deletedSlots = deleted;
        o.total = total;
        o.stopped = stopped;
        o.disconnected = disconnected;
        return o;
    };

    struct Case
    {
        DeleteOutcome outcome;
        const char* expected;
    };
    // The last two cases show that the count of deleted slots, not the total, picks the short
    // form: one of two, and an empty list against a total of one, both give "Deleted n of total"
    // rather than the success text.
    const Case cases[] = {
        {outcome (slotList ({1, 2}), 4, true, false), "Delete stopped - deleted 2 of 4"},
        {outcome (slotList ({1, 2}), 4, false, true),
         "Delete stopped - Halvorn disconnected (deleted 2 of 4)"},
        {outcome (slotList ({8}), 1, false, false), "Deleted 1 preset from Halvorn"},
        {outcome (slotList ({3, 7}), 2, false, false), "Deleted 2 presets from Halvorn"},
        {outcome (slotList ({3}), 2, false, false), "Deleted 1 of 2"},
        {outcome ({}, 1, false, false), "Deleted 0 of 1"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        EXPECT_EQ (deleteStatusText (c.outcome, "Halvorn"), juce::String (c.expected));
    }
}

// nameWritten decides first: once the device holds the new name the text reports success even if a
// stop came after. Otherwise a stop, an unplug or neither picks the text.
TEST (RenameStatus, KeptOrRolledBack)
{
    const auto outcome = [] (bool written, bool stopped, bool disconnected)
    {
        RenameOutcome o;
        o.slot = 42;
        // The padding around the new name is expected to be trimmed in the success text, which
        // reads "Velvet Keys".
        o.newName = "  Velvet Keys  ";
        o.oldName = "Old";
        o.nameWritten = written;
        o.stopped = stopped;
        o.disconnected = disconnected;
        return o;
    };

    struct Case
    {
        RenameOutcome outcome;
        const char* expected;
    };
    const Case cases[] = {
        {outcome (true, false, false), "Renamed slot 42 to Velvet Keys"},
        {outcome (true, true, false), "Renamed slot 42 to Velvet Keys"}, // the device has it anyway
        {outcome (false, true, false), "Rename stopped - name rolled back"},
        {outcome (false, false, true), "Rename stopped - Halvorn disconnected"},
        {outcome (false, false, false), "Couldn't rename preset on Halvorn"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        EXPECT_EQ (deviceRenameStatusText (c.outcome, "Halvorn"), juce::String (c.expected));
    }
}

// cutToNameLength is expected to keep at most the given number of characters and leave shorter
// names as typed, trailing spaces included; with a limit of 0 the result is empty.
TEST (RenameStatus, NamesAreCutToWhatTheDeviceHolds)
{
    struct Case
    {
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {"A Thirty Character Long Name!", "A Thirty Character Long "},
        {"Exactly Twenty-Four Chr", "Exactly Twenty-Four Chr"},
        {"Pad  ", "Pad  "},
        {"", ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // Trace: the 29-character first name is cut to its first 24, which end with the space
        // after "Long"; the 23-character second name fits and comes back unchanged.
        EXPECT_EQ (cutToNameLength (c.typed, 24), juce::String (c.expected));
    }
    EXPECT_EQ (cutToNameLength ("Anything", 0), juce::String());
}

//==============================================================================
class DeleteJobTest : public DeviceOpsTest
{
protected:
    // Every test starts with presets in slots 1 to 10, the same range that contents() and
    // expectUnchangedBut look at.
    DeleteJobTest() { instrument->fillWithPresets (10); }

    // Runs the delete job body on the device's transfer thread and blocks until it ends, returning
    // its outcome.
    DeleteOutcome deleteSlots (juce::Array<int> slots)
    {
        return runJob<DeleteOutcome> ([slots] (JobContext& context)
                                      { return runDeleteJob (context, slots); });
    }

    // Snapshot of slots 1 to 10 as the instrument holds them, at index slot - 1. A slot the
    // instrument holds no preset for reads as no value.
    std::vector<std::optional<SysexParts>> contents() const
    {
        std::vector<std::optional<SysexParts>> all;
        for (int slot = 1; slot <= 10; ++slot)
            all.push_back (instrument->getPreset (slot));
        return all;
    }

    // Every slot but `changed` holds what it held before.
    void expectUnchangedBut (const std::vector<std::optional<SysexParts>>& before, juce::Array<int> changed)
    {
        // The comparison uses the optional's equality, so it fails both when a slot that should
        // have kept its preset was emptied and when its bytes differ.
        const auto now = contents();
        for (int slot = 1; slot <= 10; ++slot)
        {
            if (!changed.contains (slot))
            {
                // The streamed slot number labels a failure with the slot that differs.
                EXPECT_EQ (now[static_cast<size_t> (slot - 1)], before[static_cast<size_t> (slot - 1)])
                    << slot;
            }
        }
    }
};

TEST_F (DeleteJobTest, EmptiesExactlyTheGivenSlots)
{
    // Slots 3 and 4 are also entered in the device's own slot list. This lets the test see that
    // the job clears only slot 3 there and leaves slot 4, which it was not asked to delete,
    // listed.
    const auto before = contents();
    device->getData().setPreset (3, "Listed Three", 4);
    device->getData().setPreset (4, "Listed Four", 4);

    const auto outcome = deleteSlots (slotList ({3, 7}));

    EXPECT_EQ (outcome.deletedSlots, slotList ({3, 7}));
    EXPECT_EQ (outcome.total, 2);
    EXPECT_FALSE (outcome.stopped || outcome.disconnected);
    EXPECT_FALSE (instrument->getPreset (3).has_value());
    EXPECT_FALSE (instrument->getPreset (7).has_value());
    expectUnchangedBut (before, {3, 7});
    // Progress starts with 0 of 2 before any delete and adds one step per slot, so a two-slot job
    // reports three times.
    EXPECT_EQ (sink.progress, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
    // The job empties the listed slots itself and reports them, as each delete is taken.
    EXPECT_EQ (sink.written, (std::vector<WrittenSlot>{{3, "", -1}, {7, "", -1}}));
    // getSlotList is indexed from zero: index 2 is slot 3 and index 3 is slot 4.
    const auto listed = device->getData().getSlotList();
    EXPECT_TRUE (listed[2].isEmpty());
    EXPECT_EQ (listed[3].name, "Listed Four");
    // The delete job posts no status of its own; its text comes from deleteStatusText applied to
    // the outcome.
    EXPECT_TRUE (sink.statuses.isEmpty());
    EXPECT_EQ (deleteStatusText (outcome, "Halvorn"), "Deleted 2 presets from Halvorn");
}

TEST_F (DeleteJobTest, ASlotTheDeviceDoesNotDeleteKeepsItsPreset)
{
    struct Case
    {
        const char* name;
        // Slots the simulated instrument is set to refuse.
        std::set<int> refused;
        juce::Array<int> toDelete;
        int kept; // the slot that must keep its preset
    };
    // In both cases one requested slot is not deleted, so deletedSlots lists only 4 and 6 while
    // three slots count as processed, giving the partial text "Deleted 2 of 3".
    const Case cases[] = {
        {"refused by the device", {5}, slotList ({4, 5, 6}), 5},
        {"past the last slot", {}, slotList ({4, 1025, 6}), 1}, // 1025 travels as slot 1's address
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The slots are refilled and the progress log cleared on each pass, because the previous
        // case deleted slots 4 and 6.
        instrument->fillWithPresets (10);
        setFaults ([&c] (auto& f) { f.refusedSlots = c.refused; });
        sink.progress.clear();
        const auto before = contents();

        const auto outcome = deleteSlots (c.toDelete);

        EXPECT_EQ (outcome.deletedSlots, slotList ({4, 6}));
        // In the second case the kept slot is 1, which the out-of-range request must not have
        // emptied.
        EXPECT_EQ (instrument->getPreset (c.kept), before[static_cast<size_t> (c.kept - 1)]);
        expectUnchangedBut (before, {4, 6});
        EXPECT_EQ (sink.progress.back(), std::make_pair (3, 3)) << "a refused slot still counts as processed";
        EXPECT_EQ (deleteStatusText (outcome, "Halvorn"), "Deleted 2 of 3");
    }
}

TEST_F (DeleteJobTest, AStopOrUnplugMidDeleteEndsTheJob)
{
    struct Case
    {
        const char* name;
        bool unplug; // otherwise the user stops
        const char* status;
    };
    const Case cases[] = {{"unplugged", true, "Delete stopped - Halvorn disconnected (deleted 2 of 4)"},
                          {"stopped", false, "Delete stopped - deleted 2 of 4"}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each pass starts from a plugged-in instrument with open ports and no faults, because the
        // unplug case leaves it unplugged with the ports closed.
        instrument->setFaults ({});
        if (!instrument->isPluggedIn())
            ports.plug (instrument);
        ASSERT_TRUE (device->ensurePortsOpen());
        instrument->fillWithPresets (10);
        // Counters are reset so the count of received commands checked below starts at zero for
        // this pass.
        instrument->resetCounters();
        const auto before = contents();

        // The third delete reaches the instrument and gets no answer before it goes.
        sink.onProgress = [this] (int done, int)
        {
            // Acting inside the progress hook sets the fault at an exact point: done reaches 2
            // after the second delete and before the third is sent.
            if (done == 2)
                setFaults ([] (auto& f) { f.silentCommands = {0x14}; });
        };
        auto running = startJob<DeleteOutcome> (
            [] (JobContext& context) {
                return runDeleteJob (context, slotList ({1, 2, 3, 4}));
            });
        // The stop or unplug happens only once the third such command has arrived. The job is
        // therefore interrupted while it waits for an answer, not between slots.
        ASSERT_TRUE (waitFor ([this] { return instrument->countReceived (0x14) == 3; }));
        if (c.unplug)
            unplugAndClose();
        else
            device->signalStop();
        // finish waits up to 30 seconds for the job to set done, then waits for the transfer
        // thread to stop.
        const auto outcome = finish (*running);
        // The hook captures this fixture, so it is cleared to keep a later pass from running it.
        sink.onProgress = nullptr;

        // Only the two answered deletes count; the unanswered third leaves slot 3 holding its
        // preset.
        EXPECT_EQ (outcome.deletedSlots, slotList ({1, 2}));
        EXPECT_EQ (outcome.total, 4);
        EXPECT_EQ (outcome.stopped, !c.unplug);
        EXPECT_EQ (outcome.disconnected, c.unplug);
        expectUnchangedBut (before, {1, 2});
        // The count is unchanged after the job ends, which shows the job sent no further command
        // of that kind once interrupted.
        EXPECT_EQ (instrument->countReceived (0x14), 3) << "nothing after the interrupted delete";
        EXPECT_EQ (deleteStatusText (outcome, "Halvorn"), juce::String (c.status));
    }
}

//==============================================================================
class RenameJobTest : public DeviceOpsTest
{
protected:
    // Slot 11 sits next to slot 12, the slot these tests rename, so a rename that spills into the
    // wrong slot shows up.
    RenameJobTest()
    {
        instrument->setPreset (11, "Neighbour", 2, 2);
        instrument->setPreset (12, "Old Name Of Twelve", 6, 3);
    }

    // Builds a request that uses the instrument's current name for the slot as the old name and
    // the device's stableId as the start id.
    RenameOutcome rename (int slot, const juce::String& newName)
    {
        const RenameRequest request{slot, newName, instrument->getSlotName (slot), device->getInfo().stableId,
                                    std::nullopt};
        return runJob<RenameOutcome> ([request] (JobContext& context)
                                      { return runRenameJob (context, request); });
    }

    // The preset as it should read back: the name field rewritten, zero-filled, checksum renewed.
    SysexParts withName (SysexParts parts, const std::string& name) const
    {
        // Rewrites nameLength bytes from nameOffset in the first part: the new name's bytes, then
        // zeros for the rest. With a length of 24, "Pad" would become its three bytes followed by
        // 21 zeros.
        const auto& sim = instrument->getModel();
        auto& first = parts.front();
        for (int i = 0; i < sim.nameLength; ++i)
            first[static_cast<size_t> (sim.nameOffset + i)] =
                static_cast<size_t> (i) < name.size()
                    ? static_cast<unsigned char> (name[static_cast<size_t> (i)])
                    : 0;
        // The checksum goes in the byte before the last and is computed from the rewritten part.
        first[first.size() - 2] = SimulatedSysex::checksumOf (first.data(), first.size());
        return parts;
    }
};

TEST_F (RenameJobTest, OnlyTheNameChanges)
{
    const auto neighbour = *instrument->getPreset (11);

    // The names cover a long, a short and an exactly 24-character name, renamed in turn on the
    // same slot; that is why before and category are read afresh on each pass.
    for (const std::string name : {"Brand New Name", "Pad", "Twenty-Four Characters!!"})
    {
        SCOPED_TRACE (name);
        const auto before = *instrument->getPreset (12);
        const auto category = instrument->getSlotCategory (12);
        // The device's own list gets slot 12 with category 6 before each rename, so the check that
        // the listed category stays 6 means something.
        device->getData().setPreset (12, instrument->getSlotName (12), 6);
        sink.written.clear();

        const auto outcome = rename (12, name);

        EXPECT_TRUE (outcome.nameWritten);
        EXPECT_FALSE (outcome.stopped || outcome.disconnected);
        EXPECT_EQ (outcome.slot, 12);
        EXPECT_EQ (outcome.newName, juce::String (name));
        // Byte-level check: the preset read back must equal the old one with only the name field
        // and checksum changed.
        EXPECT_EQ (*instrument->getPreset (12), withName (before, name));
        EXPECT_EQ (instrument->getSlotName (12), juce::String (name));
        EXPECT_EQ (instrument->getSlotCategory (12), category);
        // Listed and reported with its new name; a rename does not change the listed category.
        EXPECT_EQ (sink.written, (std::vector<WrittenSlot>{{12, juce::String (name), 6}}));
        EXPECT_EQ (device->getData().getSlotList()[11].category, 6);
        EXPECT_EQ (deviceRenameStatusText (outcome, "Halvorn"), "Renamed slot 12 to " + juce::String (name));
    }
    EXPECT_EQ (*instrument->getPreset (11), neighbour);
    EXPECT_EQ (instrument->countRejected(), 0);
    // These checks cover all three renames together.
    EXPECT_TRUE (sink.progress.empty()) << "a rename shows no progress";
}

// In every case nameWritten stays false, the old name and start id come back in the outcome, slot
// 12 keeps its bytes and nothing is reported as written. Only the stop and unplug flags and the
// status text differ between cases.
TEST_F (RenameJobTest, AFailedRenameLeavesThePresetAsItWas)
{
    struct Case
    {
        const char* name;
        std::function<void (InstrumentSimulator::Faults&)> fault;
        // When true, the test waits for the silenced command to reach the instrument and then
        // unplugs or stops.
        bool interruptDuringStore;
        bool unplug; // when interrupting: unplug, otherwise stop
        bool stopped;
        bool disconnected;
        const char* status;
    };
    const Case cases[] = {
        {"store refused", [] (auto& f) { f.refusedSlots = {12}; }, false, false, false, false,
         "Couldn't rename preset on Halvorn"},
        {"preset not received", [] (auto& f) { f.dumpMissingPart = 1; }, false, false, false, false,
         "Couldn't rename preset on Halvorn"},
        {"unplugged while storing", [] (auto& f) { f.silentCommands = {0x13}; }, true, true, false, true,
         "Rename stopped - Halvorn disconnected"},
        {"stopped while storing", [] (auto& f) { f.silentCommands = {0x13}; }, true, false, true, false,
         "Rename stopped - name rolled back"},
    };

    const auto before = *instrument->getPreset (12);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        instrument->setFaults ({});
        if (!instrument->isPluggedIn())
            ports.plug (instrument);
        ASSERT_TRUE (device->ensurePortsOpen());
        device->getDump(); // parts a faulty dump left behind
        instrument->resetCounters();
        setFaults (c.fault);
        sink.written.clear();

        const RenameRequest request{12, "Never Stored", "Old Name Of Twelve", "id", std::nullopt};
        auto running = startJob<RenameOutcome> ([request] (JobContext& context)
                                                { return runRenameJob (context, request); });
        if (c.interruptDuringStore)
        {
            // The interruption comes only after the instrument has received the silenced command
            // once, so the job is waiting on it.
            ASSERT_TRUE (waitFor ([this] { return instrument->countReceived (0x13) == 1; }));
            if (c.unplug)
                unplugAndClose();
            else
                device->signalStop();
        }
        const auto outcome = finish (*running);

        EXPECT_FALSE (outcome.nameWritten);
        EXPECT_EQ (outcome.stopped, c.stopped);
        EXPECT_EQ (outcome.disconnected, c.disconnected);
        EXPECT_EQ (outcome.oldName, "Old Name Of Twelve");
        EXPECT_EQ (outcome.startStableId, "id");
        // before is taken once, outside the loop, so every case must leave the preset exactly as
        // the fixture set it.
        EXPECT_EQ (*instrument->getPreset (12), before);
        EXPECT_TRUE (sink.written.empty()) << "nothing listed as renamed";
        EXPECT_EQ (deviceRenameStatusText (outcome, "Halvorn"), juce::String (c.status));
    }
}
} // namespace
