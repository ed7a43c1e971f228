// Storing library presets into the instrument's slots, as a user does it. What the instrument
// holds afterwards is read back from the simulator, byte for byte.
#include "TransferTestSupport.h"

namespace
{
// Every test starts from the instrument's state before open(), adds preset files to the library
// folder and rescans, then selects library rows and device slots and presses Upload. It checks the
// status line, any question asked and the bytes the simulator then holds, slot by slot.
class UploadTest : public TransferTest
{
protected:
    // A preset file in the library folder; returns its parts as the instrument would store them.
    SysexParts addFile (const juce::String& fileName, const juce::String& presetName, uint32_t seed)
    {
        // The returned parts are exactly what later getPreset comparisons expect to find stored in
        // a slot.
        auto parts = SimulatedSysex::makePreset (SimulatedModel::halvorn(), presetName, 4, 3, seed);
        juce::MemoryBlock bytes;
        // The file is the parts laid back to back in their order, with nothing between them.
        for (const auto& part : parts)
            bytes.append (part.data(), part.size());
        // A failed write is reported as a non-fatal failure, and the parts are still returned, so
        // the test goes on.
        EXPECT_TRUE (library().getChildFile (fileName).replaceWithData (bytes.getData(), bytes.getSize()));
        return parts;
    }

    // A file added after open() is only listed once the folder is read again, which is why the
    // tests call this after each addFile.
    void rescan() { editor().rebuildLibraryFromFolder (library().getFullPathName()); }

    // Rows are matched by exact name in the rows the pane shows now, so a hidden row cannot be
    // selected. A name that is listed twice selects both rows, and a name that is not listed
    // selects nothing, without any failure.
    void selectLibrary (const juce::StringArray& names)
    {
        auto& pane = editor().getLibraryPane();
        // Clearing first keeps a selection from an earlier step of the same test out of the new
        // one.
        pane.clearSelection();
        juce::SparseSet<int> rows;
        const auto& shown = pane.filteredLibrary;
        for (int row = 0; row < shown.size(); ++row)
            if (names.contains (shown[row].name))
                rows.addRange ({row, row + 1});
        pane.getList().setSelectedRows (rows);
    }

    // Calls the rail's upload handler directly, which gives the same path as a click on the
    // button.
    void pressUpload() { editor().getTransferRail().onUpload(); }

    // Changes one data byte of a part of a library file, as a damaged copy would; its checksum
    // stays as it was.
    SysexParts damage (const juce::String& fileName, SysexParts parts)
    {
        auto& part = parts[1];
        part[part.size() - 5] ^= 0x01;
        juce::MemoryBlock bytes;
        for (const auto& each : parts)
            bytes.append (each.data(), each.size());
        EXPECT_TRUE (library().getChildFile (fileName).replaceWithData (bytes.getData(), bytes.getSize()));
        // Returns the damaged parts, so a test can compare them with what the instrument stores
        // after Send Anyway.
        return parts;
    }

    // The library row of this name: whether it is marked damaged, and its tooltip.
    std::pair<bool, juce::String> libraryMark (const juce::String& name)
    {
        // Takes the first row with exactly this name.
        auto& pane = editor().getLibraryPane();
        const auto& shown = pane.filteredLibrary;
        for (int row = 0; row < shown.size(); ++row)
            if (shown[row].name == name)
                return {shown[row].damaged, pane.getTooltipForRow (row)};
        // A missing row returns {false, empty}, which looks like an unmarked row, but the test is
        // already failed here.
        ADD_FAILURE() << name << " is not listed";
        return {};
    }
};
} // namespace

