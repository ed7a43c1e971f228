// "Back Up Device" as a user runs it: a new folder in the library folder, verified files, the
// folder shown at the end, and a resume that completes the same folder.
#include "TransferTestSupport.h"
#include "core/jobs/BackupMarker.h"

namespace
{
class BackupTest : public TransferTest
{
protected:
    // Starts a backup that the instrument cuts short by going away after its fifth message, and
    // waits for the stopped status.
    bool backUpUntilUnplugged (EditorHarness& app)
    {
        setFaults ([] (auto& faults) { faults.vanishAfterMessages = 5; });
        editor().doBackUpDevice();
        return app.pumpUntil (
            [&]
            {
                app.tick();
                return app.status().startsWith ("Backup stopped");
            },
            10000);
    }

    // The folders inside the library folder.
    juce::Array<juce::File> backupFolders() const
    {
        return library().findChildFiles (juce::File::findDirectories, false, "*");
    }

    // Every filled slot of the instrument has its "NNN_Name.syx" in the folder, byte for byte.
    void expectCompleteBackup (const juce::File& folder, int filled)
    {
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), filled);
        for (int slot = 1; slot <= 360; ++slot)
        {
            const auto name = halvorn->getSlotName (slot).trimEnd();
            if (name.isEmpty())
                continue;
            const auto file = folder.getChildFile (juce::String::formatted ("%03d_", slot) + name + ".syx");
            EXPECT_EQ (fileBytes (file), presetBytes (slot)) << file.getFileName();
        }
    }
};
} // namespace

TEST_F (BackupTest, WritesVerifiedFilesIntoANewFolderAndShowsIt)
{
    for (const auto slot : {4, 11})
        halvorn->clearSlot (slot);
    auto& app = open();
    ASSERT_EQ (editor().getLibraryPane().getSelectedFolder(), library().getFullPathName());

    const auto before = juce::Time::getCurrentTime();
    editor().doBackUpDevice();
    const auto folders = backupFolders();
    ASSERT_EQ (folders.size(), 1);
    const auto folder = folders[0];
    const auto after = juce::Time::getCurrentTime();
    EXPECT_TRUE (folder.getFileName() == BackupOperation::folderNameFor ("Halvorn", before) ||
                 folder.getFileName() == BackupOperation::folderNameFor ("Halvorn", after))
        << folder.getFileName();

    ASSERT_TRUE (waitForStatus ("Backed up 18 presets from Halvorn to " + folder.getFullPathName()));
    expectCompleteBackup (folder, 18);

    EXPECT_EQ (editor().getLibraryPane().getSelectedFolder(), folder.getFullPathName())
        << "the pane shows it";
    EXPECT_TRUE (editor().getLibraryFolders().getUserFolders().contains (folder.getFullPathName()));
    EXPECT_EQ (app.libraryRowNames().size(), 18);

    // Another backup within the same minute gets a folder of its own.
    editor().getLibrary().rebuildLibraryFromFolder (library().getFullPathName());
    editor().doBackUpDevice();
    ASSERT_EQ (backupFolders().size(), 2);
    ASSERT_TRUE (app.pumpUntil ([&] { return app.status().startsWith ("Backed up 18 presets"); }, 8000));
    for (const auto& each : backupFolders())
        expectCompleteBackup (each, 18);
}

TEST_F (BackupTest, AfterAnUnplugTheResumeCompletesTheSameFolder)
{
    auto& app = open();
    ASSERT_TRUE (backUpUntilUnplugged (app));
    EXPECT_EQ (app.status(), "Backup stopped - Halvorn disconnected (saved 5 presets)");
    ASSERT_EQ (backupFolders().size(), 1);
    const auto folder = backupFolders()[0];
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*.syx"), 5);
    EXPECT_TRUE (folder.getChildFile ("INCOMPLETE.txt").existsAsFile()) << "the folder says it is unfinished";
    EXPECT_EQ (editor().getLibraryPane().getSelectedFolder(), folder.getFullPathName())
        << "what was saved is shown at once";

    halvorn->setFaults ({});
    ports.plug (halvorn);
    ASSERT_TRUE (app.waitUntilReady());
    ASSERT_TRUE (waitForAlert ("Backup was interrupted"));
    EXPECT_EQ (AppTest::alertMessage(), "15 presets left to go.");
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Resume"));

    ASSERT_TRUE (waitForStatus ("Backed up 20 presets from Halvorn to " + folder.getFullPathName()));
    EXPECT_EQ (backupFolders().size(), 1) << "no second folder";
    expectCompleteBackup (folder, 20);
    EXPECT_EQ (app.libraryRowNames().size(), 20) << "the resumed presets appeared in the shown folder";
}

