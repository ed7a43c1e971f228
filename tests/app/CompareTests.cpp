// "Compare Device with Library" as a user runs it against a simulated Halvorn. Every mark is
// checked against what the instrument really holds, compared byte by byte with the library's
// files.
#include "TransferTestSupport.h"

#include "core/library/PresetContent.h"
#include "core/protocol/MidiSysex.h"

namespace
{
using SoundIdentity::Mark;
using Dump = SoundIdentity::Dump;

// The command byte of a dump request; counting it on the simulated instrument shows how many slots
// the editor read.
constexpr unsigned char dumpRequestCommand = 0x12;

// Adds helpers that change the simulated instrument's presets, and helpers that work out each
// slot's correct mark from the instrument's data and the folder's files, independently of the
// editor.
class CompareTest : public TransferTest
{
protected:
    // A backup into a new folder of the library folder, which the Library pane then shows.
    juce::File backUp()
    {
        // The backup leaves the Library pane showing its new folder, so the selected folder read
        // afterwards is that folder; if the backup has not completed within 10000 ms, the
        // expectation fails.
        editor().doBackUpDevice();
        // Not the per-preset "Backed up <name>": the completion, which shows the new folder.
        EXPECT_TRUE (harness->pumpUntil (
            [this] { return harness->status().startsWith ("Backed up 20 presets from Halvorn to "); },
            10000));
        return juce::File (editor().getLibraryPane().getSelectedFolder());
    }

    // Chooses the command and answers its question.
    void compare (const juce::String& expectedStart = "Halvorn:")
    {
        // Chooses the command through the same path as the app menu, so its question alert appears
        // as it would for a user.
        editor().getAppCommands().appMenuItemChosen (AppCommands::compareWithLibrary);
        ASSERT_TRUE (waitForAlert ("Compare Device with Library"));
        ASSERT_TRUE (EditorHarness::pressAlertButton ("Compare"));
        // expectedStart lets a caller wait for another ending, such as the stop status, instead of
        // the summary that begins with the device name.
        ASSERT_TRUE (waitForEnd (expectedStart));
    }

    // Takes the dump by value, rewrites the name in its first message and recomputes that
    // message's checksum, so the copy is still a valid dump; with an empty name, two dumps that
    // differ only in name become equal, which trueMark relies on.
    static Dump withName (Dump dump, const juce::String& name)
    {
        MidiSysex::overwriteDumpName (HalvornData::getDeviceInfo(), dump.front(), name);
        MidiSysex::computeChecksum (dump.front());
        return dump;
    }

    void changeData (int slot)
    {
        auto dump = *halvorn->getPreset (slot);
        auto& last = dump.back();
        // Flipping one bit of a data byte in the last message makes a different sound.
        last[10] ^= 0x08;
        // Another sound, not damage: its checksum is right.
        last[last.size() - 2] = SimulatedSysex::checksumOf (last.data(), last.size());
        // Stored as the slot's new parts, so the next read of the slot returns the changed sound.
        halvorn->setPresetParts (slot, dump);
    }

    void renameOnInstrument (int slot, const juce::String& name)
    {
        // Only the name changes, so the sound matches its library file once names are ignored,
        // which gives savedUnderOtherName.
        halvorn->setPresetParts (slot, withName (*halvorn->getPreset (slot), name));
    }

    // What the instrument holds, compared with every file of the folder.
    Mark trueMark (int slot, const juce::File& folder) const
    {
        // An empty slot has no mark. An exact match with any file means saved and ends the search
        // at once. A match found only once both names are cleared raises the notInLibrary default
        // to savedUnderOtherName, but the search goes on for an exact match; for example, slot 7
        // renamed "Glass Lead" matches its backup file only without names.
        const auto held = halvorn->getPreset (slot);
        if (!held.has_value())
            return Mark::none;
        auto mark = Mark::notInLibrary;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.syx"))
        {
            juce::MemoryBlock block;
            file.loadFileAsData (block);
            const auto onDisk = MidiSysex::parseMessages (block);
            if (PresetContent::sameContent (*held, onDisk))
                return Mark::saved;
            if (PresetContent::sameContent (withName (*held, {}), withName (onDisk, {})))
                mark = Mark::savedUnderOtherName;
        }
        return mark;
    }