// One preset onto an occupied slot gets a question that names the preset now in it. Only Overwrite
// and Cancel are offered, with no empty-slot choice.
TEST_F (UploadTest, OneOntoAFilledSlotAsksInTheOnePresetForm)
{
    halvorn->setPreset (12, "Warm Pad", 3);
    const auto bass = addFile ("Bass.syx", "Bass", 1);
    auto& app = open();
    rescan();

    selectLibrary ({"Bass"});
    selectSlots ({12});
    pressUpload();
    ASSERT_TRUE (waitForAlert ("Slot occupied"));
    EXPECT_EQ (AppTest::alertMessage(), "Slot 12 contains \"Warm Pad\". Overwrite it?");
    EXPECT_EQ (AppTest::alertButtons(), juce::StringArray ({"Overwrite", "Cancel"}));
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Overwrite"));
    ASSERT_TRUE (waitForEnd ("Uploaded"));
    EXPECT_EQ (app.status(), "Uploaded 1 preset to Halvorn: slot 12");
    EXPECT_EQ (halvorn->getPreset (12), bass);
    // Device rows count from zero while slots count from one, so row 11 is slot 12.
    EXPECT_EQ (app.deviceRowNames()[11], "Bass");

    // Cancel leaves the slot alone.
    selectLibrary ({"Bass"});
    // Slot 1 holds a preset from the start, since the occupied question appears.
    selectSlots ({1});
    pressUpload();
    ASSERT_TRUE (waitForAlert ("Slot occupied"));
    // The snapshot is taken while the question is open, so the comparison covers only what Cancel
    // does.
    const auto first = halvorn->getPreset (1);
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Cancel"));
    EXPECT_EQ (app.status(), "Upload cancelled");
    EXPECT_EQ (halvorn->getPreset (1), first);
}

// Starting at slot 20, three presets plan slots 20, 21 and 22, and two of them (20 and 22) are
// filled. Use empty slots goes forward from there and skips filled slots: A goes to 21, 22 is
// skipped, B goes to 23 and C goes to 24.
TEST_F (UploadTest, UseEmptySlotsKeepsTheOrderAndSkipsTheFilledOnes)
{
    halvorn->clearSlot (21);
    halvorn->setPreset (22, "Filled", 2);
    const auto a = addFile ("A.syx", "A", 1);
    const auto b = addFile ("B.syx", "B", 2);
    const auto c = addFile ("C.syx", "C", 3);
    auto& app = open();
    rescan();
    // These snapshots prove that the two filled slots are left untouched.
    const auto twenty = halvorn->getPreset (20);
    const auto twentyTwo = halvorn->getPreset (22);

    selectLibrary ({"A", "B", "C"});
    selectSlots ({20});
    pressUpload();
    ASSERT_TRUE (waitForAlert ("Slot occupied"));
    EXPECT_EQ (AppTest::alertMessage(), "This upload will overwrite 2 existing presets");
    EXPECT_EQ (AppTest::alertButtons(), juce::StringArray ({"Overwrite", "Use empty slots", "Cancel"}));
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Use empty slots"));
    ASSERT_TRUE (waitForEnd ("Uploaded"));
    EXPECT_EQ (app.status(), "Uploaded 3 presets to Halvorn: slots 21, 23, 24");
    EXPECT_EQ (halvorn->getPreset (21), a);
    EXPECT_EQ (halvorn->getPreset (23), b);
    EXPECT_EQ (halvorn->getPreset (24), c);
    EXPECT_EQ (halvorn->getPreset (20), twenty);
    EXPECT_EQ (halvorn->getPreset (22), twentyTwo);
}

// A 005_ prefix names slot 5 as the target. Because slot 5 is empty, no question is asked, even
// though two files claim it.
TEST_F (UploadTest, FreeAndPrefixedUploadsNeverAsk)
{
    const auto lead = addFile ("005_Lead.syx", "Lead", 1);
    addFile ("005_Bass.syx", "Bass", 2);
    halvorn->clearSlot (5);
    auto& app = open();
    rescan();

    // Both name slot 5: the first in library order goes there once, the other is skipped.
    selectLibrary ({"Lead", "Bass"});
    pressUpload();
    ASSERT_TRUE (waitForEnd ("Uploaded"));
    EXPECT_EQ (EditorHarness::findAlert(), nullptr);
    EXPECT_EQ (app.status(), "Uploaded 1 preset to Halvorn (1 skipped): slot 5");
    // At least one message of this kind reached the simulator.
    EXPECT_EQ (halvorn->countReceived (0x13) > 0, true);
    const auto stored = halvorn->getSlotName (5);
    // The test does not fix which of the two files comes first in library order, so either name is
    // accepted.
    EXPECT_TRUE (stored == "Bass" || stored == "Lead");

    // A free upload fills the first empty slots.
    const auto free = addFile ("Free.syx", "Free", 7);
    rescan();
    selectLibrary ({"Free"});
    pressUpload();
    ASSERT_TRUE (waitForEnd ("Uploaded"));
    EXPECT_EQ (app.status(), "Uploaded 1 preset to Halvorn: slot 21");
    EXPECT_EQ (halvorn->getPreset (21), free);
    // Kept only to create the file.
    juce::ignoreUnused (lead);
}

