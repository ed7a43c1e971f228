// Saving the instrument's presets into the library folder, as a user does it.
#include "TransferTestSupport.h"
#include "support/AppPrivateTrash.h"

namespace
{
class DownloadTest : public TransferTest
{
protected:
    // Calls the transfer rail's download handler directly, as a press of its button would.
    void pressDownload() { editor().getTransferRail().onDownload(); }
};
} // namespace

TEST_F (DownloadTest, SavesTheSelectedPresetsAndShowsThemAtOnce)
{
    // The name's trailing space is trimmed from the file name.
    halvorn->setPreset (5, "Pad ", 3);
    auto& app = open();
    // With the prefix on, the file name starts with the slot in three digits and an underscore:
    // slot 5 gives "005_Pad.syx".
    app.processor().getSettings().addSlotNumPrefix = true;

    selectSlots ({5, 7, 300}); // 300 is empty: skipped
    pressDownload();
    ASSERT_TRUE (waitForStatus ("Downloaded 2 presets to library"));

    const auto pad = library().getChildFile ("005_Pad.syx");
    ASSERT_TRUE (pad.existsAsFile());
    EXPECT_EQ (fileBytes (pad), presetBytes (5));
    // Slot 7's name comes from the simulator, trimmed the same way.
    const auto seventh = library().getChildFile ("007_" + halvorn->getSlotName (7).trimEnd() + ".syx");
    EXPECT_EQ (fileBytes (seventh), presetBytes (7));
    EXPECT_TRUE (app.libraryRowNames().contains ("Pad"));
    // A download that finishes clears the device selection.
    EXPECT_EQ (editor().getDevicePane().numSelected(), 0) << "selections cleared";
    // Two files only: the empty slot 300 wrote nothing.
    EXPECT_EQ (library().getNumberOfChildFiles (juce::File::findFiles), 2);

    // Without the prefix.
    app.processor().getSettings().addSlotNumPrefix = false;
    selectSlots ({5});
    pressDownload();
    ASSERT_TRUE (waitForStatus ("Downloaded 1 preset to library"));
    // With the prefix off, the same preset is saved as plain "Pad.syx", next to the two prefixed
    // files.
    EXPECT_EQ (fileBytes (library().getChildFile ("Pad.syx")), presetBytes (5));

    // A selection of empty slots only starts nothing; the status is set at once.
    selectSlots ({300, 301});
    pressDownload();
    EXPECT_EQ (app.status(), "Select device presets to download");
}

TEST_F (DownloadTest, TheOverwriteQuestionOffersKeepBothAndRemembersIt)
{
    // Four slots named alike, so every file of the download clashes with "Pad.syx", the first with
    // the file already there and the others with each other.
    for (int slot = 1; slot <= 4; ++slot)
        halvorn->setPreset (slot, "Pad", 3);
    ASSERT_TRUE (library().getChildFile ("Pad.syx").replaceWithText ("old"));
    auto& app = open();
    app.processor().getSettings().addSlotNumPrefix = false;

    selectSlots ({1, 2, 3, 4});
    pressDownload();
    ASSERT_TRUE (waitForAlert ("File already exists"));
    EXPECT_EQ (AppTest::alertMessage(), "\"Pad.syx\" already exists in the library folder");
    EXPECT_EQ (AppTest::alertButtons(), juce::StringArray ({"Overwrite", "Keep both", "Cancel"}));
    ASSERT_NE (AppTest::alertToggle(), nullptr);
    EXPECT_EQ (AppTest::alertToggle()->getButtonText(), "Don't ask me anymore");
    // Ticking the box makes the answer given next apply to the rest of this download.
    AppTest::alertToggle()->setToggleState (true, juce::dontSendNotification);
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Keep both"));

    ASSERT_TRUE (waitForStatus ("Downloaded 4 presets to library"));
    EXPECT_EQ (EditorHarness::findAlert(), nullptr) << "asked once";
    // Keep both leaves the existing file alone and saves under the next free number, starting at
    // 2: slot 1 goes to "Pad(2).syx" and slot 4 to "Pad(5).syx".
    EXPECT_EQ (library().getChildFile ("Pad.syx").loadFileAsString(), "old");
    for (const auto* name : {"Pad(2).syx", "Pad(3).syx", "Pad(4).syx", "Pad(5).syx"})
        EXPECT_TRUE (library().getChildFile (name).existsAsFile()) << name;
    EXPECT_EQ (fileBytes (library().getChildFile ("Pad(2).syx")), presetBytes (1));

    // The last file of a download offers no "Don't ask me anymore"; Overwrite replaces it.
    selectSlots ({2});
    pressDownload();
    ASSERT_TRUE (waitForAlert ("File already exists"));
    // A single file has no later file for the remembered answer to apply to, so there is no box.
    EXPECT_EQ (AppTest::alertToggle(), nullptr);
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Overwrite"));
    ASSERT_TRUE (waitForStatus ("Downloaded 1 preset to library"));
    EXPECT_EQ (fileBytes (library().getChildFile ("Pad.syx")), presetBytes (2));
}