    void expectMarksAreTheTruth (const juce::File& folder)
    {
        const auto& pane = editor().getDevicePane();
        // Checks up to slot 40, so slots that hold no preset must show no mark either, as trueMark
        // gives for them.
        for (int slot = 1; slot <= 40; ++slot)
            EXPECT_EQ (pane.getDeviceModel()->getMark (slot), trueMark (slot, folder)) << "slot " << slot;
    }

    juce::Array<int> rowsShown()
    {
        juce::Array<int> slots;
        // filteredDevice is the list after the pane's filter, so this gives the slots of the
        // visible rows, in the order they are shown.
        for (const auto& slot : editor().getDevicePane().filteredDevice)
            slots.add (slot.slot);
        return slots;
    }

    // The id of a right-click menu item of the Device pane, and whether it is enabled.
    static std::pair<int, bool> menuItem (juce::PopupMenu menu, const juce::String& text)
    {
        // Returns the id and enabled flag of the first item with exactly this text; when no item
        // has it, the result is id 0 and disabled, so a check of the flag fails instead of
        // crashing.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == text)
                return {it.getItem().itemID, it.getItem().isEnabled};
        return {0, false};
    }
};
} // namespace

TEST_F (CompareTest, ABackupIsAllSavedAndChangesOnTheInstrumentAreMarkedRight)
{
    auto& app = open();
    const auto folder = backUp();
    ASSERT_TRUE (
        AppTest::isEnabled (editor().getAppCommands().describeAppMenu(), AppCommands::compareWithLibrary));
    compare();
    // Right after the backup all 20 filled slots count as saved, since each has its own file with
    // the same bytes.
    EXPECT_EQ (app.status(), "Halvorn: 20 presets saved, 0 saved under another name, 0 not in the library");
    expectMarksAreTheTruth (folder);

    struct Case
    {
        const char* what;
        std::function<void()> change;
        int slot;
        Mark expected;
    };
    const std::vector<Case> cases{
        {"a data byte changed", [this] { changeData (3); }, 3, Mark::notInLibrary},
        {"renamed on the instrument", [this] { renameOnInstrument (7, "Glass Lead"); }, 7,
         Mark::savedUnderOtherName},
        {"emptied on the instrument", [this] { halvorn->clearSlot (12); }, 12, Mark::none},
        {"left alone", [] {}, 15, Mark::saved},
    };
    // Every change is made before the reload, so a single read of the list sees them all.
    for (const auto& c : cases)
        c.change();
    editor().getConnection().reloadDevice();
    ASSERT_TRUE (app.waitUntilReady());
    // Reading the list again keeps the marks it cannot contradict, and drops those of renamed slots.
    EXPECT_EQ (editor().getDevicePane().getDeviceModel()->getMark (15), Mark::saved);
    EXPECT_EQ (editor().getDevicePane().getDeviceModel()->getMark (7), Mark::none);

    compare();
    // Of the 20 slots, 3, 7 and 12 changed: 17 are still saved, slot 7 is under another name, slot
    // 3 is not in the library, and the emptied slot 12 is counted nowhere.
    EXPECT_EQ (app.status(), "Halvorn: 17 presets saved, 1 saved under another name, 1 not in the library");
    expectMarksAreTheTruth (folder);
    for (const auto& c : cases)
        EXPECT_EQ (editor().getDevicePane().getDeviceModel()->getMark (c.slot), c.expected) << c.what;

    // Resting the mouse on a row says what its mark means.
    auto tooltipOfSlot = [this] (int slot)
    {
        auto& pane = editor().getDevicePane();
        const auto& shown = pane.getDeviceModel()->getShownSlots();
        // Searches the shown rows because tooltips are asked for by row, and a row's index need
        // not equal its slot number.
        for (int row = 0; row < shown.size(); ++row)
            if (shown.getReference (row).slot == slot)
                return pane.getTooltipForRow (row);
        return juce::String ("(slot not shown)");
    };
    EXPECT_EQ (tooltipOfSlot (3), "Not in the library: no file holds this sound");
    EXPECT_EQ (tooltipOfSlot (7), "In the library under another name");
    EXPECT_EQ (tooltipOfSlot (12), "") << "an emptied slot has no mark";
    EXPECT_EQ (tooltipOfSlot (15), "In the library: a file holds this sound under this name");

    // Without the instrument the marks go, and so does the command.
    editor().disconnectDevice();
    EXPECT_EQ (editor().getDevicePane().getDeviceModel()->getMark (15), Mark::none);
    EXPECT_FALSE (
        AppTest::isEnabled (editor().getAppCommands().describeAppMenu(), AppCommands::compareWithLibrary));
}

