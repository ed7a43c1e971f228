// The Device History window against a simulated Halvorn: a preset replaced several changes ago is
// found by name, saved into the library and sent back to its slot byte for byte; the list is read
// from disk, so it survives a restart; a damaged change record is skipped with a status.
#include "TransferTestSupport.h"

#include "support/AppPrivateTrash.h"

namespace
{
class HistoryTest : public TransferTest
{
protected:
    juce::File snapshots() const { return home.dataHome().getChildFile ("Tessary/snapshots"); }

    void addFile (const juce::String& name, uint32_t seed)
    {
        juce::MemoryBlock bytes;
        for (const auto& part : SimulatedSysex::makePreset (SimulatedModel::halvorn(), name, 4, 3, seed))
            bytes.append (part.data(), part.size());
        ASSERT_TRUE (
            library().getChildFile (name + ".syx").replaceWithData (bytes.getData(), bytes.getSize()));
    }

    // Uploads the library preset `name` onto a filled slot, answering the overwrite question.
    void uploadOnto (const juce::String& name, int slot)
    {
        editor().rebuildLibraryFromFolder (library().getFullPathName());
        auto& pane = editor().getLibraryPane();
        for (int row = 0; row < pane.filteredLibrary.size(); ++row)
            if (pane.filteredLibrary[row].name == name)
                pane.getList().selectRow (row);
        selectSlots ({slot});
        editor().doUpload();
        ASSERT_TRUE (waitForAlert ("Slot occupied"));
        ASSERT_TRUE (EditorHarness::pressAlertButton ("Overwrite"));
        ASSERT_TRUE (waitForEnd ("Uploaded"));
    }

    HistoryWindow& openHistory()
    {
        editor().getAppCommands().appMenuItemChosen (AppCommands::deviceHistory);
        auto* window = editor().getHistory().getWindow();
        EXPECT_NE (window, nullptr);
        return *window;
    }

    static juce::StringArray shownOperations (const HistoryWindow& window)
    {
        juce::StringArray names;
        for (const auto index : window.shownChanges())
            names.add (window.getListing().changes[index].operation);
        return names;
    }

    void click (juce::Button& button)
    {
        ASSERT_TRUE (button.isEnabled()) << button.getButtonText();
        button.triggerClick();
        harness->pump (20);
    }
};
} // namespace

TEST_F (HistoryTest, APresetReplacedThreeChangesAgoIsFoundSavedAndRestoredByteForByte)
{
    open();
    const auto original = presetBytes (5);
    const auto originalName = harness->deviceRowNames()[4];
    ASSERT_TRUE (originalName.isNotEmpty());

    for (const auto& [name, seed] :
         {std::pair<const char*, uint32_t>{"Newer", 11}, {"Two", 12}, {"Three", 13}, {"Four", 14}})
        addFile (name, seed);
    uploadOnto ("Newer", 5);
    uploadOnto ("Two", 6);
    uploadOnto ("Three", 7);
    uploadOnto ("Four", 8);
    ASSERT_NE (presetBytes (5), original);

    // A new window over the same disk, as after a restart.
    harness.reset();
    open();
    auto& window = openHistory();
    EXPECT_EQ (shownOperations (window), juce::StringArray ({"Upload", "Upload", "Upload", "Upload"}));
    EXPECT_TRUE (window.getStoreInfo().getText().startsWith ("Kept on disk: "));
    EXPECT_TRUE (window.getRestoreButton().isVisible());

    window.setSearchText (originalName.toLowerCase());
    ASSERT_EQ (window.shownChanges().size(), 1u);
    EXPECT_EQ (window.shownChanges().front(), 3u) << "the oldest of the four changes";
    ASSERT_EQ (window.shownKept().size(), 1u);
    EXPECT_EQ (window.shownKept().front().slot.slot, 5);
    EXPECT_EQ (window.shownKept().front().slot.writtenName, "Newer");
    window.selectKeptRows ({0, 1});

    // Saved into the library: the bytes the instrument held, under the name it had.
    click (window.getSaveButton());
    const auto saved = library().getChildFile (originalName.trimEnd() + ".syx");
    ASSERT_TRUE (waitForStatus ("Saved 1 kept preset to " + library().getFileName()));
    EXPECT_EQ (fileBytes (saved), original);
    EXPECT_TRUE (harness->libraryRowNames().contains (originalName.trimEnd()));

    // Another preset under that name: the usual question, and both are kept.
    const juce::MemoryBlock other ("other", 5);
    ASSERT_TRUE (saved.replaceWithData (other.getData(), other.getSize()));
    click (window.getSaveButton());
    ASSERT_TRUE (waitForAlert ("File already exists"));
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Keep both"));
    ASSERT_TRUE (waitForStatus ("Saved 1 kept preset to " + library().getFileName() + " (1 renamed)"));
    EXPECT_EQ (fileBytes (saved), other);

    // Restored to its slot through the upload: the overwrite question, then the verified write.
    click (window.getRestoreButton());
    ASSERT_TRUE (waitForAlert ("Slot occupied"));
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Overwrite"));
    ASSERT_TRUE (waitForEnd ("Uploaded"));
    EXPECT_EQ (presetBytes (5), original);

    // The restore is itself a change, kept first: the window shows it on top once the transfer ended.
    window.setSearchText ({});
    ASSERT_TRUE (harness->pumpUntil (
        [&]
        {
            harness->tick();
            return shownOperations (window).size() == 5;
        }));
    EXPECT_EQ (shownOperations (window)[0], "Restore");
    window.selectChangeRow (0);
    ASSERT_EQ (window.shownKept().size(), 1u);
    EXPECT_EQ (window.shownKept().front().slot.previousName, "Newer");
}

