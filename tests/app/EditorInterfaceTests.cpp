// The editor's transfer, library and window operations, each called on the editor as the rest of
// the program (or a host) calls it, with the one result it must give; and the free functions
// beside it.
#include "AppTestSupport.h"

#include "app/window/WindowCorners.h"
#include "core/jobs/UploadJob.h"
#include "core/library/FileChooserFolder.h"
#include "ui/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A fresh home with three presets in the library folder, and an editor connected to a Halvorn
// holding four presets, its names loaded.
struct World
{
    // Presets and device slots are set up before the harness is built, so they are already in
    // place when the editor starts and loads names.
    World()
    {
        // The cases index library[0], [1] and [2] as these three in this order; runUpload, for
        // one, expects library[0] to arrive as "Amber".
        for (const auto* name : {"Amber", "Brass Wall", "Cold Keys"})
            AppTest::writePreset (home.libraryFolder(), SimulatedModel::halvorn(), name);
        // The cases treat slots 1 to 4 as filled and slots 9 and 10 as empty, so uploads land in
        // empty slots and renames and deletes hit filled ones.
        halvorn->fillWithPresets (4);
        app = std::make_unique<EditorHarness> (ports);
        // The result is kept, but none of the cases below check it.
        ready = app->waitUntilReady();
    }

    TessaryAudioProcessorEditor& editor() { return app->editor(); }
    PresetPane& library() { return editor().getLibraryPane(); }

    // Polls the status text until it matches exactly, pumping events meanwhile; returns false if
    // the 8000 limit passes first.
    bool waitForStatus (const juce::String& text)
    {
        return app->pumpUntil ([&] { return app->status() == text; }, 8000);
    }

    // A null alert means none is showing yet; otherwise its component name must equal the title.
    bool waitForAlertTitled (const juce::String& title)
    {
        return app->pumpUntil (
            [&]
            {
                auto* alert = EditorHarness::findAlert();
                return alert != nullptr && alert->getName() == title;
            },
            8000);
    }

    // Members are built in declaration order: the port system is installed from an already built
    // ports object, and the simulator is added before the harness exists; destruction runs in
    // reverse, so the editor goes first.
    TempHome home;
    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
    std::shared_ptr<InstrumentSimulator> halvorn = ports.addInstrument (SimulatedModel::halvorn());
    // Held by pointer so that it is created in the constructor body, after all setup above.
    std::unique_ptr<EditorHarness> app;
    bool ready = false;
};

// A label for the operation under test and a callback that calls it and checks its result.
struct Case
{
    const char* operation;
    std::function<void (World&)> callAndCheck;
};

// Each case gets a fresh World, so no case sees another's files, slots, alerts or status.
void run (const Case* cases, size_t count)
{
    AppTest::runEachInItsOwnWorld<World> (cases, count);
}
} // namespace