TEST_F (CompareTest, MarksFollowAnUploadADeleteAndAnUndoWithoutANewRead)
{
    auto& app = open();
    const auto folder = backUp();
    changeData (4);
    editor().getConnection().reloadDevice();
    ASSERT_TRUE (app.waitUntilReady());
    compare();
    ASSERT_EQ (editor().getDevicePane().getDeviceModel()->getMark (4), Mark::notInLibrary);

    // With 20 filled slots, each step below may request fewer than 10 dumps.
    const auto filled = 20;
    struct Step
    {
        const char* what;
        std::function<void()> act;
        int slot;
        Mark expected;
    };
    const std::vector<Step> steps{
        {"an upload of a library file over it",
         [&]
         {
             auto& library = editor().getLibraryPane();
             library.getList().selectRow (0); // 001_..., the first slot's file
             selectSlots ({4});
             editor().doUpload();
             // Slot 4 holds a sound the library lacks, so the upload first raises a warning that
             // names it.
             ASSERT_TRUE (waitForAlert ("Slot occupied"));
             EXPECT_TRUE (AppTest::alertMessage().endsWith ("'" + halvorn->getSlotName (4).trimEnd() +
                                                            "' is not saved in the library."))
                 << AppTest::alertMessage();
             ASSERT_TRUE (EditorHarness::pressAlertButton ("Overwrite"));
             ASSERT_TRUE (waitForEnd ("Uploaded"));
         },
         4, Mark::saved},
        {"the undo of that upload",
         [&]
         {
             // The undo writes back what slot 4 held before the upload, the changed sound, so its
             // mark returns to notInLibrary.
             editor().undoLastDeviceChange();
             ASSERT_TRUE (waitForAlert ("Undo Last Device Change"));
             ASSERT_TRUE (EditorHarness::pressAlertButton ("Undo"));
             ASSERT_TRUE (waitForEnd ("Restored"));
         },
         4, Mark::notInLibrary},
        {"a delete",
         [&]
         {
             selectSlots ({9});
             editor().doDelete();
             ASSERT_TRUE (waitForAlert ("Delete requested"));
             // Slot 9 holds its backed-up sound, so the delete question carries no unsaved
             // warning.
             EXPECT_FALSE (AppTest::alertMessage().contains ("not saved")) << "slot 9 is saved";
             ASSERT_TRUE (EditorHarness::pressAlertButton ("Delete"));
             ASSERT_TRUE (waitForEnd ("Deleted"));
         },
         9, Mark::none},
        {"the undo of the delete",
         [&]
         {
             editor().undoLastDeviceChange();
             ASSERT_TRUE (waitForAlert ("Undo Last Device Change"));
             ASSERT_TRUE (EditorHarness::pressAlertButton ("Undo"));
             ASSERT_TRUE (waitForEnd ("Restored"));
         },
         9, Mark::saved},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        // Resetting the counters for each step makes the read count below cover only that step's
        // requests.
        halvorn->resetCounters();
        step.act();
        EXPECT_EQ (editor().getDevicePane().getDeviceModel()->getMark (step.slot), step.expected);
        expectMarksAreTheTruth (folder);
        // A write reads back what it wrote; a new comparison would read every filled slot.
        EXPECT_LT (halvorn->countReceived (dumpRequestCommand), filled / 2);
    }
}

