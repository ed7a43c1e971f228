// Find Duplicates in the Library pane: the groups shown together, the copies selected and sent
// to the Bin after the usual question, and the way back to the whole list.
#include "LibraryTestSupport.h"

#include "core/library/PresetFiles.h"
#include "ui/FolderDropdown.h"

namespace
{
class FindDuplicatesTest : public LibraryTest
{
protected:
    DuplicateFinder& finder() { return editor().getLibrary().getDuplicates(); }

    // Starts the search as the row menu does and waits for its end.
    void findDuplicates()
    {
        bool finished = false;
        finder().onFinished = [&] { finished = true; };
        pane().onFindDuplicatesRequested();
        ASSERT_TRUE (waitUntil ([&] { return finished; }));
        finder().onFinished = nullptr;
    }

    // The shown rows as "group: file", the group counted from 1.
    juce::StringArray shownGroups()
    {
        juce::StringArray rows;
        const auto& shown = pane().filteredLibrary;
        for (int row = 0; row < shown.size(); ++row)
            rows.add (juce::String (pane().getLibraryModel()->groupOfRow (row) + 1) + ": " +
                      shown.getReference (row).file.getFileName());
        return rows;
    }

    juce::StringArray selectedFiles()
    {
        juce::StringArray files;
        for (const auto id : pane().getSelectedLibraryIds())
            for (const auto& preset : pane().getLibrary())
                if (preset.id == id)
                    files.add (preset.file.getFileName());
        return files;
    }
};
} // namespace

