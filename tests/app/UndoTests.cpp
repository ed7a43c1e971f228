// Taking back what Tessary wrote to the instrument: every change keeps what it replaced, and Undo
// puts it back, one change at a time. The simulator's slots are compared byte for byte.
#include "TransferTestSupport.h"

#include "core/history/SnapshotStore.h"

namespace
{
// Writes presets into the library folder and uploads them through the editor, then drives Undo and
// Redo through their confirmation questions. It also snapshots the simulator's slots so they can
// be compared whole.
class UndoTest : public TransferTest
{
protected:
    SysexParts addFile (const juce::String& name, uint32_t seed)
    {
        // Different seeds give each file different contents, so slots written from different files
        // never compare equal.
        auto parts = SimulatedSysex::makePreset (SimulatedModel::halvorn(), name, 4, 3, seed);
        juce::MemoryBlock bytes;
        for (const auto& part : parts)
            bytes.append (part.data(), part.size());
        // The file holds every part of the preset back to back under the name given, and the parts
        // are returned for comparison.
        EXPECT_TRUE (
            library().getChildFile (name + ".syx").replaceWithData (bytes.getData(), bytes.getSize()));
        return parts;
    }

    // How the "Slot occupied" question is answered, since a key press and a click travel different
    // paths.
    enum class Answer
    {
        byClick,
        byReturnKey
    };

    void uploadOnto (const juce::StringArray& names, std::initializer_list<int> firstSlot,
                     Answer answer = Answer::byClick)
    {
        // The library is rebuilt from the folder, so files written just before appear as rows.
        editor().rebuildLibraryFromFolder (library().getFullPathName());
        auto& pane = editor().getLibraryPane();
        juce::SparseSet<int> rows;
        for (int row = 0; row < pane.filteredLibrary.size(); ++row)
            if (names.contains (pane.filteredLibrary[row].name))
                rows.addRange ({row, row + 1});
        pane.getList().setSelectedRows (rows);
        // An empty list selects no slot; the upload then goes to the first free slots, 21 onward
        // after the 20 filled ones.
        selectSlots (firstSlot);
        editor().doUpload();
        // The question comes only when a target slot is filled, so the short timeout simply runs
        // out when all targets are empty.
        if (waitForAlert ("Slot occupied", 500))
        {
            if (answer == Answer::byReturnKey)
                PaneTest::pressKey (*EditorHarness::findAlert(), juce::KeyPress (juce::KeyPress::returnKey));
            else
                EXPECT_TRUE (EditorHarness::pressAlertButton ("Overwrite"));
        }
        EXPECT_TRUE (waitForEnd ("Uploaded"));
    }

    void undo (const juce::String& expectedStatus)
    {
        ASSERT_TRUE (editor().canUndoDeviceChange());
        editor().undoLastDeviceChange();
        ASSERT_TRUE (waitForAlert ("Undo Last Device Change"));
        ASSERT_TRUE (EditorHarness::pressAlertButton ("Undo"));
        ASSERT_TRUE (waitForEnd ("Restored"));
        EXPECT_EQ (harness->status(), expectedStatus);
    }

    // Redo through its key, as the user presses it.
    void redo (const juce::String& expectedStatus)
    {
        // Sent through the app commands, the redo key opens the same question a menu item would.
        ASSERT_TRUE (editor().getAppCommands().keyPressed (AppCommands::redoKey()));
        ASSERT_TRUE (waitForAlert ("Redo Last Device Change"));
        ASSERT_TRUE (EditorHarness::pressAlertButton ("Redo"));
        ASSERT_TRUE (waitForEnd ("Restored"));
        EXPECT_EQ (harness->status(), expectedStatus);
    }

    // An empty slot is held as an empty optional, so comparing two maps compares every slot's
    // bytes or emptiness.
    std::map<int, std::optional<SysexParts>> slotsNow (std::initializer_list<int> slots)
    {
        std::map<int, std::optional<SysexParts>> held;
        for (const auto slot : slots)
            held[slot] = halvorn->getPreset (slot);
        return held;
    }
};
} // namespace

