// The upload job against a simulated instrument: what reaches the slots, byte for byte, and
// what the window is told.
#include "DeviceOpsTestSupport.h"
#include "core/jobs/UploadJob.h"
#include "core/models/DelvaModel.h"
#include "core/protocol/MidiSysex.h"

using namespace DeviceOps;
using DumpFixtures::Dump;

namespace
{
// Wraps a braced list of slot numbers in a juce::Array, the type the job and its outcome use, so
// that expected slot lists compare directly with EXPECT_EQ.
juce::Array<int> slotList (std::initializer_list<int> slots)
{
    return juce::Array<int> (slots);
}

// Each row gives the written slots, the batch's total and the expected text. One slot or preset
// takes the singular, and a total above the number of slots adds "(N skipped)". A whole list that
// is one ascending run of three or more becomes "first...last", while pairs, gaps and descending
// lists stay listed. Past ten slots, only the first ten appear, followed by the count of the rest.
TEST (UploadStatus, ListsTheSlotsWritten)
{
    // Gives count slots two apart starting at from. For example, (12, 1) gives 1, 3, ... 23, so no
    // two slots are neighbours and no range can form; with twelve, two fall past the ten shown.
    const auto everyOther = [] (int count, int from)
    {
        juce::Array<int> slots;
        for (int i = 0; i < count; ++i)
            slots.add (from + 2 * i);
        return slots;
    };

    struct Case
    {
        juce::Array<int> slots;
        // Presets in the batch; for example, 4 with slots {5, 6, 7} leaves 1 skipped.
        int total;
        const char* expected;
    };
    const Case cases[] = {
        {slotList ({5}), 1, "Uploaded 1 preset to X: slot 5"},
        {slotList ({5, 6}), 2, "Uploaded 2 presets to X: slots 5, 6"},
        {slotList ({5, 6, 7}), 4, "Uploaded 3 presets to X (1 skipped): slots 5...7"},
        {slotList ({3, 9, 10}), 3, "Uploaded 3 presets to X: slots 3, 9, 10"},
        {everyOther (12, 1), 12,
         "Uploaded 12 presets to X: slots 1, 3, 5, 7, 9, 11, 13, 15, 17, 19 ... (2 more)"},
        {everyOther (10, 2), 10, "Uploaded 10 presets to X: slots 2, 4, 6, 8, 10, 12, 14, 16, 18, 20"},
        {slotList ({12, 13, 14, 15}), 4, "Uploaded 4 presets to X: slots 12...15"},
        {slotList ({358, 359, 360}), 5, "Uploaded 3 presets to X (2 skipped): slots 358...360"},
        {slotList ({9, 8, 7}), 3, "Uploaded 3 presets to X: slots 9, 8, 7"},
        {slotList ({1, 2, 4}), 3, "Uploaded 3 presets to X: slots 1, 2, 4"},
        {slotList ({44}), 3, "Uploaded 1 preset to X (2 skipped): slot 44"},
    };

    for (const auto& c : cases)
    {
        // Names the failing row by its expected text.
        SCOPED_TRACE (c.expected);
        EXPECT_EQ (buildUploadStatusString (c.slots, c.total, "X"), juce::String (c.expected));
    }
}

// Each row shows which text an ending picks. Stopped gives "uploaded N of total", with N the
// number of uploaded slots. Resumable alone selects the disconnected wording, since disconnected
// is left unset here. A finished job whose uploaded slots match count gets the slot-list text of
// buildUploadStatusString, and one that wrote fewer gets "N of M presets", singular for one.
TEST (UploadStatus, CompletionTextFollowsHowTheJobEnded)
{
    const auto outcome = [] (juce::Array<int> uploaded, int count, int total, bool stopped, bool resumable)
    {
        // Only the fields the text depends on are set; the rest keep UploadOutcome's defaults.
        UploadOutcome o;
        o.uploadedSlots = uploaded;
        o.count = count;
        o.total = total;
        o.stopped = stopped;
        o.resumable = resumable;
        return o;
    };

    struct Case
    {
        UploadOutcome outcome;
        const char* expected;
    };
    const Case cases[] = {
        {outcome (slotList ({4, 5}), 6, 6, true, false), "Upload stopped - uploaded 2 of 6"},
        {outcome (slotList ({4, 5}), 6, 7, false, true),
         "Upload stopped - Halvorn disconnected (uploaded 2 of 7)"},
        {outcome (slotList ({4, 5, 6}), 3, 4, false, false),
         "Uploaded 3 presets to Halvorn (1 skipped): slots 4...6"},
        {outcome (slotList ({4, 6}), 3, 3, false, false), "Uploaded 2 of 3 presets to Halvorn"},
        {outcome ({}, 1, 1, false, false), "Uploaded 0 of 1 preset to Halvorn"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        EXPECT_EQ (uploadStatusText (c.outcome, "Halvorn"), juce::String (c.expected));
    }
}

// Runs the real upload job against DeviceOpsTest's simulated instrument. Presets are written as
// .syx files into a temporary folder that is removed after each test.
class UploadJobTest : public DeviceOpsTest
{
protected:
    LibraryPreset presetFile (const juce::String& fileName, const Dump& dump)
    {
        const auto file = folder / (fileName + ".syx");
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void, and this one returns the listed preset.
        EXPECT_TRUE (DumpFixtures::writeBytes (file, DumpFixtures::concat (dump)));
        // Reads the written file back, so the preset's name and category come from the dump just
        // written.
        return MidiSysex::makeLibraryPreset (model(), file);
    }

    Dump dumpOf (const std::string& name, int category, int parts)
    {
        return DumpFixtures::makeDump (model(), name, category, parts);
    }

    UploadRequest request (juce::Array<LibraryPreset> presets, juce::Array<int> slots)
    {
        // Presets and slots pair by index. The device's stableId is recorded so the outcome can
        // report the device the job started on (startStableId). The last field is left empty.
        return {std::move (presets), std::move (slots), device->getInfo().stableId, model(), std::nullopt};
    }

    UploadOutcome upload (const UploadRequest& toSend)
    {
        // runJob runs runUploadJob with the fixture's JobContext and hands back its outcome; the
        // request is captured by copy.
        return runJob<UploadOutcome> ([toSend] (JobContext& context)
                                      { return runUploadJob (context, toSend); });
    }

    // Sums the parts of the given dumps: the count the instrument records under 0x13 when exactly
    // those presets were sent in full. For example, dumps of 1, 2, 3 and 4 parts give 10.
    static int partsIn (std::initializer_list<Dump> dumps)
    {
        int parts = 0;
        for (const auto& dump : dumps)
            parts += static_cast<int> (dump.size());
        return parts;
    }

    // Destroyed with the fixture, taking every .syx file of the test with it.
    TempFolder folder;
};

// Five presets but four slots, given out of order. Presets pair with slots by position, so the
// fifth, with no slot, is skipped without a status line. Progress counts to 4, not 5, while total
// still reports 5.
TEST_F (UploadJobTest, EveryPresetWithASlotArrivesByteForByte)
{
    const std::vector<Dump> dumps{dumpOf ("Glass Pad", 3, 1), dumpOf ("Deep Bass", 7, 2),
                                  dumpOf ("Neon Lead", 12, 3), dumpOf ("Tidal Arp", 18, 4),
                                  dumpOf ("No Slot Left", 2, 2)};
    juce::Array<LibraryPreset> presets;
    for (size_t i = 0; i < dumps.size(); ++i)
        presets.add (presetFile ("file " + juce::String (static_cast<int> (i)), dumps[i]));
    // Slot 3 is filled beforehand to show that an occupied target is overwritten.
    instrument->setPreset (3, "Overwritten", 5);

    const auto outcome = upload (request (presets, slotList ({7, 3, 200, 360})));

    const int slots[] = {7, 3, 200, 360};
    std::vector<WrittenSlot> expectedWritten;
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (slots[i]);
        ASSERT_TRUE (instrument->getPreset (slots[i]).has_value());
        EXPECT_EQ (*instrument->getPreset (slots[i]), dumps[i]);
        EXPECT_EQ (instrument->getSlotName (slots[i]), presets[static_cast<int> (i)].name);
        EXPECT_EQ (instrument->getSlotCategory (slots[i]), presets[static_cast<int> (i)].category);
        expectedWritten.push_back (
            {slots[i], presets[static_cast<int> (i)].name, presets[static_cast<int> (i)].category});
    }
    EXPECT_EQ (sink.written, expectedWritten);
    // Progress starts at 0 before anything is sent and steps once per preset with a slot.
    EXPECT_EQ (sink.progress, (std::vector<std::pair<int, int>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_TRUE (sink.statuses.isEmpty()) << sink.statuses.joinIntoString ("; ");
    EXPECT_EQ (instrument->countReceived (0x13), partsIn ({dumps[0], dumps[1], dumps[2], dumps[3]}))
        << "the preset without a slot is never sent";
    EXPECT_EQ (instrument->countRejected(), 0);

    EXPECT_EQ (outcome.uploadedSlots, slotList ({7, 3, 200, 360}));
    EXPECT_EQ (outcome.count, 4);
    EXPECT_EQ (outcome.total, 5);
    EXPECT_FALSE (outcome.stopped || outcome.disconnected || outcome.resumable);
    EXPECT_TRUE (outcome.remainingPresets.isEmpty() && outcome.remainingSlots.isEmpty());
    EXPECT_EQ (outcome.startStableId, device->getInfo().stableId);
    EXPECT_EQ (uploadStatusText (outcome, "Halvorn"),
               "Uploaded 4 presets to Halvorn (1 skipped): slots 7, 3, 200, 360");
}

// The instrument refuses slot 11, so its old preset stays and the others land. The refused preset
// still advances progress to 3 of 3 but is left out of uploadedSlots, so the text becomes "2 of
// 3".
TEST_F (UploadJobTest, APresetTheDeviceRefusesLeavesItsSlotAsItWas)
{
    const std::vector<Dump> dumps{dumpOf ("First", 1, 2), dumpOf ("Refused", 2, 3), dumpOf ("Third", 3, 2)};
    juce::Array<LibraryPreset> presets;
    for (size_t i = 0; i < dumps.size(); ++i)
        presets.add (presetFile ("p" + juce::String (static_cast<int> (i)), dumps[i]));
    instrument->setPreset (11, "Keep Me", 4);
    const auto before = *instrument->getPreset (11);
    setFaults ([] (auto& f) { f.refusedSlots = {11}; });

    const auto outcome = upload (request (presets, slotList ({10, 11, 12})));

    EXPECT_EQ (*instrument->getPreset (11), before);
    EXPECT_EQ (*instrument->getPreset (10), dumps[0]);
    EXPECT_EQ (*instrument->getPreset (12), dumps[2]);
    EXPECT_EQ (sink.written, (std::vector<WrittenSlot>{{10, "First", 1}, {12, "Third", 3}}));
    EXPECT_EQ (sink.progress, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ (outcome.uploadedSlots, slotList ({10, 12}));
    EXPECT_FALSE (outcome.stopped || outcome.resumable);
    EXPECT_EQ (uploadStatusText (outcome, "Halvorn"), "Uploaded 2 of 3 presets to Halvorn");
}

// Each row spoils the middle file after the request is built, so the job must read every file
// again when it sends it. Unusable contents give "Cannot use file: " and a missing or replaced
// file gives "Cannot open file: ", each followed by the full path. The spoilt preset sends
// nothing, while its neighbours still go out.
TEST_F (UploadJobTest, FilesThatMayNotBeSentAreSkippedAndNamed)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> spoil; // after planning, before the upload
        const char* reason;
    };
    // Builds a spoiler that overwrites the file with the given bytes; ASSERT is allowed in the
    // inner lambda because it returns void.
    const auto write = [] (const DumpFixtures::Bytes& bytes)
    { return [bytes] (const juce::File& file) { ASSERT_TRUE (DumpFixtures::writeBytes (file, bytes)); }; };
    const auto& delva = DelvaData::getDeviceInfo();
    // Dropping the last part leaves a dump with a part missing.
    auto truncated = DumpFixtures::makeDump (model(), "Cut Short", 4, 3);
    truncated.pop_back();

    const Case cases[] = {
        {"garbage", write ({'n', 'o', 't', ' ', 's', 'y', 's', 'e', 'x'}), "Cannot use file: "},
        {"the other model", write (DumpFixtures::concat (DumpFixtures::makeDump (delva, "Delva Pad", 3, 2))),
         "Cannot use file: "},
        {"a part missing", write (DumpFixtures::concat (truncated)), "Cannot use file: "},
        {"two presets",
         write (DumpFixtures::joined (
             {DumpFixtures::concat (dumpOf ("One", 1, 2)), DumpFixtures::concat (dumpOf ("Two", 1, 2))})),
         "Cannot use file: "},
        {"empty", write ({}), "Cannot use file: "},
        {"deleted", [] (const juce::File& file) { ASSERT_TRUE (file.deleteFile()); }, "Cannot open file: "},
        {"a folder now",
         [] (const juce::File& file) { ASSERT_TRUE (file.deleteFile() && file.createDirectory().wasOk()); },
         "Cannot open file: "},
    };

    const auto before = dumpOf ("Already Here", 9, 2);
    const auto first = dumpOf ("Before", 1, 2);
    const auto last = dumpOf ("After", 2, 3);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The fixture lives across rows, so slot 21 is refilled, its neighbours are emptied, and
        // the counters and sink lists are reset before each row.
        instrument->setPresetParts (21, before);
        instrument->clearSlot (20);
        instrument->clearSlot (22);
        instrument->resetCounters();
        sink.statuses.clear();
        sink.written.clear();

        // A valid dump when listed; only c.spoil breaks it.
        const auto spoilt = presetFile (juce::String ("spoilt ") + c.name, dumpOf ("Fine When Listed", 3, 2));
        const auto toSend = request ({presetFile ("before", first), spoilt, presetFile ("after", last)},
                                     slotList ({20, 21, 22}));
        c.spoil (spoilt.file);

        const auto outcome = upload (toSend);

        // Exactly one status line, naming the spoilt file by its full path.
        EXPECT_EQ (sink.statuses, juce::StringArray (c.reason + spoilt.file.getFullPathName()));
        EXPECT_EQ (*instrument->getPreset (21), before);
        EXPECT_EQ (instrument->countReceived (0x13), partsIn ({first, last})) << "nothing of it was sent";
        EXPECT_EQ (*instrument->getPreset (20), first);
        EXPECT_EQ (*instrument->getPreset (22), last);
        EXPECT_EQ (outcome.uploadedSlots, slotList ({20, 22}));
        EXPECT_EQ (sink.written.size(), 2u);
        EXPECT_EQ (uploadStatusText (outcome, "Halvorn"), "Uploaded 2 of 3 presets to Halvorn");
    }
}

// MIDI carries one message of at most 4,096 bytes; the kernel would drop the rest of a longer
// store without a word, so such a preset is never sent, and the user is told why.
TEST_F (UploadJobTest, APresetWithAPartTooLongToSendIsSkippedWithItsReason)
{
    // Two parts, with the second part's data size set to size - 10. The two sizes below differ by
    // one byte and fall on either side of the limit the job enforces.
    const auto withSecondPartOf = [this] (const std::string& name, size_t size)
    {
        DumpFixtures::DumpLayout layout;
        layout.name = name;
        layout.parts = 2;
        layout.partDataSize = size - 10;
        return DumpFixtures::makeDump (model(), layout);
    };
    const auto fits = withSecondPartOf ("Just Fits", 4094);
    const auto tooLong = withSecondPartOf ("Too Long", 4095);
    const auto after = dumpOf ("After", 2, 3);
    instrument->setPreset (31, "Kept", 4);
    const auto before = *instrument->getPreset (31);
    const auto longFile = presetFile ("too long", tooLong);

    const auto outcome = upload (request ({presetFile ("fits", fits), longFile, presetFile ("after", after)},
                                          slotList ({30, 31, 32})));

    // The same reason follows " - " in the status line and ends the completion text.
    const juce::String reason = "a part longer than 4,096 bytes, more than MIDI can send in one message";
    EXPECT_EQ (*instrument->getPreset (30), fits);
    EXPECT_EQ (*instrument->getPreset (31), before);
    EXPECT_EQ (*instrument->getPreset (32), after);
    EXPECT_EQ (instrument->countReceived (0x13), partsIn ({fits, after})) << "nothing of it was sent";
    EXPECT_EQ (sink.statuses,
               juce::StringArray ("Cannot use file: " + longFile.file.getFullPathName() + " - " + reason));
    EXPECT_EQ (outcome.uploadedSlots, slotList ({30, 32}));
    // tooLong counts the presets held back for length, which the completion text reports as "1
    // preset not sent".
    EXPECT_EQ (outcome.tooLong, 1);
    EXPECT_EQ (uploadStatusText (outcome, "Halvorn"),
               "Uploaded 2 of 3 presets to Halvorn - 1 preset not sent: " + reason);

    // The device itself never sends such a preset either, whoever hands it over.
    EXPECT_FALSE (runJob<bool> ([&tooLong] (JobContext& context)
                                { return context.device.uploadPreset (tooLong, 33, context.thread); }));
    // Still only the two earlier presets' parts, so the direct call sent nothing.
    EXPECT_EQ (instrument->countReceived (0x13), partsIn ({fits, after}));
}

// The file is rewritten after listing. The slot receives the new bytes, and the window is told the
// new name and category, not the listed ones.
TEST_F (UploadJobTest, AFileChangedSinceListingIsShownAsThePresetSent)
{
    const auto listed = presetFile ("changing", dumpOf ("Listed Name", 2, 2));
    const auto now = dumpOf ("Replaced Name", 14, 3);
    ASSERT_TRUE (DumpFixtures::writeBytes (listed.file, DumpFixtures::concat (now)));

    const auto outcome = upload (request ({listed}, slotList ({90})));

    EXPECT_EQ (*instrument->getPreset (90), now);
    EXPECT_EQ (sink.written, (std::vector<WrittenSlot>{{90, "Replaced Name", 14}}));
    EXPECT_EQ (outcome.uploadedSlots, slotList ({90}));
}

TEST_F (UploadJobTest, SlotsPastTheDeviceAreNeverAddressed)
{
    // 1025 would travel as the address of slot 1.
    instrument->setPreset (1, "Slot One", 1);
    const auto slotOne = *instrument->getPreset (1);
    const auto dump = dumpOf ("Misplaced", 3, 2);
    const auto file = presetFile ("misplaced", dump);

    // The same file three times. 1025 and 0 lie outside the device and are dropped, so only slot 6
    // is written and only one dump's parts reach the instrument, while slot 1 keeps its preset.
    const auto outcome = upload (request ({file, file, file}, slotList ({1025, 0, 6})));

    EXPECT_EQ (*instrument->getPreset (1), slotOne);
    EXPECT_EQ (instrument->countReceived (0x13), static_cast<int> (dump.size()));
    EXPECT_EQ (outcome.uploadedSlots, slotList ({6}));
}

// Six presets of two or three parts go to non-adjacent slots. Each row interrupts after two are
// stored, either from the progress callback between presets or while the third is being sent.
// Either way the first two stay written, the third and later ones come back as remaining, and only
// an unplug marks the outcome resumable.
TEST_F (UploadJobTest, AStopOrUnplugDuringTheThirdOfSixLeavesTheLastFour)
{
    struct Case
    {
        const char* name;
        bool unplug;  // otherwise the user stops
        bool between; // after the second preset, otherwise while the third is being stored
    };
    const Case cases[] = {{"unplugged during", true, false},
                          {"unplugged between", true, true},
                          {"stopped during", false, false},
                          {"stopped between", false, true}};

    std::vector<Dump> dumps;
    juce::Array<LibraryPreset> presets;
    for (int i = 0; i < 6; ++i)
    {
        dumps.push_back (dumpOf ("Six " + std::to_string (i), i, 2 + i % 2));
        presets.add (presetFile ("six " + juce::String (i), dumps.back()));
    }
    const auto slots = slotList ({30, 31, 40, 41, 50, 51});

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Undoes the previous row: clears the faults, plugs back in if it was unplugged, reopens
        // the ports, empties the target slots and resets the counters and sink.
        instrument->setFaults ({});
        if (!instrument->isPluggedIn())
            ports.plug (instrument);
        ASSERT_TRUE (device->ensurePortsOpen());
        for (const auto slot : slots)
            instrument->clearSlot (slot);
        instrument->resetCounters();
        sink.written.clear();
        sink.progress.clear();

        const auto interrupt = [this, &c]
        {
            if (c.unplug)
                unplugAndClose();
            else
                device->signalStop();
        };
        // Fires when the second preset is done. Between rows interrupt right there; during rows
        // silence 0x13, so the third preset's store gets no answer and the job stays inside it.
        sink.onProgress = [&] (int done, int)
        {
            if (done != 2)
                return;
            if (c.between)
                interrupt();
            else
                setFaults ([] (auto& f) { f.silentCommands = {0x13}; });
        };

        auto running = startJob<UploadOutcome> ([toSend = request (presets, slots)] (JobContext& context)
                                                { return runUploadJob (context, toSend); });
        if (!c.between)
        {
            // One part of the third preset has arrived, so the interrupt lands mid-store.
            ASSERT_TRUE (waitFor (
                [&] {
                    return instrument->countReceived (0x13) == partsIn ({dumps[0], dumps[1]}) + 1;
                }));
            interrupt();
        }
        const auto outcome = finish (*running);
        // The callback captures interrupt, a local of this iteration, by reference, so it is
        // cleared before that local goes away.
        sink.onProgress = nullptr;

        EXPECT_EQ (outcome.uploadedSlots, slotList ({30, 31}));
        EXPECT_EQ (sink.written.size(), 2u);
        // Progress never reaches 3, because the interrupted preset is not counted.
        EXPECT_EQ (sink.progress.back(), std::make_pair (2, 6));
        EXPECT_EQ (outcome.stopped, !c.unplug);
        EXPECT_EQ (outcome.disconnected, c.unplug);
        EXPECT_EQ (outcome.resumable, c.unplug);
        // Remaining starts at the interrupted third preset and its slot, in the request's order.
        EXPECT_EQ (outcome.remainingSlots, slotList ({40, 41, 50, 51}));
        ASSERT_EQ (outcome.remainingPresets.size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (outcome.remainingPresets[i].file, presets[i + 2].file);
        EXPECT_EQ (*instrument->getPreset (31), dumps[1]);
        // The interrupted store left slot 40 with no preset at all.
        EXPECT_FALSE (instrument->getPreset (40).has_value());
        EXPECT_EQ (uploadStatusText (outcome, "Halvorn"),
                   c.unplug ? "Upload stopped - Halvorn disconnected (uploaded 2 of 6)"
                            : "Upload stopped - uploaded 2 of 6");
    }
}
} // namespace