TEST (EditorInterface, TransferRunnerAndTransfers)
{
    const Case cases[] = {
        {"canStartTransfer", [] (World& w) { EXPECT_TRUE (w.editor().canStartTransfer()); }},
        {"startTransfer and postStatus",
         [] (World& w)
         {
             // The job body runs with the job's thread, so the editor is captured by pointer, and
             // the status only appears after events are pumped.
             auto* editor = &w.editor();
             w.editor().startTransfer ([editor] (juce::Thread&) { editor->postStatus ("From the job"); });
             EXPECT_TRUE (w.waitForStatus ("From the job"));
         }},
        {"postProgress",
         [] (World& w)
         {
             // 3 of 10 is shown as "3 out of 10 done", which reaches the status bar only after
             // pumping.
             w.editor().postProgress (3, 10);
             EXPECT_TRUE (
                 w.app->pumpUntil ([&] { return w.editor().getStatusBar().progress == "3 out of 10 done"; }));
         }},
        {"prepareResume and offerResume",
         [] (World& w)
         {
             // The resume callback sets this local by reference; the case waits for it before
             // returning.
             auto resumed = false;
             // Preparing the resume records the connected device's stableId as the device to
             // resume on.
             w.editor().prepareResume ("Upload", 2, [&resumed] { resumed = true; });
             EXPECT_EQ (w.editor().getTransfers().getResumeDeviceId(),
                        w.app->connection().getCurrentDevice().stableId);
             // The alert title is built from the operation name: "Upload" gives "Upload was
             // interrupted".
             w.editor().offerResume();
             ASSERT_TRUE (w.waitForAlertTitled ("Upload was interrupted"));
             EXPECT_TRUE (EditorHarness::pressAlertButton ("Resume"));
             EXPECT_TRUE (w.app->pumpUntil ([&] { return resumed; }));
         }},
        {"runUpload",
         [] (World& w)
         {
             // Slot 9 is empty before this, so its name reading "Amber" shows that library[0] was
             // sent there.
             w.editor().runUpload ({w.library().library[0]}, {9});
             EXPECT_TRUE (w.app->pumpUntil ([&] { return w.halvorn->getSlotName (9) == "Amber"; }, 8000));
         }},
        {"checkOverwrite asks before a filled slot",
         [] (World& w)
         {
             // Slot 2 is one of the four filled slots, so the call shows a question first, and
             // slot 9 must still be empty while it is unanswered.
             w.editor().checkOverwrite ({w.library().library[1]}, {2}, {9});
             EXPECT_TRUE (w.app->pumpUntil ([] { return EditorHarness::findAlert() != nullptr; }));
             EXPECT_EQ (w.halvorn->getSlotName (9), "") << "nothing is sent before the answer";
         }},
        {"sendPresetFromFile and renamePresetOnDevice, inside a job",
         [] (World& w)
         {
             // The editor pointer and the file are captured by value because the lambda runs later
             // on the job's thread.
             auto* editor = &w.editor();
             const auto file = w.library().library[2].file;
             // It is atomic because the job thread writes it while the pump reads it: 0 means not
             // finished, 1 means the send or the rename failed, 2 means both succeeded.
             std::atomic<int> results{0};
             w.editor().startTransfer (
                 [editor, file, &results] (juce::Thread& thread)
                 {
                     const auto sent = editor->sendPresetFromFile (file, 10, thread);
                     // The && skips the rename when the send failed, which leaves the result at 1.
                     const auto renamed = sent && editor->renamePresetOnDevice (10, "Warm Keys", thread);
                     results = renamed ? 2 : 1;
                 });
             // The limit is longer than the others because the job makes two device round trips.
             ASSERT_TRUE (w.app->pumpUntil ([&] { return results != 0; }, 15000));
             EXPECT_EQ (results.load(), 2);
             EXPECT_EQ (w.halvorn->getSlotName (10), "Warm Keys");
         }},
        {"runDownload",
         [] (World& w)
         {
             const auto folder = w.home.libraryFolder();
             const auto name = w.halvorn->getSlotName (1);
             // The file name expected below is the slot number padded to three digits plus the
             // slot name: slot 1 gives "001_<name>.syx" in the library folder.
             w.editor().runDownload ({name}, {1}, folder, true);
             EXPECT_TRUE (w.app->pumpUntil (
                 [&] { return folder.getChildFile ("001_" + name + ".syx").existsAsFile(); }, 8000));
         }},
        {"startDeleteTransfer",
         [] (World& w)
         {
             // The slot counts as deleted once the simulator reports an empty name for it.
             w.editor().startDeleteTransfer ({3});
             EXPECT_TRUE (w.app->pumpUntil ([&] { return w.halvorn->getSlotName (3).isEmpty(); }, 8000));
         }},
        {"confirmDeviceRename",
         [] (World& w)
         {
             // Nothing changes on the device until the "Rename" button of the "Rename sound"
             // question is pressed.
             w.editor().confirmDeviceRename (4, "Renamed");
             ASSERT_TRUE (w.waitForAlertTitled ("Rename sound"));
             EXPECT_TRUE (EditorHarness::pressAlertButton ("Rename"));
             EXPECT_TRUE (w.app->pumpUntil ([&] { return w.halvorn->getSlotName (4) == "Renamed"; }, 8000));
         }},
        {"startRenameTransfer",
         [] (World& w)
         {
             // The slot's current name is passed as the third argument; unlike
             // confirmDeviceRename, no question is shown.
             w.editor().startRenameTransfer (2, "Second", w.halvorn->getSlotName (2));
             EXPECT_TRUE (w.app->pumpUntil ([&] { return w.halvorn->getSlotName (2) == "Second"; }, 8000));
         }},
    };
    run (cases, std::size (cases));
}