TEST_F (DownloadTest, AnotherModelsFileThatIsOverwrittenGoesToTheBin)
{
    // Empties the bin so that the file looked for at the end can only come from this test.
    privateTrash().trashFolder().deleteRecursively(); // what earlier tests of this process binned
    // The library lists only the Halvorn's presets: the Delva's "Pad" is there but not shown.
    AppTest::writePreset (library(), SimulatedModel::delva(), "Pad");
    const auto delvaBytes = fileBytes (library().getChildFile ("Pad.syx"));
    halvorn->setPreset (1, "Pad", 3);
    auto& app = open();
    app.processor().getSettings().addSlotNumPrefix = false;
    ASSERT_FALSE (app.libraryRowNames().contains ("Pad"));

    selectSlots ({1});
    pressDownload();
    ASSERT_TRUE (waitForAlert ("File already exists"));
    // The question names the other model when the file it would replace holds that model's preset.
    EXPECT_EQ (AppTest::alertMessage(),
               "\"Pad.syx\" already exists in the library folder and holds a Delva preset");
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Overwrite"));
    ASSERT_TRUE (waitForStatus ("Downloaded 1 preset to library"));

    EXPECT_EQ (fileBytes (library().getChildFile ("Pad.syx")), presetBytes (1));
    // The replaced file keeps its name inside the bin's "files" folder.
    const auto binned = privateTrash().trashFolder().getChildFile ("files/Pad.syx");
    ASSERT_TRUE (binned.existsAsFile()) << "the Delva preset can be restored from the Bin";
    EXPECT_EQ (fileBytes (binned), delvaBytes);
}

TEST_F (DownloadTest, CancelOnTheThirdOfFiveAndStopWhileAsking)
{
    for (int slot = 1; slot <= 5; ++slot)
        halvorn->setPreset (slot, "P" + juce::String (slot), 3);
    // Only the third of the five names clashes with a file in the folder.
    ASSERT_TRUE (library().getChildFile ("P3.syx").replaceWithText ("mine"));
    auto& app = open();
    app.processor().getSettings().addSlotNumPrefix = false;

    selectSlots ({1, 2, 3, 4, 5});
    pressDownload();
    ASSERT_TRUE (waitForAlert ("File already exists"));
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Cancel"));
    // Cancel on the third file ends the download: P1 and P2 are saved, P3 keeps its contents and
    // P4 and P5 are never written.
    ASSERT_TRUE (waitForStatus ("Download cancelled - saved 2 presets"));
    EXPECT_EQ (library().getChildFile ("P3.syx").loadFileAsString(), "mine");
    EXPECT_FALSE (library().getChildFile ("P4.syx").exists());
    // A cancelled download leaves nothing to resume.
    EXPECT_FALSE (editor().getTransfers().hasPendingResume());

    // Stop while the question is open: stopped, never taken as an answer.
    selectSlots ({3, 4});
    pressDownload();
    ASSERT_TRUE (waitForAlert ("File already exists"));
    // Stop is pressed while the clash question is still open.
    editor().getStatusBar().onStop();
    // P3 was the first file of this download, so nothing was saved.
    ASSERT_TRUE (waitForStatus ("Download stopped - saved 0 presets"));
    // Pressing the still-open question afterwards must write nothing.
    EXPECT_TRUE (EditorHarness::pressAlertButton ("Overwrite")) << "the question may stay open";
    app.pump (50);
    EXPECT_EQ (library().getChildFile ("P3.syx").loadFileAsString(), "mine");
    EXPECT_FALSE (library().getChildFile ("P4.syx").exists());
}