TEST_F (UndoTest, AnUploadOverFilledSlotsIsTakenBack)
{
    auto& app = open();
    addFile ("A", 1);
    addFile ("B", 2);
    addFile ("C", 3);
    const auto before = slotsNow ({5, 6, 7});

    uploadOnto ({"A", "B", "C"}, {5});
    EXPECT_EQ (app.status(), "Uploaded 3 presets to Halvorn: slots 5...7");
    ASSERT_NE (slotsNow ({5, 6, 7}), before);

    // Every preset and record kept lives in the data folder of the temporary home.
    int kept = 0;
    // Every .syx and .xml file under the temporary home that is not in the library must sit under
    // Tessary/snapshots in the data folder.
    for (const auto& file : home.get().findChildFiles (juce::File::findFiles, true, "*.syx;*.xml"))
    {
        if (file.isAChildOf (library()))
            continue;
        EXPECT_TRUE (file.isAChildOf (home.dataHome().getChildFile ("Tessary/snapshots")))
            << file.getFullPathName();
        ++kept;
    }
    EXPECT_EQ (kept, 4) << "three presets and the record of the change";

    undo ("Restored 3 slots on Halvorn");
    EXPECT_EQ (slotsNow ({5, 6, 7}), before);
    // Rows count from zero, so row 4 shows slot 5.
    EXPECT_EQ (app.deviceRowNames()[4], halvorn->getSlotName (5));

    // The Undo kept what it overwrote: Redo puts the upload back.
    redo ("Restored 3 slots on Halvorn");
    EXPECT_NE (slotsNow ({5, 6, 7}), before);
    EXPECT_EQ (halvorn->getSlotName (5), "A");
    EXPECT_EQ (app.deviceRowNames()[4], "A");
}

