// Renaming library presets, moving them to the Bin and saving copies, as a user does it.
#include "LibraryTestSupport.h"

namespace
{
// Adds two things to LibraryTest: a rename that takes the same path as the row's own edit, and a
// listing of what the trash holds.
class LibraryFileTest : public LibraryTest
{
protected:
    void rename (const juce::String& fileName, const juce::String& typed)
    {
        // `idOf` turns a file name into the row's id, and the pane's commit handler then does the
        // whole rename.
        pane().onRenameCommitted (idOf (fileName), typed);
    }

    // The files the trash holds, and the .trashinfo records that let them be restored.
    static juce::StringArray trashed (const char* subfolder, const char* pattern)
    {
        juce::StringArray names;
        for (const auto& file :
             trash().getChildFile (subfolder).findChildFiles (juce::File::findFiles, false, pattern))
            names.add (file.getFileName());
        // Sorted so the result can be compared with a fixed list whatever order the folder listing
        // gave.
        names.sort (false);
        return names;
    }
};
} // namespace

//==============================================================================
TEST_F (LibraryFileTest, RenameKeepsTheSlotPrefixAndTheRowsPlace)
{
    write (library() / "007_Bass.syx", dump ("Bass"));
    const auto warm = write (library() / "042_Warm Pad.syx", dump ("Warm Pad"));
    write (library() / "Zither.syx", dump ("Zither"));
    auto& app = open();
    ASSERT_EQ (rowFiles(), juce::StringArray ({"007_Bass.syx", "042_Warm Pad.syx", "Zither.syx"}));
    select ({"042_Warm Pad.syx"});

    // Only the part after the slot prefix is replaced, so "042_Warm Pad.syx" becomes "042_Cold
    // Pad.syx" and its row stays second, between Bass and Zither.
    rename ("042_Warm Pad.syx", "Cold Pad");

    const auto cold = library() / "042_Cold Pad.syx";
    EXPECT_EQ (app.status(), "Renamed preset to Cold Pad");
    EXPECT_FALSE (warm.exists());
    EXPECT_EQ (nameInside (cold), "Cold Pad");
    EXPECT_EQ (rowFiles(), juce::StringArray ({"007_Bass.syx", "042_Cold Pad.syx", "Zither.syx"}));
    EXPECT_EQ (app.libraryRowNames()[1], "Cold Pad");
    // A rename leaves no row selected.
    EXPECT_EQ (pane().numSelected(), 0);
    // Exactly three files, so no temporary or backup copy is left in the folder.
    EXPECT_EQ (contentsOf (library()).size(), 3u) << "nothing else left behind";
}