TEST_F (DownloadTest, AnUnpluggedDownloadIsResumedWhenTheSameInstrumentReturns)
{
    halvorn->fillWithPresets (10);
    auto& app = open();
    app.processor().getSettings().addSlotNumPrefix = true;

    // The instrument answers three requests and is gone before the fourth.
    setFaults ([] (auto& faults) { faults.vanishAfterMessages = 3; });
    selectSlots ({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    pressDownload();
    ASSERT_TRUE (tickUntilStatusStarts ("Download stopped"));
    EXPECT_EQ (app.status(), "Download stopped - Halvorn disconnected (saved 3 presets)");
    EXPECT_EQ (library().getNumberOfChildFiles (juce::File::findFiles), 3);

    // The prefix option changes meanwhile; the resume keeps the interrupted one.
    app.processor().getSettings().addSlotNumPrefix = false;
    halvorn->setFaults ({});
    ports.plug (halvorn);
    ASSERT_TRUE (app.waitUntilReady());
    ASSERT_TRUE (waitForAlert ("Download was interrupted"));
    // Ten asked, three saved: 7 left.
    EXPECT_EQ (AppTest::alertMessage(), "7 presets left to go.");
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Resume"));
    ASSERT_TRUE (waitForStatus ("Downloaded 7 presets to library"));

    for (int slot = 1; slot <= 10; ++slot)
    {
        // The same three-digit prefix the download wrote, followed by the trimmed slot name.
        const auto file = library().getChildFile (juce::String::formatted ("%03d_", slot) +
                                                  halvorn->getSlotName (slot).trimEnd() + ".syx");
        EXPECT_EQ (fileBytes (file), presetBytes (slot)) << slot;
    }
    EXPECT_EQ (library().getNumberOfChildFiles (juce::File::findFiles), 10);
}

TEST_F (DownloadTest, TheResumeWaitsForTheSameInstrumentAndCancelForgetsIt)
{
    auto other = ports.addInstrument (SimulatedModel::halvorn(), "Halvorn-2");
    other->fillWithPresets (5);
    halvorn->fillWithPresets (10);
    auto& app = open();
    ASSERT_TRUE (isCurrent (halvorn));

    // The instrument disappears after two answers, leaving 3 of the 5 presets to go.
    setFaults ([] (auto& faults) { faults.vanishAfterMessages = 2; });
    selectSlots ({1, 2, 3, 4, 5});
    pressDownload();
    ASSERT_TRUE (app.pumpUntil (
        [&]
        {
            // Unplugging is only noticed on ticks, so the predicate ticks as it polls.
            app.tick();
            return editor().getTransfers().hasPendingResume();
        },
        10000));
    EXPECT_EQ (editor().getTransfers().getResumeCount(), 3);

    // Another instrument of the model is connected first: nothing is asked.
    ASSERT_TRUE (app.tickUntil ([&] { return isCurrent (other); }));
    ASSERT_TRUE (app.waitUntilReady());
    app.pump (50);
    EXPECT_EQ (EditorHarness::findAlert(), nullptr);
    // The pending resume belongs to the first instrument, so connecting to another of the same
    // model neither asks nor drops it.
    EXPECT_TRUE (editor().getTransfers().hasPendingResume());

    // Back to the first one: asked, and Cancel forgets it for good.
    ports.unplug (other);
    halvorn->setFaults ({});
    ports.plug (halvorn);
    ASSERT_TRUE (app.tickUntil ([&] { return isCurrent (halvorn); }));
    ASSERT_TRUE (app.waitUntilReady());
    ASSERT_TRUE (waitForAlert ("Download was interrupted"));
    EXPECT_EQ (AppTest::alertMessage(), "3 presets left to go.");
    // Cancel drops the pending resume, not just this question.
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Cancel"));
    EXPECT_FALSE (editor().getTransfers().hasPendingResume());

    ports.unplug (halvorn);
    // Two ticks let the app notice the unplug before the instrument is plugged back in.
    app.tick (2);
    ports.plug (halvorn);
    ASSERT_TRUE (app.waitUntilReady());
    app.pump (50);
    // With the resume forgotten, reconnecting the same instrument asks nothing.
    EXPECT_EQ (EditorHarness::findAlert(), nullptr);
}

// However late a job's completion runs, what is left belongs to the instrument the job ran on,
// not to the one connected by then.
TEST_F (DownloadTest, WhatIsLeftIsKeptForTheInstrumentTheJobRanOn)
{
    auto other = ports.addInstrument (SimulatedModel::halvorn(), "Halvorn-2");
    auto& app = open();
    ASSERT_TRUE (isCurrent (halvorn));
    // The stable id of the first Halvorn, which each simulated end below reports as the instrument
    // it ran on.
    const auto ranOn = presentDevice (halvorn).info.stableId;
    ports.unplug (halvorn);
    ASSERT_TRUE (app.tickUntil ([&] { return isCurrent (other); }));
    ASSERT_TRUE (app.waitUntilReady());

    // A default end describes a complete download, with nothing remaining.
    TransferEnd complete;
    TransferEnd cutShort;
    // Disconnected and resumable, with 3 left: the end of an unplugged download.
    cutShort.disconnected = cutShort.resumable = true;
    TransferEnd stoppedBySwitch;
    // Stopped, with 3 left: the end of a download stopped by a device switch.
    stoppedBySwitch.stopped = true;
    cutShort.remaining = stoppedBySwitch.remaining = 3;

    struct Case
    {
        const char* what;
        TransferEnd end;
        bool shown;
        bool kept;
    };
    auto& transfers = editor().getTransfers();
    // A complete end is reported and keeps nothing; a cut-short end is reported and kept; an end
    // stopped by the switch is not reported but is kept. Each case runs with the other Halvorn
    // already connected.
    for (auto c : {Case{"complete", complete, true, false}, Case{"cut short", cutShort, true, true},
                   Case{"stopped by the switch", stoppedBySwitch, false, true}})
    {
        c.end.deviceId = ranOn;
        bool resumed = false;
        // settle returns whether the end was shown to the user; the callback would run only if a
        // resume were started.
        EXPECT_EQ (transfers.settle ("Download", c.end, [&] { resumed = true; }), c.shown) << c.what;
        EXPECT_EQ (transfers.hasPendingResume(), c.kept) << c.what;
        if (c.kept)
        {
            EXPECT_EQ (transfers.getResumeDeviceId(), ranOn) << c.what;
            EXPECT_EQ (transfers.getResumeCount(), 3) << c.what;
        }
        // Names finishing on the other instrument must neither offer nor start the resume kept for
        // the first one.
        transfers.namesLoaded (presentDevice (other).info.stableId);
        EXPECT_EQ (EditorHarness::findAlert(), nullptr) << c.what;
        EXPECT_FALSE (resumed) << c.what;
    }
}

TEST_F (DownloadTest, APresetThatNeverArrivesChangesNoFile)
{
    halvorn->setPreset (4, "Keep", 3);
    ASSERT_TRUE (library().getChildFile ("Keep.syx").replaceWithText ("mine"));
    auto& app = open();
    app.processor().getSettings().addSlotNumPrefix = false;

    // The instrument never answers that command, so the requested preset never comes back.
    setFaults ([] (auto& faults) { faults.silentCommands.insert (0x12); });
    selectSlots ({4});
    pressDownload();
    ASSERT_TRUE (waitForAlert ("File already exists"));
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Overwrite"));
    // The wait allows up to 10000 ms for the request to give up.
    ASSERT_TRUE (waitForStatus ("Failed to receive preset: Keep", 10000));
    EXPECT_EQ (library().getChildFile ("Keep.syx").loadFileAsString(), "mine");
    // The original file is the only one in the folder: the failed download left no empty or partly
    // written file.
    EXPECT_EQ (library().getNumberOfChildFiles (juce::File::findFiles), 1) << "no empty or temporary file";
}

TEST_F (DownloadTest, AFolderNoLongerShownGetsTheFilesButNoRows)
{
    // A second folder, empty, that the library is switched to mid-download.
    const auto other = home.get().getChildFile ("Other");
    ASSERT_TRUE (other.createDirectory());
    auto& app = open();
    app.processor().getSettings().addSlotNumPrefix = true;
    editor().addUserFolder (other.getFullPathName());

    // The folder changes while the first preset is on its way.
    setFaults ([] (auto& faults) { faults.latencyMs = 150; });
    selectSlots ({1, 2});
    const auto rowsBefore = app.libraryRowNames();
    pressDownload();
    // The shown folder changes while the download runs.
    editor().rebuildLibraryFromFolder (other.getFullPathName());
    ASSERT_TRUE (waitForStatus ("Downloaded 2 presets to library"));
    // Both files still go to the library folder.
    EXPECT_EQ (library().getNumberOfChildFiles (juce::File::findFiles), 2);
    // The folder now shown is empty, so the new files add no rows to it.
    EXPECT_TRUE (app.libraryRowNames().isEmpty());
}