TEST_F (UploadTest, AFullDeviceAndTheEndOfTheSlots)
{
    for (int i = 0; i < 5; ++i)
        addFile ("P" + juce::String (i) + ".syx", "P" + juce::String (i), static_cast<uint32_t> (i + 1));
    // Every slot from 1 to 360 is filled, so a free upload has nowhere to go.
    halvorn->fillWithPresets (360);
    auto& app = open();
    rescan();

    selectLibrary ({"P0"});
    pressUpload();
    // The status is checked without waiting, so the refusal is given at once and no transfer
    // starts.
    EXPECT_EQ (app.status(), "Device is full - no free slots");

    // Five presets from slot 358: three fit.
    selectLibrary ({"P0", "P1", "P2", "P3", "P4"});
    selectSlots ({358});
    pressUpload();
    ASSERT_TRUE (waitForAlert ("Slot occupied"));
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Overwrite"));
    ASSERT_TRUE (waitForEnd ("Uploaded"));
    EXPECT_EQ (app.status(), "Uploaded 3 presets to Halvorn (2 skipped): slots 358...360");
    EXPECT_EQ (halvorn->getSlotName (360), "P2");
}

// A refused slot is not retried elsewhere. A goes to 21, B is refused at 22 and C still goes to
// 23.
TEST_F (UploadTest, ARefusedStoreIsNeverShownAsWritten)
{
    const auto a = addFile ("A.syx", "A", 1);
    addFile ("B.syx", "B", 2);
    const auto c = addFile ("C.syx", "C", 3);
    auto& app = open();
    rescan();
    setFaults ([] (auto& faults) { faults.refusedSlots = {22}; });

    selectLibrary ({"A", "B", "C"});
    pressUpload();
    ASSERT_TRUE (waitForEnd ("Uploaded"));
    EXPECT_EQ (app.status(), "Uploaded 2 of 3 presets to Halvorn");
    EXPECT_EQ (halvorn->getPreset (21), a);
    EXPECT_FALSE (halvorn->getPreset (22).has_value());
    EXPECT_EQ (halvorn->getPreset (23), c);
    // Row 21 is slot 22, and row 22 is slot 23.
    EXPECT_EQ (app.deviceRowNames()[21], "") << "the refused slot stays empty in the list";
    EXPECT_EQ (app.deviceRowNames()[22], "C");
}

// Each preset has its own seed (10 to 15), so a preset landing in the wrong slot would not compare
// equal.
TEST_F (UploadTest, AnUnpluggedUploadResumesToItsPlannedSlots)
{
    juce::Array<SysexParts> parts;
    juce::StringArray names;
    for (int i = 0; i < 6; ++i)
    {
        names.add ("U" + juce::String (i));
        parts.add (addFile (names[i] + ".syx", names[i], static_cast<uint32_t> (10 + i)));
    }
    auto& app = open();
    rescan();

    // The six slots, listed as empty, are first asked what they hold now (six messages); then two
    // presets of three parts each are stored and read back (four messages each); the third is
    // cut short.
    setFaults ([] (auto& faults) { faults.vanishAfterMessages = 16; });
    selectLibrary (names);
    pressUpload();
    // Waits on a prefix because the status line goes on with counts after it.
    ASSERT_TRUE (tickUntilStatusStarts ("Upload stopped"));
    EXPECT_EQ (app.status(), "Upload stopped - Halvorn disconnected (uploaded 2 of 6)");
    EXPECT_EQ (halvorn->getPreset (21), parts[0]);
    EXPECT_EQ (halvorn->getPreset (22), parts[1]);

    // Faults are cleared before plugging back in, so the resumed upload is not cut short again.
    halvorn->setFaults ({});
    ports.plug (halvorn);
    ASSERT_TRUE (app.waitUntilReady());
    ASSERT_TRUE (waitForAlert ("Upload was interrupted"));
    EXPECT_EQ (AppTest::alertMessage(), "4 presets left to go.");
    // Counters are reset just before Resume, so the count at the end covers only the resumed run.
    halvorn->resetCounters();
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Resume"));
    ASSERT_TRUE (waitForEnd ("Uploaded"));
    EXPECT_EQ (EditorHarness::findAlert(), nullptr) << "no new question";
    // The remaining four go to their planned slots 23 to 26 without the question being asked
    // again.
    EXPECT_EQ (app.status(), "Uploaded 4 presets to Halvorn: slots 23...26");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (halvorn->getPreset (21 + i), parts[i]) << i;
    // 4 presets × 3 parts = 12. U0 and U1 are not sent again, and U2 is sent again in full.
    EXPECT_EQ (halvorn->countReceived (0x13), 12) << "exactly the last four, three parts each";
}

