// "All library folders": the Library pane listing every library folder at once, as a user uses it.
#include "LibraryTestSupport.h"

#include "ui/FolderDropdown.h"

namespace
{
// Fixture over LibraryTest that adds a second folder under the test home; each test writes the
// presets before open() and calls showAll() once the editor is up.
class AllFoldersTest : public LibraryTest
{
protected:
    // Only a path: the folder exists once writeTwoFolders has created it.
    juce::File second() const { return home.get() / "Second"; }

    // Two folders of presets: the built-in library folder and one the user added.
    void writeTwoFolders()
    {
        // ASSERT_TRUE in a void helper returns from the helper only, so the test goes on after a
        // failed create.
        ASSERT_TRUE (second().createDirectory());
        // Two presets in each folder, so shownRows tells the folders apart by the "folder/file"
        // text.
        write (library() / "Bass.syx", dump ("Bass", 1));
        write (library() / "Pad.syx", dump ("Pad", 2));
        write (second() / "Bell.syx", dump ("Bell", 3));
        write (second() / "Brass.syx", dump ("Brass", 4));
    }

    void showAll()
    {
        // The folder must be on the list first, since the choice is handed the model's folders as
        // they stand now.
        editor().getLibrary().addUserFolder (second().getFullPathName());
        pane().folderDropdownItemChosen (FolderDropdownIds::allFolders,
                                         pane().getLibraryModel()->getFolders(), FolderDropdownAction());
        // Reading is asynchronous; without this wait shownRows could see a half-read library.
        ASSERT_TRUE (waitUntil ([this] { return !editor().getLibrary().isReading(); }));
    }

    // Each shown row as "folder/file".
    juce::StringArray shownRows()
    {
        juce::StringArray rows;
        // filteredLibrary holds the rows after the typed filter, so it is what the user sees.
        for (const auto& preset : pane().filteredLibrary)
            rows.add (preset.file.getParentDirectory().getFileName() + "/" + preset.file.getFileName());
        return rows;
    }
};
} // namespace