TEST (EditorInterface, LibraryAndWindow)
{
    const Case cases[] = {
        {"FolderRemovalUndo, folderRemovalUndo and libraryFolders",
         [] (World& w)
         {
             // The folder in use is removed, so the undo record must hold both it and the folder
             // list as it was before removal.
             const auto shown = w.library().getSelectedFolder();
             w.editor().removeLibraryFolder (shown);
             ASSERT_TRUE (w.editor().folderRemovalUndo.has_value());
             const TessaryAudioProcessorEditor::FolderRemovalUndo& undo = *w.editor().folderRemovalUndo;
             EXPECT_EQ (undo.folderInUse, shown);
             EXPECT_TRUE (undo.folders.contains (shown));
             EXPECT_FALSE (w.editor().libraryFolders.contains (shown));
             // Undo puts the folder back and empties the optional, so a second undo finds nothing
             // to restore.
             w.editor().undoLibraryFolderRemoval();
             EXPECT_TRUE (w.editor().libraryFolders.contains (shown));
             EXPECT_FALSE (w.editor().folderRemovalUndo.has_value());
         }},
        {"doLibraryRename",
         [] (World& w)
         {
             // A copy is taken before the rename, so the old file path is still at hand for the
             // checks.
             const auto preset = w.library().library[0];
             w.editor().doLibraryRename (preset.id, "Amber Glow");
             // The new name becomes a .syx file beside the old one and the old file is gone: the
             // preset is moved, not copied.
             EXPECT_TRUE (preset.file.getSiblingFile ("Amber Glow.syx").existsAsFile());
             EXPECT_FALSE (preset.file.existsAsFile());
         }},
        {"finishLibraryRename",
         [] (World& w)
         {
             const auto preset = w.library().library[1];
             const auto target = preset.file.getSiblingFile ("Wall.syx");
             // The target is given explicitly here: library[1], "Brass Wall", ends up as Wall.syx
             // in the same folder.
             w.editor().finishLibraryRename (preset.id, preset.file, target, "Wall");
             EXPECT_TRUE (target.existsAsFile());
         }},
        {"doLibrarySaveAs",
         [] (World& w)
         {
             const auto target = w.home.libraryFolder().getChildFile ("Copy.syx");
             // The queued file answers the next file chooser, so Save As goes ahead without a
             // user.
             w.app->queueChosenFiles ({target});
             w.editor().doLibrarySaveAs (w.library().library[0].id);
             EXPECT_TRUE (w.app->pumpUntil ([&] { return target.existsAsFile(); }));
         }},
        {"exportPresets",
         [] (World& w)
         {
             // The bank file lies beside the library folder rather than inside it, so it does not
             // join the library list.
             const auto bank = w.home.libraryFolder().getSiblingFile ("bank.syx");
             w.app->queueChosenFiles ({bank});
             w.editor().exportPresets (w.library().library, false);
             EXPECT_TRUE (w.app->pumpUntil ([&] { return bank.existsAsFile(); }));
         }},
        {"updateActionStates counts the selected slots that hold a preset",
         [] (World& w)
         {
             // Of slots 4, 5 and 6 only slot 4 holds one of the four presets, so the count is 1
             // and the status bar shows "DEV 1".
             w.editor().getDevicePane().getDeviceModel()->selectKeys ({4, 5, 6});
             w.editor().updateActionStates();
             EXPECT_EQ (w.editor().getStatusBar().deviceSelected, 1);
             EXPECT_EQ (w.editor().getStatusBar().getCountTexts()[1], "DEV 1");
         }},
        {"showAppDropdown",
         [] (World& w)
         {
             w.editor().showAppDropdown();
             // With a device connected, the first item of the menu that opens is "Disconnect
             // Device".
             EXPECT_EQ (AppTest::waitForOpenMenu()[0], "Disconnect Device");
         }},
        {"showInfoWindow",
         [] (World& w)
         {
             // A free function taking the editor, a title and a message; the window it shows
             // offers a single "OK" button.
             showInfoWindow (w.editor(), "About Tessary", "Version");
             ASSERT_TRUE (w.waitForAlertTitled ("About Tessary"));
             EXPECT_EQ (AppTest::alertButtons(), juce::StringArray ("OK"));
         }},
        {"toggleMaximised and windowDragger's window",
         [] (World& w)
         {
             // The editor is placed in a wrapper window and configured as standalone before
             // toggling; two toggles return the window to not maximised.
             AppTest::WrapperWindow window (w.editor());
             w.editor().configureStandaloneWindow();
             w.editor().toggleMaximised();
             EXPECT_TRUE (w.editor().getStandaloneWindow().isMaximised());
             w.editor().toggleMaximised();
             EXPECT_FALSE (w.editor().getStandaloneWindow().isMaximised());
             EXPECT_EQ (&w.editor().windowDragger, &w.editor().getStandaloneWindow().windowDragger);
         }},
    };
    run (cases, std::size (cases));
}

TEST (EditorInterface, FreeFunctions)
{
    struct UploadCase
    {
        juce::Array<int> slots;
        int total;
        const char* expected;
    };
    // Each case gives the slots sent, the total asked for and the model name. {5,6,7} with a total
    // of 4 reports "1 skipped" and prints the run as "5...7"; {5,6} and {3,9,10} are listed one by
    // one; with twelve slots only the first ten are listed, followed by "(2 more)".
    const UploadCase uploads[] = {
        {{5}, 1, "Uploaded 1 preset to X: slot 5"},
        {{5, 6}, 2, "Uploaded 2 presets to X: slots 5, 6"},
        {{5, 6, 7}, 4, "Uploaded 3 presets to X (1 skipped): slots 5...7"},
        {{3, 9, 10}, 3, "Uploaded 3 presets to X: slots 3, 9, 10"},
        {{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23},
         12,
         "Uploaded 12 presets to X: slots 1, 3, 5, 7, 9, 11, 13, 15, 17, 19 ... (2 more)"},
    };
    for (const auto& c : uploads)
        EXPECT_EQ (buildUploadStatusString (c.slots, c.total, "X"), c.expected);

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    // An existing absolute path is used as given; a missing path falls back to the second
    // argument; a relative path with a missing fallback ends at the home folder.
    EXPECT_EQ (fileChooserStartFolder (temp.getFullPathName(), home), temp);
    EXPECT_EQ (fileChooserStartFolder ("/no/such/folder", temp), temp);
    EXPECT_EQ (fileChooserStartFolder ("relative/path", juce::File ("/no/such/folder")), home);

    juce::Component unshown;
    // A component that was never shown has no native window, so nothing is rounded and the call
    // returns false.
    EXPECT_FALSE (tessary::roundWindowCorners (unshown, 12.0f)) << "no native window to round";
}