TEST_F (FindDuplicatesTest, GroupsShownTogetherThenTheCopiesGoToTheBin)
{
    write (library() / "Pad.syx", dump ("Pad", 7));
    write (library() / "Pad copy.syx", dump ("Pad copy", 7)); // same sound, another name
    write (library() / "Bass.syx", dump ("Bass", 1));
    write (library() / "Bass 2.syx", dump ("Bass", 2)); // same name, another sound
    write (library() / "Lead.syx", dump ("Lead", 3));
    write (library() / "Lead B.syx", dump ("Lead B", 3));
    write (library() / "Lead C.syx", dump ("Lead C", 3));
    auto& app = open();

    findDuplicates();
    EXPECT_EQ (shownGroups(), juce::StringArray ({"1: Lead.syx", "1: Lead B.syx", "1: Lead C.syx",
                                                  "2: Pad.syx", "2: Pad copy.syx"}))
        << "largest group first, each in list order";
    EXPECT_EQ (pane().getModel().getCountLine(), "5 presets in 2 groups");
    EXPECT_TRUE (app.status().startsWith ("5 presets in 2 groups")) << app.status();

    // The row menu offers the selection and the way back.
    auto menu = pane().createContextMenu();
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        texts.add (items.getItem().text);
    EXPECT_TRUE (texts.contains ("Select All But One in Each Group"));
    EXPECT_TRUE (texts.contains ("Show All Presets"));

    pane().onSelectAllButOneRequested();
    EXPECT_EQ (selectedFiles(), juce::StringArray ({"Lead B.syx", "Lead C.syx", "Pad copy.syx"}))
        << "the first of each group stays";
    EXPECT_EQ (app.status(), "Selected 3 copies - one preset of each group stays");

    // The usual question; Cancel keeps every file.
    pane().onDeleteRequested();
    ASSERT_TRUE (waitForAlert ("Delete requested"));
    EXPECT_EQ (AppTest::alertMessage(), "Move 3 selected presets to the Bin?");
    answer ("Cancel");
    EXPECT_TRUE ((library() / "Lead B.syx").existsAsFile());

    pane().onDeleteRequested();
    ASSERT_TRUE (waitForAlert ("Delete requested"));
    answer ("Delete");
    EXPECT_EQ (app.status(), "Moved 3 presets to Bin");
    for (const auto* gone : {"Lead B.syx", "Lead C.syx", "Pad copy.syx"})
        EXPECT_FALSE ((library() / gone).exists()) << gone;
    for (const auto* kept : {"Lead.syx", "Pad.syx", "Bass.syx", "Bass 2.syx"})
        EXPECT_TRUE ((library() / kept).existsAsFile()) << kept;
    EXPECT_EQ (read (trash() / "files/Pad copy.syx"), dump ("Pad copy", 7)) << "in the Bin, restorable";
    EXPECT_EQ (pane().getModel().getCountLine(), "No duplicates found")
        << "groups of one are no longer shown";

    // Escape: the whole list again.
    EXPECT_TRUE (app.editor().getAppCommands().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (pane().getLibraryModel()->isShowingGroups());
    EXPECT_EQ (rowFiles(), juce::StringArray ({"Bass 2.syx", "Bass.syx", "Lead.syx", "Pad.syx"}));
}

TEST_F (FindDuplicatesTest, NothingToGroupAndAFileWrittenAfterTheRead)
{
    write (library() / "A.syx", dump ("A", 1));
    write (library() / "B.syx", dump ("B", 2));
    auto& app = open();

    findDuplicates();
    EXPECT_EQ (app.status(), "No duplicates found");
    EXPECT_FALSE (pane().getLibraryModel()->isShowingGroups()) << "the list stays as it was";
    EXPECT_EQ (rowFiles().size(), 2);

    // A copy saved after the folder was read is read once and joins the group.
    app.queueChosenFiles ({library() / "A again.syx"});
    pane().onSaveAsRequested (idOf ("A.syx"));
    ASSERT_TRUE (waitUntil ([&] { return app.status().startsWith ("Saved preset to "); }));
    findDuplicates();
    EXPECT_EQ (shownGroups(), juce::StringArray ({"1: A again.syx", "1: A.syx"}));
}

TEST_F (FindDuplicatesTest, AcrossAllFolders)
{
    const auto second = home.get() / "Second";
    ASSERT_TRUE (second.createDirectory());
    write (library() / "Pad.syx", dump ("Pad", 7));
    write (second / "Pad.syx", dump ("Pad", 7));
    write (second / "Other.syx", dump ("Other", 8));
    open();
    editor().getLibrary().addUserFolder (second.getFullPathName());
    pane().onAllFoldersSelected();
    ASSERT_TRUE (waitUntil ([this] { return !editor().getLibrary().isReading(); }));

    findDuplicates();
    juce::StringArray paths;
    for (const auto& preset : pane().filteredLibrary)
        paths.add (preset.file.getFullPathName());
    juce::StringArray expected;
    expected.add ((library() / "Pad.syx").getFullPathName());
    expected.add ((second / "Pad.syx").getFullPathName());
    EXPECT_EQ (paths, expected) << "the same sound in two folders";

    // Another folder chosen: the groups give way to its list.
    pane().onFolderSelected (second.getFullPathName());
    EXPECT_FALSE (pane().getLibraryModel()->isShowingGroups());
    EXPECT_EQ (rowFiles(), juce::StringArray ({"Other.syx", "Pad.syx"}));
}

TEST_F (FindDuplicatesTest, ARowListedBeforeTheSearchTookTheRowsIsLookedThrough)
{
    write (library() / "Pad.syx", dump ("Pad", 7));
    write (library() / "Bass.syx", dump ("Bass", 1));
    open();

    // The search takes the rows from the list a share at a time: a row listed before it started
    // taking them (a download's, a save's) is among them.
    bool finished = false;
    finder().onFinished = [&] { finished = true; };
    pane().onFindDuplicatesRequested();
    write (library() / "Pad again.syx", dump ("Pad again", 7));
    pane().addOrUpdateLibraryPreset (MidiSysex::makeLibraryPreset (
        pane().getLibraryModel()->getCurrentDevice(), library() / "Pad again.syx"));
    ASSERT_TRUE (waitUntil ([&] { return finished; }));
    finder().onFinished = nullptr;
    EXPECT_EQ (shownGroups(), juce::StringArray ({"1: Pad.syx", "1: Pad again.syx"}));
}