TEST_F (UndoTest, TheUndoKeyWorksRightAfterAQuestionWasAnsweredByKey)
{
    open();
    addFile ("A", 1);
    // In a window like the standalone one: keys arrive at the window, not at the editor.
    AppTest::WrapperWindow window (editor());
    // Waits until no alert is left, so the next key reaches the window rather than a closing
    // dialog.
    const auto waitForNoAlert = [this]
    { return harness->pumpUntil ([] { return EditorHarness::findAlert() == nullptr; }); };

    uploadOnto ({"A"}, {5}, Answer::byReturnKey);
    ASSERT_TRUE (waitForNoAlert());
    // The undo key goes to the wrapper window right after the return key answered the question.
    // The question it opens shows that keys still reach the editor's commands.
    PaneTest::pressKey (window, AppCommands::undoKey());
    ASSERT_TRUE (waitForAlert ("Undo Last Device Change", 2000)) << "the key after the question acts";

    // Escape dismisses that question too, and the next key still reaches the window.
    PaneTest::pressKey (*EditorHarness::findAlert(), juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (waitForNoAlert());
    PaneTest::pressKey (window, AppCommands::undoKey());
    ASSERT_TRUE (waitForAlert ("Undo Last Device Change", 2000));
    EXPECT_TRUE (EditorHarness::pressAlertButton ("Cancel"));
}

TEST_F (UndoTest, SlotsThatWereEmptyAreEmptiedAgain)
{
    auto& app = open();
    addFile ("A", 1);
    addFile ("B", 2);

    // No slot is selected, so the two presets go to slots 21 and 22, which were empty.
    uploadOnto ({"A", "B"}, {});
    EXPECT_EQ (app.status(), "Uploaded 2 presets to Halvorn: slots 21, 22");
    undo ("Restored 2 slots on Halvorn");
    EXPECT_FALSE (halvorn->getPreset (21).has_value());
    EXPECT_FALSE (halvorn->getPreset (22).has_value());
    EXPECT_EQ (app.deviceRowNames()[20], "");
    // After the undo, the two slots are empty again and the used count is back to the 20 filled at
    // setup.
    EXPECT_EQ (editor().getDevicePane().getUsedSlots(), 20);
}

TEST_F (UndoTest, UndoStepsBackThroughDeleteAndRenameAndRedoStepsForward)
{
    auto& app = open();
    const auto start = slotsNow ({2, 3, 9});

    selectSlots ({2, 3});
    editor().doDelete();
    ASSERT_TRUE (waitForAlert ("Delete requested"));
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Delete"));
    ASSERT_TRUE (waitForEnd ("Deleted"));

    // The rename goes through the device pane's commit handler, as an edit in the list would, and
    // asks for confirmation.
    editor().getDevicePane().onRenameCommitted (9, "Renamed");
    ASSERT_TRUE (waitForAlert ("Rename sound"));
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Rename"));
    ASSERT_TRUE (waitForEnd ("Renamed"));
    ASSERT_EQ (halvorn->getSlotName (9), "Renamed");

    undo ("Restored 1 slot on Halvorn");
    EXPECT_EQ (slotsNow ({9}), (std::map<int, std::optional<SysexParts>>{{9, start.at (9)}}));
    // The first undo takes back only the rename; slot 2 stays deleted.
    EXPECT_FALSE (halvorn->getPreset (2).has_value()) << "only the last change";

    // The next Undo steps back to the delete, not to the Undo just made.
    undo ("Restored 2 slots on Halvorn");
    EXPECT_EQ (slotsNow ({2, 3, 9}), start);
    ASSERT_TRUE (editor().getAppCommands().keyPressed (AppCommands::undoKey()));
    // With both changes undone, the undo key reports that nothing is left rather than undoing an
    // undo.
    EXPECT_EQ (harness->status(), "Nothing to undo on Halvorn");

    // Redo steps forward again: the delete first, then the rename.
    redo ("Restored 2 slots on Halvorn");
    EXPECT_FALSE (halvorn->getPreset (2).has_value());
    EXPECT_FALSE (halvorn->getPreset (3).has_value());
    EXPECT_EQ (slotsNow ({9}), (std::map<int, std::optional<SysexParts>>{{9, start.at (9)}}));
    redo ("Restored 1 slot on Halvorn");
    EXPECT_EQ (halvorn->getSlotName (9), "Renamed");
    EXPECT_EQ (app.deviceRowNames()[8], "Renamed");
    // After both redos, nothing is left to redo.
    ASSERT_TRUE (editor().getAppCommands().keyPressed (AppCommands::redoKey()));
    EXPECT_EQ (harness->status(), "Nothing to redo on Halvorn");
}

TEST_F (UndoTest, ASlotWhosePresetCannotBeKeptIsLeftAlone)
{
    auto& app = open();
    addFile ("A", 1);
    addFile ("B", 2);
    const auto sixth = halvorn->getPreset (6);
    // The simulator withholds slot 6's dump, so its preset cannot be read and kept before the
    // upload.
    setFaults ([] (auto& faults) { faults.withheldDumps = {6}; });

    uploadOnto ({"A", "B"}, {5});
    EXPECT_EQ (
        app.status(),
        "Uploaded 1 of 2 presets to Halvorn - 1 slot left unchanged: its preset could not be saved first");
    // Slot 6 keeps its old preset while slot 5 still receives A, giving 1 of 2 uploaded.
    EXPECT_EQ (halvorn->getPreset (6), sixth);
    EXPECT_EQ (halvorn->getSlotName (5), "A");
}

TEST_F (UndoTest, AnUnpluggedUndoIsResumed)
{
    auto& app = open();
    for (const auto* name : {"A", "B", "C", "D"})
        addFile (name, static_cast<uint32_t> (name[0]));
    const auto before = slotsNow ({1, 2, 3, 4});
    uploadOnto ({"A", "B", "C", "D"}, {1});

    // Slots 1 and 2 are read, restored and read back (11 messages); the instrument is gone
    // while slot 3 is being read.
    setFaults ([] (auto& faults) { faults.vanishAfterMessages = 12; });
    editor().undoLastDeviceChange();
    ASSERT_TRUE (waitForAlert ("Undo Last Device Change"));
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Undo"));
    ASSERT_TRUE (tickUntilStatusStarts ("Undo stopped"));

    // Faults are cleared and the instrument is plugged back in, so the interrupted undo can be
    // offered again.
    halvorn->setFaults ({});
    ports.plug (halvorn);
    ASSERT_TRUE (app.waitUntilReady());
    // Counters restart here, so the count below covers only what the resume sends.
    halvorn->resetCounters();
    ASSERT_TRUE (waitForAlert ("Undo was interrupted"));
    EXPECT_EQ (AppTest::alertMessage(), "2 presets left to go.");
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Resume"));
    ASSERT_TRUE (waitForEnd ("Restored"));
    EXPECT_EQ (slotsNow ({1, 2, 3, 4}), before);
    // The count equals the parts of slots 3 and 4 together, so slots 1 and 2 were not written a
    // second time.
    EXPECT_EQ (static_cast<size_t> (halvorn->countReceived (0x13)),
               before.at (3)->size() + before.at (4)->size())
        << "the resume stored exactly the two slots left";
}

TEST_F (UndoTest, TheQuestionNamesSlotsEditedOnTheInstrumentSince)
{
    auto& app = open();
    addFile ("A", 1);
    addFile ("B", 2);
    uploadOnto ({"A", "B"}, {10});

    // Someone renames slot 11 on the instrument itself; the names are read again.
    halvorn->setPreset (11, "Edited On Device", 2);
    app.connection().updateConnection (true);
    ASSERT_TRUE (app.waitUntilReady());

    editor().undoLastDeviceChange();
    ASSERT_TRUE (waitForAlert ("Undo Last Device Change"));
    EXPECT_EQ (AppTest::alertMessage(), "Undo the upload of 2 presets to slots 10, 11?\n"
                                        "Slot 11 was changed on the instrument since then.");
    // Cancelling writes nothing and leaves the change still available to undo.
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Cancel"));
    EXPECT_EQ (halvorn->getSlotName (11), "Edited On Device") << "nothing written";
    EXPECT_TRUE (editor().canUndoDeviceChange());
}
