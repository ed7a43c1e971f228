// The download job against a simulated instrument, with real threads, files and timeouts.
#include "DownloadTestSupport.h"
#include "FileSizeLimit.h"
#include "core/library/PresetFileNames.h"

#include "core/library/SafeFileWrite.h"

namespace
{
using Bytes = std::vector<unsigned char>;

const Bytes previousContent{'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};

bool writePrevious (const juce::File& file)
{
    return writeFileSafely (file, previousContent.data(), previousContent.size());
}

juce::StringArray sorted (juce::StringArray names)
{
    names.sort (false);
    return names;
}
} // namespace

//==============================================================================
TEST (DownloadFileName, PrefixLegalNamesAndFallbacks)
{
    const struct
    {
        int slot;
        const char* name;
        bool prefix;
        const char* expected;
    } cases[] = {
        {5, "Pad ", true, "005_Pad.syx"},
        {5, "Pad ", false, "Pad.syx"},
        {7, "Warm Bass", true, "007_Warm Bass.syx"},
        {123, "Lead", true, "123_Lead.syx"},
        {360, "Lead", true, "360_Lead.syx"},
        {12, "A/B\\C:D?", false, "ABCD.syx"},
        {12, "../../etc/passwd", false, "....etcpasswd.syx"},
        {9, "", false, "Slot 009.syx"},
        {9, "", true, "009_Slot 009.syx"},
        {10, "...", false, "Slot 010.syx"},
        {11, "   ", false, "Slot 011.syx"},
        {12, "..", false, "Slot 012.syx"},
        {13, ". .", false, "Slot 013.syx"},
        {14, "/", false, "Slot 014.syx"},
        {15, "??", false, "Slot 015.syx"},
        {200, ".Pad", false, ".Pad.syx"},
    };

    const juce::File folder ("/tmp/tessary-folder");
    for (const auto& c : cases)
    {
        const auto fileName = PresetFileNames::downloadFileName (c.slot, c.name, c.prefix);
        EXPECT_EQ (fileName, juce::String (c.expected)) << c.name;
        EXPECT_EQ (folder.getChildFile (fileName).getParentDirectory(), folder) << c.name;
    }
}

TEST (DownloadStatusText, OneLinePerCompletionRow)
{
    DownloadOutcome outcome;
    EXPECT_EQ (downloadStatusText (outcome, "Halvorn"), "Downloaded 0 presets to library");
    outcome.downloaded = 1;
    EXPECT_EQ (downloadStatusText (outcome, "Halvorn"), "Downloaded 1 preset to library");

    outcome.cancelled = true;
    EXPECT_EQ (downloadStatusText (outcome, "Halvorn"), "Download cancelled - saved 1 preset");

    outcome.error = "Failed to receive preset: Pad";
    EXPECT_EQ (downloadStatusText (outcome, "Halvorn"), "Failed to receive preset: Pad");

    outcome.remaining = 7;
    outcome.resumable = true;
    outcome.downloaded = 3;
    EXPECT_EQ (downloadStatusText (outcome, "Halvorn"),
               "Download stopped - Halvorn disconnected (saved 3 presets)");

    outcome.resumable = false;
    outcome.stopped = true;
    EXPECT_EQ (downloadStatusText (outcome, "Halvorn"), "Download stopped - saved 3 presets");
}

//==============================================================================
using DownloadJobTest = DownloadJobFixture;

TEST_F (DownloadJobTest, SavesEachPresetWithOrWithoutTheSlotPrefix)
{
    instrument->setPreset (5, "Pad ", 4, 3);
    instrument->setPreset (123, "Glass Keys", 7, 2);

    for (const auto prefix : {true, false})
    {
        SCOPED_TRACE (prefix);
        auto request = requestFor ({5, 123}, prefix);
        request.names.set (0, "Pad "); // trailing blank, as the slot list holds it
        const auto result = run (request);

        EXPECT_EQ (result.downloaded, 2);
        EXPECT_TRUE (result.error.isEmpty()) << result.error;
        EXPECT_FALSE (result.stopped || result.cancelled || result.resumable);
        EXPECT_EQ (result.remaining, 0);
        EXPECT_EQ (result.folder, folder.get());
        EXPECT_EQ (result.addPrefix, prefix);
        EXPECT_EQ (result.startStableId, device->getInfo().stableId);

        const auto pad = folder / (prefix ? "005_Pad.syx" : "Pad.syx");
        const auto glass = folder / (prefix ? "123_Glass Keys.syx" : "Glass Keys.syx");
        EXPECT_EQ (fileBytes (pad), presetBytes (5));
        EXPECT_EQ (fileBytes (glass), presetBytes (123));
    }

    EXPECT_EQ (folderEntries(), sorted ({"005_Pad.syx", "123_Glass Keys.syx", "Glass Keys.syx", "Pad.syx"}))
        << "no temporary or empty files";
    EXPECT_TRUE (sink.getQuestions().empty());

    const auto progress = sink.getProgress();
    const std::vector<std::pair<int, int>> expected{{0, 2}, {1, 2}, {2, 2}, {0, 2}, {1, 2}, {2, 2}};
    EXPECT_EQ (progress, expected);

    const auto saved = sink.getSaved();
    ASSERT_EQ (saved.size(), 4u);
    EXPECT_EQ (saved[0].file, folder / "005_Pad.syx");
    EXPECT_EQ (saved[0].name, "Pad ");
    EXPECT_EQ (saved[3].file, folder / "Glass Keys.syx");
    EXPECT_EQ (saved[3].name, "Glass Keys");
    EXPECT_TRUE (sink.getWritten().empty());
}

TEST_F (DownloadJobTest, NamesThatWouldVanishGetTheSlotNumber)
{
    instrument->setPreset (10, "", 1, 2);
    instrument->setPreset (11, "...", 2, 2);
    instrument->setPreset (12, "   ", 3, 2);
    instrument->setPreset (13, "../up", 3, 2);

    auto request = requestFor ({10, 11, 12, 13});
    request.names.set (2, "   ");
    const auto result = run (request);

    EXPECT_EQ (result.downloaded, 4);
    EXPECT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_EQ (folderEntries(), sorted ({"Slot 010.syx", "Slot 011.syx", "Slot 012.syx", "..up.syx"}));
    EXPECT_EQ (fileBytes (folder / "Slot 010.syx"), presetBytes (10));
    EXPECT_EQ (fileBytes (folder / "Slot 011.syx"), presetBytes (11));
    EXPECT_EQ (fileBytes (folder / "Slot 012.syx"), presetBytes (12));
    EXPECT_EQ (fileBytes (folder / "..up.syx"), presetBytes (13));
    EXPECT_TRUE (sink.getWritten().empty()) << "no name was taken for a rename";
}

TEST_F (DownloadJobTest, ExistingFilesAskWithTheFilesLeftAndKeepBothAddsANumber)
{
    instrument->setPreset (1, "Pad", 1, 2);
    instrument->setPreset (2, "Lead", 2, 3);
    instrument->setPreset (3, "Pad", 3, 2);
    ASSERT_TRUE (writePrevious (folder / "Lead.syx"));

    sink.queueAnswer (2); // Keep both for Lead.syx
    sink.queueAnswer (1); // Overwrite Pad.syx, which the first slot has just written
    const auto result = run (requestFor ({1, 2, 3}));

    EXPECT_EQ (result.downloaded, 3);
    EXPECT_FALSE (result.cancelled);
    const auto questions = sink.getQuestions();
    ASSERT_EQ (questions.size(), 2u);
    EXPECT_EQ (questions[0].fileName, "Lead.syx");
    EXPECT_EQ (questions[0].remainingIncludingThis, 2);
    EXPECT_EQ (questions[1].fileName, "Pad.syx");
    EXPECT_EQ (questions[1].remainingIncludingThis, 1) << "the last file: no \"Don't ask me anymore\"";
    EXPECT_NE (questions[0].ticket, questions[1].ticket);

    EXPECT_EQ (fileBytes (folder / "Lead.syx"), previousContent);
    EXPECT_EQ (fileBytes (folder / "Lead(2).syx"), presetBytes (2));
    EXPECT_EQ (fileBytes (folder / "Pad.syx"), presetBytes (3));
    EXPECT_EQ (folderEntries(), sorted ({"Lead(2).syx", "Lead.syx", "Pad.syx"}));
    EXPECT_EQ (sink.getSaved()[1].file, folder / "Lead(2).syx");
}

TEST_F (DownloadJobTest, DontAskMeAnymoreRemembersKeepBoth)
{
    instrument->fillWithPresets (4);
    const auto request = requestFor ({1, 2, 3, 4});
    for (const auto& name : request.names)
        ASSERT_TRUE (writePrevious (folder.get().getChildFile (name + ".syx")));
    ASSERT_TRUE (writePrevious (folder.get().getChildFile (request.names[2] + "(2).syx")));

    sink.queueAnswer (2, true);
    const auto result = run (request);

    EXPECT_EQ (result.downloaded, 4);
    ASSERT_EQ (sink.getQuestions().size(), 1u) << "asked once, then remembered";
    EXPECT_EQ (sink.getQuestions()[0].remainingIncludingThis, 4);

    for (int i = 0; i < 4; ++i)
    {
        const auto& name = request.names[i];
        EXPECT_EQ (fileBytes (folder.get().getChildFile (name + ".syx")), previousContent) << name;
        const auto kept = folder.get().getChildFile (name + (i == 2 ? "(3).syx" : "(2).syx"));
        EXPECT_EQ (fileBytes (kept), presetBytes (i + 1)) << name;
    }
    EXPECT_EQ (fileBytes (folder.get().getChildFile (request.names[2] + "(2).syx")), previousContent);
}

TEST_F (DownloadJobTest, CancelOnTheThirdOfFiveKeepsTheFirstTwo)
{
    instrument->fillWithPresets (5);
    const auto request = requestFor ({1, 2, 3, 4, 5});
    const auto third = folder.get().getChildFile (request.names[2] + ".syx");
    ASSERT_TRUE (writePrevious (third));

    sink.queueAnswer (0);
    const auto result = run (request);

    EXPECT_EQ (result.downloaded, 2);
    EXPECT_TRUE (result.cancelled);
    EXPECT_FALSE (result.stopped || result.resumable);
    EXPECT_EQ (result.remaining, 0);
    EXPECT_TRUE (result.remainingSlots.isEmpty());
    EXPECT_EQ (downloadStatusText (result, "Halvorn"), "Download cancelled - saved 2 presets");

    ASSERT_EQ (sink.getQuestions().size(), 1u);
    EXPECT_EQ (sink.getQuestions()[0].remainingIncludingThis, 3);
    EXPECT_EQ (fileBytes (third), previousContent);
    EXPECT_EQ (folderEntries().size(), 3);
    EXPECT_EQ (instrument->countReceived (0x12), 2) << "the third preset was never asked for";
    const std::vector<std::pair<int, int>> progress{{0, 5}, {1, 5}, {2, 5}};
    EXPECT_EQ (sink.getProgress(), progress);
}

TEST_F (DownloadJobTest, StopWhileTheQuestionIsOpenIsNeverAnAnswer)
{
    instrument->fillWithPresets (3);
    const auto request = requestFor ({1, 2, 3});
    const auto second = folder.get().getChildFile (request.names[1] + ".syx");
    ASSERT_TRUE (writePrevious (second));

    start (request);
    ASSERT_TRUE (waitFor ([this] { return sink.getQuestions().size() == 1; }));
    const auto ticket = sink.getQuestions()[0].ticket;

    // What the window's Stop does; an Overwrite click that arrives with it must not count.
    device->signalStop();
    prompts.answer (ticket, 1, true);
    prompts.cancel();
    const auto result = finish (2000);

    EXPECT_TRUE (result.stopped);
    EXPECT_FALSE (result.resumable || result.cancelled);
    EXPECT_EQ (result.downloaded, 1);
    EXPECT_EQ (result.remaining, 2);
    EXPECT_EQ (result.remainingSlots, juce::Array<int> (2, 3));
    EXPECT_EQ (result.remainingNames, juce::Array<juce::String> (request.names[1], request.names[2]));
    EXPECT_EQ (downloadStatusText (result, "Halvorn"), "Download stopped - saved 1 preset");
    EXPECT_EQ (fileBytes (second), previousContent);
    EXPECT_FALSE (prompts.answer (ticket, 1, false)) << "a late answer reaches nobody";
    EXPECT_EQ (instrument->countReceived (0x12), 1);
}

TEST_F (DownloadJobTest, UnpluggingDuringTheFourthOfTenLeavesSevenToResume)
{
    instrument->fillWithPresets (10);
    const auto request = requestFor ({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    setFaults ([] (auto& f) { f.vanishAfterMessages = 3; }); // answers the third request, then goes

    start (request);
    ASSERT_TRUE (waitFor ([this] { return sink.getSaved().size() == 3 && !instrument->isPluggedIn(); }));
    device->closePorts(); // what the connection manager does when the device has gone
    const auto result = finish (2000);

    EXPECT_EQ (result.downloaded, 3);
    EXPECT_FALSE (result.stopped);
    EXPECT_TRUE (result.resumable);
    EXPECT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_EQ (result.remaining, 7);
    ASSERT_EQ (result.remainingSlots.size(), 7);
    ASSERT_EQ (result.remainingNames.size(), 7);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (result.remainingSlots[i], i + 4);
        EXPECT_EQ (result.remainingNames[i], request.names[i + 3]);
    }
    EXPECT_EQ (downloadStatusText (result, "Halvorn"),
               "Download stopped - Halvorn disconnected (saved 3 presets)");

    EXPECT_EQ (folderEntries().size(), 3) << "no file for the fourth preset";
    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_EQ (fileBytes (folder.get().getChildFile (request.names[slot - 1] + ".syx")),
                   presetBytes (slot));
}

TEST_F (DownloadJobTest, APresetThatFailsToArriveLeavesNoFileAndChangesNone)
{
    instrument->fillWithPresets (2);
    setFaults ([] (auto& f) { f.dumpMissingPart = 1; });

    // A file that exists and is to be overwritten, then one that does not exist yet.
    const auto first = requestFor ({1});
    const auto existing = folder.get().getChildFile (first.names[0] + ".syx");
    ASSERT_TRUE (writePrevious (existing));
    sink.queueAnswer (1);
    auto result = run (first);
    EXPECT_EQ (result.downloaded, 0);
    EXPECT_EQ (result.error, "Failed to receive preset: " + first.names[0]);
    EXPECT_FALSE (result.resumable || result.stopped);
    EXPECT_EQ (fileBytes (existing), previousContent);

    result = run (requestFor ({2}));
    EXPECT_EQ (result.error, "Failed to receive preset: " + instrument->getSlotName (2));
    EXPECT_EQ (folderEntries(), juce::StringArray (existing.getFileName())) << "no empty file";
    EXPECT_TRUE (sink.getSaved().empty());
}

// A full disk (a file size limit in a child process): the write fails, the job says which file,
// nothing is lost and nothing half-written is left.
TEST (DownloadJobFullDisk, ReportsTheFileAndLosesNothing)
{
    TempFolder folder;
    const auto existing = folder / "Warm Pad.syx";
    ASSERT_TRUE (writePrevious (existing));

    for (const auto overwrite : {true, false})
    {
        SCOPED_TRACE (overwrite);
        const auto name = juce::String (overwrite ? "Warm Pad" : "Deep Bass");
        const auto target = folder / (name + ".syx");

        // Everything with threads is built in the child: a forked process has only one thread.
        const auto childResult = runWithFileSizeLimit (
            100,
            [&]
            {
                VirtualMidiPorts ports;
                ScopedMidiPortSystem installed{ports};
                auto instrument = ports.addInstrument (SimulatedModel::halvorn());
                instrument->setPreset (1, name, 2, 3);
                auto info = HalvornData::getDeviceInfo();
                info.outputId = instrument->getOutputPortInfo().identifier;
                info.inputId = instrument->getInputPortInfo().identifier;
                auto device = HalvornData::create (info);
                if (!device->openPorts())
                    return false;

                PromptChannel prompts;
                DownloadTestSink sink{prompts};
                sink.queueAnswer (1);
                DownloadRequest request;
                request.names.add (name);
                request.slots.add (1);
                request.folder = folder.get();

                std::atomic<bool> ended{false};
                DownloadOutcome result;
                device->startTransfer (
                    [&] (juce::Thread& thread)
                    {
                        JobContext context{*device, sink, prompts, thread};
                        result = runDownloadJob (context, request);
                        ended = true;
                    });
                if (!waitFor ([&] { return ended.load(); }, 10000))
                    return false;
                device->waitForStop();

                return result.downloaded == 0 && !result.stopped && !result.resumable &&
                       result.error == "Failed to open output file: " + target.getFullPathName() &&
                       sink.getSaved().empty();
            });

        ASSERT_TRUE (childResult.has_value()) << "child did not finish normally";
        EXPECT_TRUE (*childResult);
        EXPECT_EQ (fileBytes (existing), previousContent);
        juce::StringArray entries;
        for (const auto& entry :
             folder.get().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            entries.add (entry.getFileName());
        EXPECT_EQ (entries, juce::StringArray ("Warm Pad.syx")) << "no new, empty or temporary file";
    }
}

// The instrument's preset was renamed since the names were read: the name in the dump differs
// from the one the job was given. The job asks again, gets the same, saves under the new name and
// tells the window, asking about the new file name if that one exists.
TEST_F (DownloadJobTest, APresetRenamedOnTheInstrumentIsSavedUnderItsNewName)
{
    instrument->fillWithPresets (5);
    instrument->setPreset (4, "New Name", 6, 3);
    auto request = requestFor ({3, 4, 5}, true);
    request.names.set (1, "Old Name");
    ASSERT_TRUE (writePrevious (folder / "004_New Name.syx"));
    sink.queueAnswer (2);

    const auto result = run (request);

    EXPECT_EQ (result.downloaded, 3);
    EXPECT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_EQ (instrument->countReceived (0x12), 4) << "the renamed preset was asked for twice";

    const auto written = sink.getWritten();
    ASSERT_EQ (written.size(), 1u);
    EXPECT_EQ (written[0].slot, 4);
    EXPECT_EQ (written[0].name, "New Name");
    EXPECT_EQ (written[0].category, 6);
    EXPECT_EQ (device->getData().getSlotList()[3].name, "New Name");

    ASSERT_EQ (sink.getQuestions().size(), 1u);
    EXPECT_EQ (sink.getQuestions()[0].fileName, "004_New Name.syx");
    EXPECT_EQ (sink.getQuestions()[0].remainingIncludingThis, 2);
    EXPECT_EQ (fileBytes (folder / "004_New Name.syx"), previousContent);
    EXPECT_EQ (fileBytes (folder / "004_New Name(2).syx"), presetBytes (4));
    EXPECT_FALSE ((folder / "004_Old Name.syx").exists());
    EXPECT_EQ (sink.getSaved()[1].name, "New Name");
    EXPECT_EQ (fileBytes (folder.get().getChildFile ("003_" + request.names[0] + ".syx")), presetBytes (3));
    EXPECT_EQ (fileBytes (folder.get().getChildFile ("005_" + request.names[2] + ".syx")), presetBytes (5));
}

// A slot emptied on the instrument since the names were read answers with an unnamed preset, twice.
// That is no rename: nothing is saved for it, the slot list shows it empty and the download ends
// saying why.
TEST_F (DownloadJobTest, ASlotEmptiedOnTheInstrumentIsNotSavedAsARename)
{
    instrument->fillWithPresets (5);
    auto request = requestFor ({3, 4, 5});
    instrument->clearSlot (4);

    const auto result = run (request);

    EXPECT_EQ (result.downloaded, 1);
    EXPECT_TRUE (result.error.contains ("slot 4 was emptied on the instrument")) << result.error;
    ASSERT_EQ (sink.getSaved().size(), 1u);
    EXPECT_EQ (sink.getSaved()[0].name, request.names[0]);
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_TRUE (device->getData().getSlotList()[3].isEmpty());
}

// One slot answers 3800 ms late: the download that asked for it fails on it after its 3000 ms
// wait; the late answer then arrives while the next download waits for another slot (whose own
// answer follows 200 ms later), and is taken as that slot's answer. Its name gives it away: the
// job asks again. Every file holds its own slot's preset.
TEST_F (DownloadJobTest, ALateAnswerIsNeverSavedAsAnotherSlotsPreset)
{
    instrument->fillWithPresets (6);
    setFaults ([] (auto& f) { f.slotLatencyMs = {{3, 3800}, {4, 200}}; });
    const auto failing = requestFor ({1, 2, 3});
    const auto next = requestFor ({4, 5, 6});

    // Back to back on one transfer thread, as a retry of the rest would follow.
    DownloadOutcome first, second;
    done = false;
    device->startTransfer (
        [&] (juce::Thread& thread)
        {
            JobContext context{*device, sink, prompts, thread};
            first = runDownloadJob (context, failing);
            second = runDownloadJob (context, next);
            done = true;
        });
    finish (20000);

    EXPECT_EQ (first.downloaded, 2);
    EXPECT_EQ (first.error, "Failed to receive preset: " + failing.names[2]);
    EXPECT_EQ (second.downloaded, 3);
    EXPECT_TRUE (second.error.isEmpty()) << second.error;

    juce::StringArray expected;
    for (const auto slot : {1, 2, 4, 5, 6})
    {
        const auto file = folder.get().getChildFile (instrument->getSlotName (slot) + ".syx");
        expected.add (file.getFileName());
        EXPECT_EQ (fileBytes (file), presetBytes (slot)) << slot;
    }
    EXPECT_EQ (folderEntries(), sorted (expected));
    EXPECT_TRUE (sink.getWritten().empty()) << "the late answer was not taken for a rename";
    ASSERT_TRUE (instrument->waitUntilIdle (5000));
    EXPECT_EQ (instrument->countReceived (0x12), 7) << "slot 4 was asked for again after the stale answer";
}

//==============================================================================
// The writes overlap the requests for the next presets. A Stop (on saving the third file) or an
// unplug (after the sixth answer) leaves on disk exactly the files reported saved, and exactly
// the items not written remain for a resume.
TEST_F (DownloadJobTest, AStopOrUnplugMidDownloadLeavesExactlyTheUnwrittenItems)
{
    for (const auto unplug : {false, true})
    {
        SCOPED_TRACE (unplug ? "unplugged" : "stopped");
        instrument->fillWithPresets (10);
        const auto request = requestFor ({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        if (unplug)
            setFaults ([] (auto& f) { f.vanishAfterMessages = 6; });
        else // Stop while the instrument takes up the request for slot 4.
            instrument->setMessageHook (
                [this] (int count)
                {
                    if (count == 4)
                        device->signalStop();
                });

        start (request);
        if (unplug)
        {
            ASSERT_TRUE (waitFor ([this] { return !instrument->isPluggedIn(); }));
            device->closePorts();
        }
        const auto result = finish();
        instrument->setMessageHook (nullptr);

        const auto saved = sink.getSaved();
        EXPECT_EQ (result.stopped, !unplug);
        EXPECT_EQ (result.resumable, unplug);
        EXPECT_TRUE (result.error.isEmpty()) << result.error;
        if (!unplug)
        {
            // Files still queued when Stop came may be dropped, never anything after them.
            EXPECT_LE (result.downloaded, 3) << "nothing is put in place after the Stop";
        }
        ASSERT_EQ (static_cast<size_t> (result.downloaded), saved.size());
        EXPECT_EQ (result.remaining, 10 - result.downloaded);

        juce::StringArray expected;
        for (int i = 0; i < 10; ++i)
        {
            const auto file = folder.get().getChildFile (request.names[i] + ".syx");
            if (i < result.downloaded)
            {
                expected.add (file.getFileName());
                EXPECT_EQ (saved[static_cast<size_t> (i)].file, file);
                EXPECT_EQ (fileBytes (file), presetBytes (i + 1));
            }
            else
            {
                const auto remainingIndex = i - result.downloaded;
                EXPECT_EQ (result.remainingSlots[remainingIndex], i + 1);
                EXPECT_EQ (result.remainingNames[remainingIndex], request.names[i]);
            }
        }
        EXPECT_EQ (folderEntries(), sorted (expected)) << "no other file, no temporary file";

        // The next round starts afresh.
        for (const auto& entry : folder.get().findChildFiles (juce::File::findFiles, false, "*"))
            entry.deleteFile();
        setFaults ([] (auto& f) { f.vanishAfterMessages = -1; });
        if (!instrument->isPluggedIn())
            ports.plug (instrument);
        ASSERT_TRUE (device->openPorts());
        sink.clear();
    }
}

// Three slots of one name, without the slot number: the second and third find the name taken by
// a write that may still be queued, and are asked about it exactly as if it were on disk.
TEST_F (DownloadJobTest, ANameTakenByAQueuedWriteIsAskedAboutAsAFileThatExists)
{
    for (const auto slot : {1, 2, 3})
        instrument->setPreset (slot, "Pad", slot, 1);

    sink.queueAnswer (2); // Keep both
    sink.queueAnswer (2);
    const auto result = run (requestFor ({1, 2, 3}));

    EXPECT_EQ (result.downloaded, 3);
    const auto questions = sink.getQuestions();
    ASSERT_EQ (questions.size(), 2u);
    EXPECT_EQ (questions[0].fileName, "Pad.syx");
    EXPECT_EQ (questions[0].remainingIncludingThis, 2);
    EXPECT_EQ (questions[1].fileName, "Pad.syx");
    EXPECT_EQ (questions[1].remainingIncludingThis, 1);

    EXPECT_EQ (folderEntries(), sorted ({"Pad(2).syx", "Pad(3).syx", "Pad.syx"}));
    EXPECT_EQ (fileBytes (folder / "Pad.syx"), presetBytes (1));
    EXPECT_EQ (fileBytes (folder / "Pad(2).syx"), presetBytes (2));
    EXPECT_EQ (fileBytes (folder / "Pad(3).syx"), presetBytes (3));
    const auto saved = sink.getSaved();
    ASSERT_EQ (saved.size(), 3u);
    EXPECT_EQ (saved[0].file, folder / "Pad.syx");
    EXPECT_EQ (saved[1].file, folder / "Pad(2).syx");
    EXPECT_EQ (saved[2].file, folder / "Pad(3).syx");
}

// A write that fails while later presets are already received and queued (a full disk for the
// fourth file, the only one too large for it): the three before it are whole and reported in
// order, nothing from the fourth on is written or reported, and the job ends with its error.
TEST (DownloadJobFullDisk, AWriteFailingMidBatchKeepsEveryEarlierFileAndNothingAfter)
{
    constexpr rlim_t limit = 400;
    TempFolder folder;
    const auto model = SimulatedModel::halvorn();
    std::map<int, SysexParts> presets;
    std::vector<std::vector<unsigned char>> bytes;
    for (int slot = 1; slot <= 8; ++slot)
    {
        presets[slot] = SimulatedSysex::makePreset (model, "Preset " + juce::String (slot), slot,
                                                    slot == 4 ? 3 : 1, static_cast<uint32_t> (slot));
        bytes.push_back (joinedParts (presets[slot]));
        ASSERT_EQ (bytes.back().size() > limit, slot == 4) << "only the fourth is too large";
    }

    const auto target = [&] (int slot) { return folder / ("Preset " + juce::String (slot) + ".syx"); };
    const auto childResult = runWithFileSizeLimit (
        limit,
        [&]
        {
            ChildRig rig (presets);
            DownloadRequest request;
            for (int slot = 1; slot <= 8; ++slot)
            {
                request.slots.add (slot);
                request.names.add ("Preset " + juce::String (slot));
            }
            request.folder = folder.get();
            const auto result = rig.run<DownloadOutcome> ([&] (JobContext& context)
                                                          { return runDownloadJob (context, request); });
            if (!childCheck (rig.opened && result.has_value(), "the job ran"))
                return false;

            const auto saved = rig.sink.getSaved();
            auto ok =
                childCheck (result->downloaded == 3, "downloaded " + juce::String (result->downloaded)) &&
                childCheck (result->error == "Failed to open output file: " + target (4).getFullPathName(),
                            result->error) &&
                childCheck (!result->stopped && !result->resumable && result->remaining == 0,
                            "ended as a failure") &&
                childCheck (saved.size() == 3, "saved " + juce::String (static_cast<int> (saved.size())));
            for (size_t i = 0; ok && i < saved.size(); ++i)
                ok = childCheck (saved[i].file == target (static_cast<int> (i) + 1),
                                 saved[i].file.getFullPathName());
            return ok;
        });

    ASSERT_TRUE (childResult.has_value()) << "child did not finish normally";
    EXPECT_TRUE (*childResult);
    juce::StringArray entries;
    for (const auto& entry : folder.get().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        entries.add (entry.getFileName());
    entries.sort (false);
    EXPECT_EQ (entries, juce::StringArray ("Preset 1.syx", "Preset 2.syx", "Preset 3.syx"))
        << "nothing from the fourth on, no temporary file";
    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_EQ (fileBytes (target (slot)), bytes[static_cast<size_t> (slot - 1)]);
}

// Another window saves a file under the name a download chose for a slot while that slot's preset
// is on its way: the download keeps both instead of moving the other file to the bin.
TEST_F (DownloadJobTest, AFileSavedUnderTheChosenNameMeanwhileIsKept)
{
    instrument->setPreset (1, "Pad A", 1, 1);
    instrument->setPreset (2, "Pad B", 2, 1);
    const Bytes other{'m', 'i', 'n', 'e'};
    // The second message taken up is the request for slot 2, whose name was chosen before it.
    instrument->setMessageHook (
        [&] (int count)
        {
            if (count == 2)
                writeFileSafely (folder / "Pad B.syx", other.data(), other.size());
        });

    const auto result = run (requestFor ({1, 2}));
    instrument->setMessageHook (nullptr);

    EXPECT_EQ (result.downloaded, 2);
    EXPECT_TRUE (sink.getQuestions().empty());
    EXPECT_EQ (fileBytes (folder / "Pad B.syx"), other);
    EXPECT_EQ (fileBytes (folder / "Pad B(2).syx"), presetBytes (2));
    ASSERT_EQ (sink.getSaved().size(), 2u);
    EXPECT_EQ (sink.getSaved()[1].file, folder / "Pad B(2).syx");
}

// The same late answer as above, but slots 3 and 4 are both named "Init": the name check cannot
// tell the stray answer from slot 4's own. While an answer given up may still arrive, a slot whose
// name another slot shares is read again once the line is quiet.
TEST_F (DownloadJobTest, ALateAnswerOfAnotherSlotOfTheSameNameIsNeverSavedAsThisSlots)
{
    instrument->fillWithPresets (6);
    instrument->setPreset (3, "Init", 1, 2);
    instrument->setPreset (4, "Init", 5, 3);
    device->requestNames (1, device->getInfo().numSlots);
    ASSERT_TRUE (waitFor ([this] { return device->isNameListLoaded(); }));
    setFaults ([] (auto& f) { f.slotLatencyMs = {{3, 3800}, {4, 200}}; });

    DownloadOutcome first, second;
    done = false;
    device->startTransfer (
        [&, failing = requestFor ({3}), next = requestFor ({4})] (juce::Thread& thread)
        {
            JobContext context{*device, sink, prompts, thread};
            first = runDownloadJob (context, failing);
            second = runDownloadJob (context, next);
            done = true;
        });
    finish (20000);

    EXPECT_EQ (first.downloaded, 0);
    EXPECT_EQ (second.downloaded, 1);
    EXPECT_EQ (fileBytes (folder / "Init.syx"), presetBytes (4)) << "slot 4's own preset, not slot 3's";
}