// A second instrument is present so that, once the first is unplugged, the app has another
// instrument to switch to while the question is still open.
TEST_F (UploadTest, ADeviceSwitchWhileAskingCancelsTheUpload)
{
    auto other = ports.addInstrument (SimulatedModel::halvorn(), "Halvorn-2");
    other->fillWithPresets (3);
    addFile ("A.syx", "A", 1);
    auto& app = open();
    rescan();

    selectLibrary ({"A"});
    selectSlots ({1});
    const auto before = halvorn->getPreset (1);
    pressUpload();
    ASSERT_TRUE (waitForAlert ("Slot occupied"));

    ports.unplug (halvorn);
    ASSERT_TRUE (app.tickUntil ([&] { return isCurrent (other); }));
    // The answer comes after the switch, so it must not be applied to the new instrument.
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Overwrite"));
    EXPECT_EQ (app.status(), "Device changed - upload cancelled");
    EXPECT_EQ (other->countReceived (0x13), 0);
    // Reads the unplugged simulator directly. Its slot 1 is unchanged.
    EXPECT_EQ (halvorn->getPreset (1), before);
}

TEST_F (UploadTest, ADamagedFileIsMarkedAndSentOnlyWhenTheUserSaysSo)
{
    const auto good = addFile ("Good.syx", "Good", 1);
    const auto damaged = damage ("Damaged.syx", addFile ("Damaged.syx", "Damaged", 2));
    auto& app = open();
    rescan();

    // An intact file has no mark and an empty tooltip.
    EXPECT_EQ (libraryMark ("Good"), std::make_pair (false, juce::String()));
    const auto [marked, tooltip] = libraryMark ("Damaged");
    EXPECT_TRUE (marked);
    EXPECT_TRUE (tooltip.startsWith ("Damaged file: its checksum does not match")) << tooltip;

    // Slot 22 starts empty, and these bytes are the reference for "nothing was written".
    const auto empty = presetBytes (22);

    // Leave Out sends the others and names the one left out.
    selectLibrary ({"Good", "Damaged"});
    selectSlots ({21, 22});
    pressUpload();
    ASSERT_TRUE (waitForAlert ("Damaged preset file"));
    EXPECT_EQ (AppTest::alertMessage(),
               "Damaged.syx is damaged: its checksum does not match its contents. Send it "
               "to the instrument anyway?");
    EXPECT_EQ (AppTest::alertButtons(), juce::StringArray ({"Leave Out", "Send Anyway", "Cancel"}));
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Leave Out"));
    ASSERT_TRUE (waitForEnd ("Uploaded"));
    EXPECT_EQ (app.status(), "Uploaded 1 preset to Halvorn: slot 21 - Left out damaged file Damaged.syx");
    EXPECT_EQ (halvorn->getPreset (21), good);
    EXPECT_EQ (presetBytes (22), empty) << "the damaged file was not sent";

    // Cancel sends nothing.
    selectLibrary ({"Damaged"});
    selectSlots ({22});
    pressUpload();
    ASSERT_TRUE (waitForAlert ("Damaged preset file"));
    // With only the damaged file selected, Leave Out would leave nothing to send, so it is not
    // offered.
    EXPECT_EQ (AppTest::alertButtons(), juce::StringArray ({"Send Anyway", "Cancel"}));
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Cancel"));
    EXPECT_EQ (app.status(), "Upload cancelled");
    EXPECT_EQ (presetBytes (22), empty);

    // Send Anyway sends the file's bytes as they are (the store message carries its own checksum).
    selectLibrary ({"Damaged"});
    selectSlots ({22});
    pressUpload();
    ASSERT_TRUE (waitForAlert ("Damaged preset file"));
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Send Anyway"));
    ASSERT_TRUE (waitForEnd ("Uploaded"));
    EXPECT_EQ (app.status(), "Uploaded 1 preset to Halvorn: slot 22");
    const auto stored = halvorn->getPreset (22);
    ASSERT_TRUE (stored.has_value());
    // The parts are compared one to one, apart from each part's last two bytes, which need not
    // match the file.
    ASSERT_EQ (stored->size(), damaged.size());
    for (size_t i = 0; i < damaged.size(); ++i)
        EXPECT_TRUE (std::equal (damaged[i].begin(), damaged[i].end() - 2, (*stored)[i].begin()))
            << "part " << i + 1;
}