TEST_F (AllFoldersTest, ListsEveryFolderAndFiltersAcrossThem)
{
    writeTwoFolders();
    auto& app = open();
    // Before "all" is chosen, only the built-in folder (named Tessary) is listed.
    EXPECT_EQ (shownRows(), juce::StringArray ({"Tessary/Bass.syx", "Tessary/Pad.syx"}));

    showAll();
    EXPECT_EQ (shownRows(), juce::StringArray ({"Tessary/Bass.syx", "Tessary/Pad.syx", "Second/Bell.syx",
                                                "Second/Brass.syx"}))
        << "folder after folder, in the list's order";
    EXPECT_EQ (app.status(), "Showing all library folders");
    EXPECT_EQ (pane().getFolderButton().getTooltip(), juce::String()) << "not a path";
    EXPECT_EQ (pane().getSelectedFolder(), library().getFullPathName()) << "new files still go there";

    // Lowercase typing matches capitalised names; "b" hits rows in both folders, and the empty
    // filter gives every row back.
    const struct
    {
        const char* typed;
        juce::StringArray rows;
    } cases[] = {
        {"b", {"Tessary/Bass.syx", "Second/Bell.syx", "Second/Brass.syx"}},
        {"bra", {"Second/Brass.syx"}},
        {"pad", {"Tessary/Pad.syx"}},
        {"", {"Tessary/Bass.syx", "Tessary/Pad.syx", "Second/Bell.syx", "Second/Brass.syx"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        pane().getModel().setFilter (c.typed, -1);
        EXPECT_EQ (shownRows(), c.rows);
    }

    // The menu ticks the entry, after the existing rows and items.
    auto menu = pane().createFolderDropdown (std::make_shared<FolderDropdownAction>());
    // The iterator also yields separators, which count in ids, so the positions checked below
    // include them.
    juce::PopupMenu::MenuItemIterator items (menu);
    juce::Array<int> ids;
    bool ticked = false;
    while (items.next())
    {
        ids.add (items.getItem().itemID);
        if (items.getItem().itemID == FolderDropdownIds::allFolders)
            ticked = items.getItem().isTicked;
    }
    EXPECT_EQ (ids.getLast(), FolderDropdownIds::allFolders);
    // With chooseFolder third from the end and allFolders last, the item in between is the
    // separator.
    EXPECT_EQ (ids.indexOf (FolderDropdownIds::chooseFolder), ids.size() - 3) << "then a separator";
    EXPECT_TRUE (ticked);

    // Choosing one folder leaves "all".
    pane().onFolderSelected (second().getFullPathName());
    // Choosing a single folder shows only its rows and clears the "all" state.
    EXPECT_EQ (shownRows(), juce::StringArray ({"Second/Bell.syx", "Second/Brass.syx"}));
    EXPECT_FALSE (pane().getLibraryModel()->isShowingAllFolders());
}

TEST_F (AllFoldersTest, TheChoiceIsRememberedForTheNextWindow)
{
    writeTwoFolders();
    open();
    showAll();
    // Choosing "all" is written to the processor's settings at once, not when the window closes.
    EXPECT_TRUE (harness->processor().getSettings().showAllLibraryFolders);

    // Round trip through the same XML the processor state uses, as the next window would read it.
    juce::XmlElement saved ("TessaryState");
    harness->processor().getSettings().writeTo (saved);
    AppSettings restored;
    restored.readFrom (saved);
    EXPECT_TRUE (restored.showAllLibraryFolders);
    EXPECT_EQ (restored.defaultLibraryFolder, library().getFullPathName());

    // A new window over the same settings shows all folders again.
    harness->editor().getLibrary().restoreFolders();
    // restoreFolders reads again asynchronously, so the same wait as showAll is needed.
    ASSERT_TRUE (waitUntil ([this] { return !editor().getLibrary().isReading(); }));
    EXPECT_TRUE (pane().getLibraryModel()->isShowingAllFolders());
    EXPECT_EQ (shownRows().size(), 4);
}

TEST_F (AllFoldersTest, RenameInAnotherFolderKeepsTheFileThere)
{
    writeTwoFolders();
    auto& app = open();
    showAll();

    // The rename finishes asynchronously; the status naming "Chime" marks its end.
    pane().onRenameCommitted (idOf ("Bell.syx"), "Chime");
    ASSERT_TRUE (waitUntil ([&] { return app.status().contains ("Chime"); })) << app.status();

    EXPECT_TRUE ((second() / "Chime.syx").existsAsFile());
    EXPECT_FALSE ((second() / "Bell.syx").exists());
    EXPECT_FALSE ((library() / "Chime.syx").exists()) << "a rename never moves a file to another folder";
    EXPECT_EQ (nameInside (second() / "Chime.syx"), "Chime");
    // Chime now sorts after Brass, and the row stays with the Second folder's rows rather than
    // moving among the built-in ones.
    EXPECT_EQ (shownRows(), juce::StringArray ({"Tessary/Bass.syx", "Tessary/Pad.syx", "Second/Brass.syx",
                                                "Second/Chime.syx"}))
        << "the row stays among its folder's rows";
}

TEST_F (AllFoldersTest, AFolderRemovedOrGoneWhileShown)
{
    writeTwoFolders();
    auto& app = open();
    showAll();

    // Removed from the list: its rows go, the others stay.
    pane().onFolderRemoved (second().getFullPathName());
    // The removed folder's rows disappear while the view stays on "all".
    EXPECT_EQ (shownRows(), juce::StringArray ({"Tessary/Bass.syx", "Tessary/Pad.syx"}));
    EXPECT_TRUE (pane().getLibraryModel()->isShowingAllFolders());
    EXPECT_EQ (app.status(), "Removed from list: " + second().getFullPathName());
    EXPECT_TRUE ((second() / "Bell.syx").existsAsFile()) << "only the list changes";

    // Undo puts the folder back, and all four rows return.
    pane().onUndoFolderRemoval();
    EXPECT_EQ (shownRows().size(), 4);

    // Gone from disk: a refresh lists what is there.
    ASSERT_TRUE (second().deleteRecursively());
    // Nothing watches the disk here; only the refresh drops the rows of the deleted folder.
    app.editor().getLibrary().refreshShown();
    EXPECT_EQ (shownRows(), juce::StringArray ({"Tessary/Bass.syx", "Tessary/Pad.syx"}));

    // The folder new files go to gone: another one takes its place.
    ASSERT_TRUE (second().createDirectory());
    write (second() / "Bell.syx", dump ("Bell", 3));
    // Removing the folder that new files go to makes the pane pick another folder that is listed
    // and exists on disk.
    pane().onFolderRemoved (library().getFullPathName());
    const auto target = pane().getSelectedFolder();
    EXPECT_NE (target, library().getFullPathName());
    EXPECT_TRUE (pane().getLibraryModel()->getFolders().contains (target));
    EXPECT_TRUE (juce::File (target).isDirectory());
    EXPECT_EQ (shownRows(), juce::StringArray ({"Second/Bell.syx"}));
}

TEST_F (AllFoldersTest, DeleteMovesFilesOfSeveralFoldersToTheBin)
{
    writeTwoFolders();
    auto& app = open();
    showAll();

    // The selection spans both folders, and one delete moves files out of each.
    select ({"Pad.syx", "Bell.syx"});
    pane().onDeleteRequested();
    ASSERT_TRUE (waitForAlert ("Delete requested"));
    // The delete only runs after the alert is confirmed.
    answer ("Delete");

    EXPECT_EQ (app.status(), "Moved 2 presets to Bin");
    EXPECT_FALSE ((library() / "Pad.syx").exists());
    EXPECT_FALSE ((second() / "Bell.syx").exists());
    EXPECT_EQ (shownRows(), juce::StringArray ({"Tessary/Bass.syx", "Second/Brass.syx"}));
}

TEST_F (AllFoldersTest, TheFirstDownloadAsksWhichFolderOnce)
{
    writeTwoFolders();
    auto& app = open();
    showAll();

    // Cancelled: nothing changes, and the next download asks again.
    app.editor().doDownload();
    // With all folders shown, a download cannot tell which folder to use, so it asks.
    ASSERT_TRUE (waitForAlert ("Download to which folder?"));
    answer ("Cancel");
    EXPECT_EQ (app.status(), "Download cancelled");
    // Cancelling leaves the target folder as it was, so the next download asks again.
    EXPECT_EQ (pane().getSelectedFolder(), library().getFullPathName());

    app.editor().doDownload();
    ASSERT_TRUE (waitForAlert ("Download to which folder?"));
    auto* box = EditorHarness::findAlert()->getComboBoxComponent ("folder");
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getText(), library().getFullPathName()) << "the folder chosen last is proposed";
    // sendNotificationSync applies the change before the alert is answered.
    box->setText (second().getFullPathName(), juce::sendNotificationSync);
    answer ("Download");
    EXPECT_EQ (pane().getSelectedFolder(), second().getFullPathName());
    // The chosen folder becomes both the pane's target and the saved default, and the view stays
    // on "all".
    EXPECT_EQ (app.processor().getSettings().defaultLibraryFolder, second().getFullPathName());
    EXPECT_TRUE (pane().getLibraryModel()->isShowingAllFolders());

    app.editor().doDownload();
    // Pumping the message loop gives any further alert time to appear before the check.
    harness->pump (20);
    EXPECT_EQ (EditorHarness::findAlert(), nullptr) << "asked once";
}