TEST_F (HistoryTest, ADamagedRecordIsSkippedWithAStatusAndTheWindowWorksWithoutAnInstrument)
{
    open();
    addFile ("Alpha", 21);
    addFile ("Beta", 22);
    uploadOnto ("Alpha", 3);
    uploadOnto ("Beta", 4);

    const auto folders = snapshots().findChildFiles (juce::File::findDirectories, true, "c*");
    ASSERT_EQ (folders.size(), 2);
    // Cut short on disk, as a crash in the middle of a copy would leave it.
    auto record = folders[0].getChildFile ("change.xml");
    const auto text = record.loadFileAsString();
    ASSERT_TRUE (record.replaceWithText (text.substring (0, text.length() / 3)));

    editor().disconnectDevice();
    auto& window = openHistory();
    EXPECT_EQ (harness->status(), "1 damaged change record skipped");
    EXPECT_EQ (window.shownChanges().size(), 1u);
    EXPECT_TRUE (window.getStoreInfo().getText().contains ("1 damaged change record skipped"));

    // Read-only without an instrument: the kept preset can be saved, not sent.
    window.selectKeptRows ({0, 1});
    EXPECT_TRUE (window.getSaveButton().isEnabled());
    EXPECT_FALSE (window.getRestoreButton().isEnabled());
    editor().getHistory().restoreToSlot (window.selectedKept().front());
    EXPECT_EQ (harness->status(), "Connect a Halvorn to restore kept presets");

    // Dragged out of the window: the Library pane takes kept presets, a disconnected Device pane
    // does not.
    const juce::DragAndDropTarget::SourceDetails dragged (juce::var (HistoryWindow::dragDescription), nullptr,
                                                          {});
    EXPECT_TRUE (editor().getLibraryPane().isInterestedInDragSource (dragged));
    EXPECT_FALSE (editor().getDevicePane().isInterestedInDragSource (dragged));
    editor().getLibraryPane().itemDropped (dragged);
    ASSERT_TRUE (waitForStatus ("Saved 1 kept preset to " + library().getFileName()));
    EXPECT_EQ (library().findChildFiles (juce::File::findFiles, false, "*.syx").size(), 3)
        << "Alpha, Beta and the kept one";

    // Escape closes the window, through the window's own key dispatch, with nothing in it focused.
    auto* peer = window.getTopLevelComponent()->getPeer();
    ASSERT_NE (peer, nullptr);
    juce::Component::unfocusAllComponents(); // as the window is right after the menu opened it
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (editor().getHistory().getWindow(), nullptr);
}