// A file is marked damaged by this app's checksum rule until the instrument shows that it uses a
// rule of its own.
TEST_F (UploadTest, TheFilesOfAnInstrumentWithChecksumsOfItsOwnAreNotMarked)
{
    damage ("Own.syx", addFile ("Own.syx", "Own", 1));
    open();
    rescan();
    EXPECT_TRUE (libraryMark ("Own").first) << "an instrument with our checksums: the file is damaged";
    // Drops the first app, so the next open() starts anew with the changed faults.
    harness.reset();

    // Every answer of this one carries a checksum of its own rule.
    setFaults ([] (auto& f) { f.badChecksums = -1; });
    auto& app = open();
    rescan();
    // Ticks the app on each pass and stops when the row is no longer marked, or gives up at the
    // 10000 limit.
    ASSERT_TRUE (app.pumpUntil (
        [&]
        {
            app.tick();
            return !libraryMark ("Own").first;
        },
        10000))
        << "the instrument was seen computing its checksums by a rule of its own";
    EXPECT_TRUE (editor().getProcessor().getSettings().modelsWithOwnChecksums.contains ("Halvorn"))
        << "remembered for the next start";
}

TEST_F (UploadTest, FromAllLibraryFoldersEachRowSendsItsOwnFile)
{
    halvorn->clearSlot (30);
    halvorn->clearSlot (31);
    const auto here = addFile ("Here.syx", "Here", 1);
    // A second folder next to the library holds its own file, which is not part of the library
    // folder.
    const auto other = library().getSiblingFile ("Other folder");
    ASSERT_TRUE (other.createDirectory());
    // Built with other arguments than addFile uses.
    auto thereParts = SimulatedSysex::makePreset (SimulatedModel::halvorn(), "There", 2, 3, 9);
    juce::MemoryBlock bytes;
    for (const auto& part : thereParts)
        bytes.append (part.data(), part.size());
    ASSERT_TRUE (other.getChildFile ("There.syx").replaceWithData (bytes.getData(), bytes.getSize()));
    auto& app = open();
    rescan();
    editor().getLibrary().addUserFolder (other.getFullPathName());
    editor().getLibraryPane().onAllFoldersSelected();
    // Both rows must be shown before selecting, because selectLibrary only sees rows that are
    // shown.
    ASSERT_EQ (editor().getLibraryPane().filteredLibrary.size(), 2);

    selectLibrary ({"Here", "There"});
    selectSlots ({30});
    pressUpload();
    ASSERT_TRUE (waitForEnd ("Uploaded"));
    EXPECT_EQ (app.status(), "Uploaded 2 presets to Halvorn: slots 30, 31");
    EXPECT_EQ (halvorn->getPreset (30), here);
    // The preset from the other folder lands in slot 31, so each row read its own file.
    EXPECT_EQ (halvorn->getPreset (31), thereParts);
}