// Another unit under the same port identifier (or the same one edited meanwhile) comes back: the
// resume offer says so, and Return answers Cancel, so that its presets do not fill the first
// unit's folder.
TEST_F (BackupTest, AResumeOnAnInstrumentThatHoldsOtherPresetsIsQuestioned)
{
    auto& app = open();
    ASSERT_TRUE (backUpUntilUnplugged (app));
    const auto folder = backupFolders()[0];

    for (int slot = 1; slot <= 20; ++slot)
        halvorn->setPreset (slot, "Other Unit " + juce::String (slot), 1, 2);
    halvorn->setFaults ({});
    ports.plug (halvorn);
    ASSERT_TRUE (app.waitUntilReady());
    ASSERT_TRUE (waitForAlert ("Backup was interrupted"));
    EXPECT_TRUE (AppTest::alertMessage().contains ("it may be another unit")) << AppTest::alertMessage();
    PaneTest::pressKey (*EditorHarness::findAlert(), juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (app.pumpUntil ([] { return EditorHarness::findAlert() == nullptr; }));
    EXPECT_FALSE (editor().getTransfers().transferRunning());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.syx"), 5)
        << "nothing of the other unit";
}

TEST_F (BackupTest, QuittingDuringABackupAsksLeavesTheFolderMarkedAndTheNextStartFinishesIt)
{
    auto& app = open();
    // Slot 6 answers late, so the backup is still running when the window is closed.
    setFaults ([] (auto& faults) { faults.slotLatencyMs = {{6, 2500}}; });
    editor().doBackUpDevice();
    ASSERT_EQ (backupFolders().size(), 1);
    const auto folder = backupFolders()[0];
    ASSERT_TRUE (editor().getTransfers().transferRunning());

    bool quit = false;
    ASSERT_TRUE (editor().askBeforeQuit ([&] { quit = true; }));
    ASSERT_TRUE (waitForAlert ("Quit"));
    EXPECT_EQ (AppTest::alertMessage(), "A backup is running - stop it and quit?");
    EXPECT_EQ (AppTest::alertButtons(), juce::StringArray ({"Stop and Quit", "Keep Running"}));
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Keep Running"));
    EXPECT_FALSE (quit);
    EXPECT_TRUE (editor().getTransfers().transferRunning()) << "the backup goes on";

    ASSERT_TRUE (editor().askBeforeQuit ([&] { quit = true; }));
    ASSERT_TRUE (waitForAlert ("Quit"));
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Stop and Quit"));
    ASSERT_TRUE (app.pumpUntil ([&] { return quit; }, 10000)) << "quits once the backup has stopped";
    EXPECT_FALSE (editor().getTransfers().transferRunning());

    const auto saved = folder.getNumberOfChildFiles (juce::File::findFiles, "*.syx");
    ASSERT_LT (saved, 20);
    const auto missing = 20 - saved;
    juce::StringArray lines;
    folder.getChildFile ("INCOMPLETE.txt").readLines (lines);
    EXPECT_EQ (lines[0], "This backup of Halvorn did not finish: " + juce::String (missing) +
                             " of 20 slots are missing.");
    harness.reset();

    // The next start offers to finish it, and finishing removes the note.
    halvorn->setFaults ({});
    auto& next = open();
    ASSERT_TRUE (waitForAlert ("Unfinished backup"));
    EXPECT_EQ (AppTest::alertMessage(), "The backup of Halvorn in \"" + folder.getFileName() +
                                            "\" did not finish: " + juce::String (missing) +
                                            " of 20 slots are missing. Finish it now?");
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Finish Backup"));
    ASSERT_TRUE (next.pumpUntil (
        [&] { return next.status().startsWith ("Backed up 20 presets from Halvorn"); }, 10000))
        << next.status();
    EXPECT_EQ (backupFolders().size(), 1) << "no second folder";
    expectCompleteBackup (folder, 20);
}

TEST_F (BackupTest, NothingToBackUpOrNowhereToPutItIsSaid)
{
    auto& app = open();
    for (int slot = 1; slot <= 20; ++slot)
        halvorn->clearSlot (slot);
    editor().getConnection().updateConnection (true); // reloads the now empty slot list
    ASSERT_TRUE (app.waitUntilReady());

    editor().doBackUpDevice();
    EXPECT_EQ (app.status(), "Halvorn holds no presets to back up");
    EXPECT_TRUE (backupFolders().isEmpty());

    ports.unplug (halvorn);
    app.tick (2);
    editor().doBackUpDevice();
    EXPECT_EQ (app.status(), "Connect an instrument to back it up");
}

// An unfinished backup's note names the presets its missing slots held. When the instrument on
// that port now holds others there (another unit, or edited since), the offer to finish says so
// and Return answers Not Now: nothing of the other unit goes into the folder unasked.
TEST_F (BackupTest, FinishingABackupOnAnInstrumentThatHoldsOtherPresetsIsQuestioned)
{
    open();
    const auto stableId = editor().getConnection().getCurrentDevice().stableId;
    harness.reset();

    const auto folder = library().getChildFile ("Halvorn Backup");
    ASSERT_TRUE (folder.createDirectory());
    BackupMarker::Unfinished note;
    note.folder = folder;
    note.deviceName = "Halvorn";
    note.stableId = stableId;
    note.missingSlots = {2, 3};
    note.missingNames = {halvorn->getSlotName (2).trimEnd(), "Not What It Holds"};
    note.total = 5;
    ASSERT_TRUE (BackupMarker::write (note));
    ASSERT_EQ (BackupMarker::read (folder)->missingNames, note.missingNames) << "the names are read back";

    open();
    ASSERT_TRUE (waitForAlert ("Unfinished backup"));
    EXPECT_TRUE (AppTest::alertMessage().contains (
        "The missing slots hold other presets now than when the backup stopped (slot 3)"))
        << AppTest::alertMessage();
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Not Now"));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.syx"), 0);
    EXPECT_TRUE (BackupMarker::fileIn (folder).existsAsFile()) << "the note stays for later";
}