TEST_F (CompareTest, SelectUnsavedThenDownloadEmptiesTheNotInLibraryFilter)
{
    auto& app = open();
    app.processor().getSettings().addSlotNumPrefix = false;
    const auto folder = backUp();
    for (const auto slot : {5, 11})
        changeData (slot);
    renameOnInstrument (14, "Elsewhere");
    editor().getConnection().reloadDevice();
    ASSERT_TRUE (app.waitUntilReady());

    auto& pane = editor().getDevicePane();
    // Select Unsaved stays disabled until a comparison has set marks.
    EXPECT_FALSE (menuItem (pane.createContextMenu(), "Select Unsaved").second) << "nothing compared yet";
    compare();

    // The not-in-library filter shows slots 5 and 11, whose data changed, but not slot 14, which
    // was only renamed.
    pane.getDeviceModel()->showNotInLibraryOnly (true);
    EXPECT_EQ (rowsShown(), (juce::Array<int>{5, 11}));
    pane.getDeviceModel()->showNotInLibraryOnly (false);

    const auto [id, enabled] = menuItem (pane.createContextMenu(), "Select Unsaved");
    ASSERT_TRUE (enabled);
    // Calls the pane's handler directly with the item's id, as choosing it from the menu would.
    pane.contextMenuItemChosen (id, 0, -1);
    EXPECT_EQ (pane.getSelectedDeviceSlots(), (juce::Array<int>{5, 11}));

    // Once the two sounds are in the library their marks become saved, so the filter below shows
    // no rows.
    editor().doDownload();
    ASSERT_TRUE (waitForStatus ("Downloaded 2 presets to library"));

    pane.getDeviceModel()->showNotInLibraryOnly (true);
    EXPECT_TRUE (rowsShown().isEmpty());
    expectMarksAreTheTruth (folder);
    EXPECT_EQ (pane.getDeviceModel()->getMark (14), Mark::savedUnderOtherName)
        << "not downloaded: still another name";
}

TEST_F (CompareTest, AStopMidCompareResumesWithoutReadingTheSlotsAlreadyRead)
{
    auto& app = open();
    const auto folder = backUp();
    halvorn->resetCounters();
    halvorn->setMessageHook (
        [this] (int count)
        {
            // Stop from the instrument's side of the line, at an exact request.
            if (count == 6)
                editor().getConnection().getDevice().signalStop();
        });
    // Waits for the stop status rather than the usual summary.
    compare ("Compare stopped");
    // The hook is removed so that the second run is not stopped too.
    halvorn->setMessageHook ({});
    const auto readFirst = halvorn->countReceived (dumpRequestCommand);

    const auto status = app.status();
    // getIntValue reads the leading number; a status beginning "Compare stopped - 14 " gives 14.
    const auto notRead = status.fromFirstOccurrenceOf ("Compare stopped - ", false, false).getIntValue();
    EXPECT_EQ (status, "Compare stopped - " + countOfSlots (notRead) +
                           " of Halvorn not read - compare again to read the rest");
    ASSERT_GT (notRead, 0);
    // The reads made before the stop and the slots left unread together cover all 20 filled slots.
    EXPECT_GE (readFirst + notRead, 20);

    halvorn->resetCounters();
    // No Compare question is answered this time: the resumed run must complete without one.
    editor().getAppCommands().appMenuItemChosen (AppCommands::compareWithLibrary);
    ASSERT_TRUE (waitForEnd ("Halvorn:"));
    // The resumed run requests exactly the slots left unread, and none of those already read.
    EXPECT_EQ (halvorn->countReceived (dumpRequestCommand), notRead);
    EXPECT_EQ (app.status(), "Halvorn: 20 presets saved, 0 saved under another name, 0 not in the library");
    expectMarksAreTheTruth (folder);
}