TEST_F (HistoryTest, OpenedFromTheMenuTheWindowHasTheKeyboard)
{
    open();
    AppTest::WrapperWindow mainWindow (editor());
    auto& list = editor().getLibraryPane().getList();
    list.grabKeyboardFocus();
    ASSERT_TRUE (harness->pumpUntil ([&] { return list.hasKeyboardFocus (true); }));

    // As the menu does: it notes the focus when it opens and gives it back once its item ran.
    const auto noted = editor().getDialogs().focusInWindow();
    auto& window = openHistory();
    editor().getDialogs().returnFocus (noted);

    EXPECT_TRUE (harness->pumpUntil ([&] { return window.getTopLevelComponent()->hasKeyboardFocus (true); }));
    EXPECT_FALSE (editor().hasKeyboardFocus (true)) << "the main window does not take it back";

    // Escape in the search field closes the window too.
    window.setSearchText ("x");
    window.getTopLevelComponent()->getPeer()->handleKeyPress (juce::KeyPress ('y', 0, 'y'));
    EXPECT_TRUE (window.getSearchText().contains ("y")) << "typing went to the search field";
    auto* field = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    ASSERT_NE (field, nullptr);
    field->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (harness->pumpUntil ([&] { return editor().getHistory().getWindow() == nullptr; }));
}

TEST_F (HistoryTest, DeleteChangeMovesItsFolderToTheBinAfterAskingAndRetentionIsKept)
{
    ASSERT_TRUE (privateTrash().isPrivate());
    open();
    addFile ("Alpha", 31);
    uploadOnto ("Alpha", 2);
    AppTest::WrapperWindow mainWindow (editor());
    auto& window = openHistory();
    ASSERT_EQ (window.shownChanges().size(), 1u);
    const auto folder = window.selectedChange()->folder;

    auto* historyWindow = window.getTopLevelComponent();
    window.getChangeList().grabKeyboardFocus();
    ASSERT_TRUE (harness->pumpUntil ([&] { return window.getChangeList().hasKeyboardFocus (true); }));

    const struct
    {
        const char* answer;
        bool moved;
    } answers[] = {{"Cancel", false}, {"Move to Bin", true}};
    for (const auto& answer : answers)
    {
        SCOPED_TRACE (answer.answer);
        click (window.getDeleteButton());
        ASSERT_TRUE (waitForAlert ("Delete Change"));
        ASSERT_TRUE (EditorHarness::pressAlertButton (answer.answer));
        ASSERT_TRUE (harness->pumpUntil ([&] { return EditorHarness::findAlert() == nullptr; }));
        EXPECT_EQ (folder.isDirectory(), !answer.moved);
        // The keyboard goes back to the history window, not to the main window behind it.
        EXPECT_TRUE (harness->pumpUntil ([&] { return historyWindow->hasKeyboardFocus (true); }));
        EXPECT_FALSE (editor().hasKeyboardFocus (true));
    }

    // Typing in the window searches.
    historyWindow->getPeer()->handleKeyPress (juce::KeyPress ('g', 0, 'g'));
    EXPECT_EQ (window.getSearchText(), "g");
    EXPECT_TRUE (harness->status().startsWith ("Moved the Upload of "));
    EXPECT_TRUE (window.shownChanges().empty());
    EXPECT_TRUE (privateTrash()
                     .trashFolder()
                     .getChildFile ("files")
                     .getChildFile (folder.getFileName())
                     .isDirectory());

    // The retention chosen goes into the saved state and into the store, which every program reads.
    auto& box = window.getRetentionBox();
    box.setSelectedItemIndex (HistoryWindow::retentionChoices().indexOf (0), juce::sendNotificationSync);
    EXPECT_EQ (harness->status(), "Device History keeps every change");
    EXPECT_EQ (SnapshotStore::retentionIn (snapshots()), 0);
    juce::MemoryBlock state;
    harness->processor().getStateInformation (state);
    TessaryAudioProcessor restored;
    restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (restored.getSettings().getSnapshotRetention(), 0);
}