TEST_F (LibraryFileTest, TheFileNameFollowsTheNameAsFarAsItIsLegal)
{
    // Each case is the typed name, the name stored inside the preset, the file it ends up in and
    // the status shown. "/", ":" and "|" are dropped from the file name but kept inside. The long
    // name is cut to its first 23 characters. "///" leaves nothing usable, so the preset is not
    // changed.
    const struct
    {
        const char* typed;
        const char* nameInside; // empty: the preset stays as it was
        const char* fileName;
        const char* status;
    } cases[] = {
        {"Bass/Lead: A|B", "Bass/Lead: A|B", "BassLead AB.syx", "Renamed preset to Bass/Lead: A|B"},
        {"A very long preset name that goes on", "A very long preset name", "A very long preset name.syx",
         "Renamed preset to A very long preset name"},
        {"///", "", "Warm Pad.syx", "Preset name is invalid"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // Each case starts from a fresh folder holding only Warm Pad.syx, so one case's renamed
        // file cannot affect the next.
        library().deleteRecursively();
        library().createDirectory();
        const auto original = write (library() / "Warm Pad.syx", dump ("Warm Pad"));
        auto& app = open();
        // The status is set first so that the check after the rename shows only what the rename
        // itself reported.
        app.editor().setStatus ("Ready");

        rename ("Warm Pad.syx", c.typed);

        EXPECT_EQ (app.status(), c.status);
        EXPECT_EQ (rowFiles(), juce::StringArray (c.fileName));
        EXPECT_EQ (contentsOf (library()).size(), 1u);
        const auto renamed = library().getChildFile (c.fileName);
        // An empty `nameInside` means the file should still say "Warm Pad".
        EXPECT_EQ (nameInside (renamed), juce::String (c.nameInside).isEmpty() ? "Warm Pad" : c.nameInside);
        EXPECT_EQ (app.libraryRowNames(), juce::StringArray (nameInside (renamed)));
    }
}

TEST_F (LibraryFileTest, ANameTakenByAnotherFileIsAskedAbout)
{
    // Each case is the button pressed when Warm Pad is renamed onto the existing Cold Pad.syx.
    // Keep both writes to "Cold Pad(2).syx", with no space. Overwrite leaves a single Cold Pad.syx
    // that holds Warm Pad's data. Cancel leaves both files as they were.
    const struct
    {
        const char* button;
        juce::StringArray files;
        const char* renamedTo; // empty: nothing renamed
    } cases[] = {
        {"Keep both", {"Cold Pad(2).syx", "Cold Pad.syx"}, "Cold Pad(2).syx"},
        {"Overwrite", {"Cold Pad.syx"}, "Cold Pad.syx"},
        {"Cancel", {"Cold Pad.syx", "Warm Pad.syx"}, ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        library().deleteRecursively();
        library().createDirectory();
        const auto warmBytes = dump ("Warm Pad");
        // Made with a different second argument from the Warm Pad dump, so the later checks can
        // tell the two files' data apart.
        const auto coldBytes = dump ("Cold Pad", 9);
        write (library() / "Warm Pad.syx", warmBytes);
        const auto cold = write (library() / "Cold Pad.syx", coldBytes);
        auto& app = open();
        app.editor().setStatus ("Ready");

        rename ("Warm Pad.syx", "Cold Pad");
        ASSERT_TRUE (waitForAlert ("File already exists"));
        EXPECT_EQ (AppTest::alertMessage(), "\"Cold Pad.syx\" already exists in the library folder");
        EXPECT_EQ (AppTest::alertButtons(), juce::StringArray ({"Overwrite", "Keep both", "Cancel"}));
        answer (c.button);

        auto expectedFiles = c.files;
        // Sorted to match the order in which both the folder contents and the rows are compared.
        expectedFiles.sort (false);
        juce::StringArray files;
        for (const auto& [name, bytes] : contentsOf (library()))
            files.add (name);
        EXPECT_EQ (files, expectedFiles);
        EXPECT_EQ (rowFiles(), expectedFiles) << "the rows are the files";

        if (juce::String (c.renamedTo).isEmpty())
        {
            // After Cancel the status is still the "Ready" set before the rename, and Cold Pad.syx
            // still holds its own bytes.
            EXPECT_EQ (app.status(), "Ready");
            EXPECT_EQ (read (cold), coldBytes);
            continue;
        }

        EXPECT_EQ (app.status(), "Renamed preset to Cold Pad");
        const auto renamed = library().getChildFile (c.renamedTo);
        EXPECT_EQ (nameInside (renamed), "Cold Pad");
        // The renamed file is the size of the Warm Pad dump: Warm Pad's own data under the new
        // name.
        EXPECT_EQ (read (renamed).size(), warmBytes.size());
        EXPECT_NE (read (renamed), coldBytes) << "the renamed preset's own data";
        // With Overwrite the renamed file is Cold Pad.syx itself, so this check applies only to
        // Keep both.
        if (renamed != cold)
        {
            EXPECT_EQ (read (cold), coldBytes) << "keep both leaves the other file alone";
        }
    }
}

TEST_F (LibraryFileTest, ARenameKeepingTheFileNameRewritesInPlace)
{
    const auto file = write (library() / "Pad.syx", dump ("Old Pad"));
    write (library() / "Other.syx", dump ("Other"));
    auto& app = open();
    // The rows here do not follow file names: "Old Pad" is shown above "Other" although Other.syx
    // sorts first by file name.
    ASSERT_EQ (app.libraryRowNames(), juce::StringArray ({"Old Pad", "Other"}));

    // "Pad" already gives Pad.syx, so the file is rewritten where it is. Its row then moves below
    // Other.
    rename ("Pad.syx", "Pad");

    EXPECT_EQ (app.status(), "Renamed preset to Pad");
    EXPECT_EQ (nameInside (file), "Pad");
    EXPECT_EQ (rowFiles(), juce::StringArray ({"Other.syx", "Pad.syx"}));
    EXPECT_EQ (app.libraryRowNames(), juce::StringArray ({"Other", "Pad"}));
    EXPECT_EQ (contentsOf (library()).size(), 2u);
}

TEST_F (LibraryFileTest, AFileThatCannotBeRewrittenStaysAsItWas)
{
    const auto file = write (library() / "Pad.syx", dump ("Pad"));
    auto& app = open();
    // The file is overwritten after the window has listed it, so the rename finds bytes it cannot
    // rewrite.
    write (file, {0xf0, 0x01, 0xf7}); // spoiled after it was listed

    rename ("Pad.syx", "Lead");

    EXPECT_EQ (app.status(), "Couldn't rename Pad.syx");
    // A rename that fails leaves the file byte for byte as it was and creates no Lead.syx.
    EXPECT_EQ (read (file), Bytes ({0xf0, 0x01, 0xf7}));
    EXPECT_FALSE ((library() / "Lead.syx").exists());
    EXPECT_EQ (rowFiles(), juce::StringArray ("Pad.syx"));
}

//==============================================================================
TEST_F (LibraryFileTest, DeleteMovesTheSelectedFilesToTheBin)
{
    const auto a = write (library() / "A.syx", dump ("A"));
    const auto b = write (library() / "B.syx", dump ("B"));
    write (library() / "C.syx", dump ("C"));
    auto& app = open();

    // With nothing selected, delete only sets a status and shows no question.
    pane().onDeleteRequested();
    EXPECT_EQ (app.status(), "Select library presets to delete");
    EXPECT_EQ (EditorHarness::findAlert(), nullptr);

    select ({"A.syx"});
    pane().onDeleteRequested();
    ASSERT_TRUE (waitForAlert ("Delete requested"));
    // One selected file gives the singular wording. The next question, for two files, gives the
    // count.
    EXPECT_EQ (AppTest::alertMessage(), "Move the selected preset to the Bin?");
    EXPECT_EQ (AppTest::alertButtons(), juce::StringArray ({"Delete", "Cancel"}));
    answer ("Cancel");
    EXPECT_TRUE (a.existsAsFile());
    EXPECT_EQ (rowFiles().size(), 3);

    select ({"A.syx", "B.syx"});
    pane().onDeleteRequested();
    ASSERT_TRUE (waitForAlert ("Delete requested"));
    EXPECT_EQ (AppTest::alertMessage(), "Move 2 selected presets to the Bin?");
    answer ("Delete");

    EXPECT_EQ (app.status(), "Moved 2 presets to Bin");
    EXPECT_FALSE (a.exists());
    EXPECT_FALSE (b.exists());
    EXPECT_EQ (rowFiles(), juce::StringArray ("C.syx"));
    EXPECT_EQ (pane().numSelected(), 0);
    // The trash keeps the moved files under "files" and one record for each under "info", as the
    // freedesktop trash layout has it.
    EXPECT_EQ (trashed ("files", "*"), juce::StringArray ({"A.syx", "B.syx"}));
    EXPECT_EQ (trashed ("info", "*"), juce::StringArray ({"A.syx.trashinfo", "B.syx.trashinfo"}));
    EXPECT_EQ (read (trash() / "files/A.syx"), dump ("A"));
    // The record's Path= line holds the file's full original path.
    EXPECT_TRUE (
        (trash() / "info/A.syx.trashinfo").loadFileAsString().contains ("Path=" + a.getFullPathName()))
        << "where it came from, for restoring";
}

TEST_F (LibraryFileTest, WhatCannotBeMovedStaysListed)
{
    const struct
    {
        // In each case A and B are selected for deletion, and either B has gone from disk or the
        // trash cannot be created.
        const char* what;
        bool removeB;    // B vanished from disk after it was listed
        bool blockTrash; // the trash cannot be made
        const char* status;
        juce::StringArray rowsLeft;
    } cases[] = {
        {"a file gone meanwhile",
         true,
         false,
         "Moved 1 preset to Bin (1 couldn't be moved)",
         {"B.syx", "C.syx"}},
        {"no usable trash",
         false,
         true,
         "Moved 0 presets to Bin (2 couldn't be moved)",
         {"A.syx", "B.syx", "C.syx"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        library().deleteRecursively();
        library().createDirectory();
        // Cleared on every pass, since the second case puts a plain file where the trash should
        // be.
        trash().deleteRecursively();
        const auto a = write (library() / "A.syx", dump ("A"));
        const auto b = write (library() / "B.syx", dump ("B"));
        write (library() / "C.syx", dump ("C"));
        auto& app = open();

        if (c.removeB)
        {
            // B's row stays listed after its file is gone. Moving B then fails, while A is still
            // moved.
            ASSERT_TRUE (b.deleteFile());
        }
        if (c.blockTrash)
        {
            ASSERT_TRUE (trash().getParentDirectory().createDirectory());
            // A plain file at the trash path stops the trash folder from being made, so neither
            // file can be moved.
            ASSERT_TRUE (trash().replaceWithText ("not a folder"));
        }

        select ({"A.syx", "B.syx"});
        pane().onDeleteRequested();
        ASSERT_TRUE (waitForAlert ("Delete requested"));
        answer ("Delete");

        EXPECT_EQ (app.status(), c.status);
        EXPECT_EQ (rowFiles(), c.rowsLeft);
        EXPECT_EQ (a.existsAsFile(), c.blockTrash) << "a file stays only where it could not be moved";
        // Removes the blocking file so it does not outlive its case.
        trash().deleteFile();
    }
}

//==============================================================================
TEST_F (LibraryFileTest, SaveAsAddsARowOnlyInTheShownFolder)
{
    const auto source = write (library() / "Warm Pad.syx", dump ("Warm Pad"));
    auto& app = open();

    const struct
    {
        // `chosen` is what the chooser returns and `saved` is where the copy lands. "Bright" gets
        // ".syx" added, "Dark.txt" has its extension replaced, and only a copy saved into the
        // library folder adds a row.
        juce::File chosen;
        juce::File saved;
        juce::StringArray rows;
    } cases[] = {
        {elsewhere() / "Bright", elsewhere() / "Bright.syx", {"Warm Pad.syx"}},
        {elsewhere() / "Dark.txt", elsewhere() / "Dark.syx", {"Warm Pad.syx"}},
        {library() / "Copy.syx", library() / "Copy.syx", {"Copy.syx", "Warm Pad.syx"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen.getFullPathName());
        app.queueChosenFiles ({c.chosen});
        pane().onSaveAsRequested (idOf ("Warm Pad.syx"));
        // Saving happens after the chooser answers, so the test pumps until the status reports it.
        ASSERT_TRUE (waitUntil ([&] { return app.status().startsWith ("Saved preset to "); }));

        EXPECT_EQ (app.status(), "Saved preset to " + c.saved.getFullPathName());
        EXPECT_EQ (read (c.saved), read (source)) << "a byte-for-byte copy";
        EXPECT_EQ (rowFiles(), c.rows);
        // The folder of the last save is remembered for the next chooser.
        EXPECT_EQ (app.processor().getSettings().lastFileChooserFolder,
                   c.saved.getParentDirectory().getFullPathName());
        app.editor().setStatus ("Ready");
    }

    // Two rows named "Warm Pad", one for the original and one for the copy.
    EXPECT_EQ (app.libraryRowNames(), juce::StringArray ({"Warm Pad", "Warm Pad"}))
        << "the copy keeps the name inside";
    // No file without an extension is made under the name as typed.
    EXPECT_FALSE ((elsewhere() / "Bright").exists());
}

TEST_F (LibraryFileTest, EachChooserOpensWhereTheLastOneEnded)
{
    write (library() / "Warm Pad.syx", dump ("Warm Pad"));
    auto& app = open();
    // The window asks about a file already there in its own look, so the chooser does not.
    const auto saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;

    // Only the first chooser has an answer queued. The later two are checked only for where they
    // start.
    app.queueChosenFiles ({elsewhere() / "Bright.syx"});
    pane().onSaveAsRequested (idOf ("Warm Pad.syx"));
    ASSERT_TRUE (waitUntil ([&] { return (elsewhere() / "Bright.syx").existsAsFile(); }));
    pane().onSaveAsRequested (idOf ("Warm Pad.syx"));
    // The message loop runs so that each chooser request is recorded before the next action.
    app.pump (20);
    app.editor().doImportPresets();
    app.pump (20);

    const auto& requests = app.chooserRequests();
    ASSERT_EQ (requests.size(), 3u);
    EXPECT_EQ (requests[0].title, "Save preset as");
    EXPECT_EQ (requests[0].patterns, "*.syx");
    EXPECT_EQ (requests[0].flags, saveFlags);
    // Warm Pad.syx already exists in the library folder, so the first start is suggested as "Warm
    // Pad (2).syx".
    EXPECT_EQ (requests[0].start, library() / "Warm Pad (2).syx")
        << "at first, the folder on show, under a name that is not the preset's own file";
    // Later choosers start in the folder of the last save. A save suggests the preset's own file
    // name there, while the import starts at the folder alone.
    EXPECT_EQ (requests[1].start, elsewhere() / "Warm Pad.syx");
    EXPECT_EQ (requests[2].start, elsewhere());
}

TEST_F (LibraryFileTest, SaveAsAsksBeforeReplacingAFileInTheWindowsOwnQuestion)
{
    const auto source = write (library() / "Warm Pad.syx", dump ("Warm Pad"));
    const auto existing = write (elsewhere() / "Bright.syx", dump ("Bright"));
    auto& app = open();

    const struct
    {
        const char* chosen;
        const char* button;
    } cases[] = {{"Bright", "Cancel"}, {"Bright.syx", "Cancel"}, {"Bright.syx", "Overwrite"}};
    for (const auto& c : cases)
    {
        const auto* button = c.button;
        SCOPED_TRACE (juce::String (c.chosen) + " " + button);
        // Bright's bytes are written back on each pass, so an earlier Overwrite cannot make a
        // later Cancel look like it replaced the file.
        write (existing, dump ("Bright"));
        app.editor().setStatus ("Ready");
        app.queueChosenFiles ({elsewhere() / c.chosen});
        pane().onSaveAsRequested (idOf ("Warm Pad.syx"));
        ASSERT_TRUE (waitForAlert ("File already exists"));
        EXPECT_EQ (AppTest::alertMessage(),
                   "\"Bright.syx\" already exists in " + elsewhere().getFullPathName());
        answer (button);

        const auto overwritten = juce::String (button) == "Overwrite";
        EXPECT_EQ (read (existing), overwritten ? read (source) : dump ("Bright"));
        EXPECT_EQ (app.status(), overwritten ? "Saved preset to " + existing.getFullPathName() : "Ready");
    }
}
