// The backup job against a simulated instrument, with real threads, files and timeouts.
#include "DownloadTestSupport.h"
#include "FileSizeLimit.h"

#include "core/jobs/BackupJob.h"
#include "core/jobs/BackupMarker.h"
#include "core/library/SafeFileWrite.h"

namespace
{
using Bytes = std::vector<unsigned char>;
using Reason = BackupFailure::Reason;

// Four bytes put in a file beforehand, to tell whether a backup replaced that file.
const Bytes previousContent{'m', 'i', 'n', 'e'};

// Builds a juce::Array from a braced list so case tables can write their slots inline.
juce::Array<int> intArray (std::initializer_list<int> values)
{
    juce::Array<int> array;
    for (const auto v : values)
        array.add (v);
    return array;
}

// Converts each C string to a juce::String, for the names column of the case tables.
juce::Array<juce::String> stringArray (std::initializer_list<const char*> values)
{
    juce::Array<juce::String> array;
    for (const auto* v : values)
        array.add (v);
    return array;
}

// Reasons in the order the outcome lists its failures, so a whole sequence compares in one
// expectation.
std::vector<Reason> reasonsOf (const BackupOutcome& outcome)
{
    std::vector<Reason> reasons;
    for (const auto& failure : outcome.failures)
        reasons.push_back (failure.reason);
    return reasons;
}

// Adds the steps of a backup to the download fixture: load the slot list, plan a request from it,
// run the job on the device's transfer thread, and wait for it to end.
class BackupJobTest : public DownloadJobFixture
{
protected:
    // Stops the job while the instrument takes up the request for this slot (a backup asks for
    // slot 1 first, one request per slot, from the moment the hook is set).
    void stopAtRequestFor (int slot)
    {
        instrument->setMessageHook (
            [this, slot] (int count)
            {
                // signalStop only asks the job to end; the slot being asked and files already
                // queued may still finish, which is why the stop test bounds saved with at most.
                if (count == slot)
                    device->signalStop();
            });
    }

    // The slot list as the program reads it from the instrument.
    juce::Array<DeviceSlot> loadSlotList()
    {
        // Asks for every slot's name and waits, so the plan reflects what the instrument held at
        // this moment; a preset changed afterwards is not in the plan.
        device->requestNames (1, device->getInfo().numSlots);
        EXPECT_TRUE (waitFor ([this] { return device->isNameListLoaded(); })) << "names did not load";
        return device->getData().getSlotList();
    }

    BackupRequest backupInto (const juce::File& target, bool addPrefix = true)
    {
        // Prefixed names such as 001_Pad.syx by default; the device's stable id goes into the
        // request, and the unfinished note records it from there.
        return makeBackupRequest (loadSlotList(), target, addPrefix, "Halvorn", device->getInfo().stableId);
    }

    void startBackup (const BackupRequest& request)
    {
        // Cleared before starting so a previous run's true cannot end the next wait at once.
        done = false;
        // The lambda captures request by value, so the job keeps its own copy however long it
        // runs.
        device->startTransfer (
            [this, request] (juce::Thread& thread)
            {
                JobContext context{*device, sink, prompts, thread};
                // The outcome is stored on the transfer thread before done is set, so a reader
                // that sees done true also sees the outcome.
                backupOutcome = runBackupJob (context, request);
                done = true;
            });
    }

    BackupOutcome finishBackup (int timeoutMs = 20000)
    {
        // A timed-out wait is only reported; waitForStop still lets the thread end before the
        // outcome is returned.
        EXPECT_TRUE (waitFor ([this] { return done.load(); }, timeoutMs)) << "the job did not end";
        device->waitForStop();
        return backupOutcome;
    }

    BackupOutcome runBackup (const BackupRequest& request, int timeoutMs = 20000)
    {
        startBackup (request);
        return finishBackup (timeoutMs);
    }

    // Every entry of a folder, hidden ones (temporary files) included, sorted.
    static juce::StringArray entriesOf (const juce::File& dir)
    {
        // Lists files and folders one level deep; the case-sensitive sort makes listings
        // comparable whatever order the file system gives.
        juce::StringArray names;
        for (const auto& entry : dir.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (entry.getFileName());
        names.sort (false);
        return names;
    }

    static juce::StringArray sortedNames (juce::StringArray names)
    {
        names.sort (false);
        return names;
    }

    // Every planned file holds its slot's preset byte for byte.
    void expectVerifiedCopies (const BackupRequest& request, const juce::File& dir)
    {
        // Compares by index, as fileNames[i] was planned for slots[i], so a file holding another
        // slot's bytes fails here.
        for (int i = 0; i < request.slots.size(); ++i)
            EXPECT_EQ (fileBytes (dir.getChildFile (request.fileNames[i])), presetBytes (request.slots[i]))
                << request.fileNames[i];
    }

    // Written by the job started in startBackup and returned by finishBackup.
    BackupOutcome backupOutcome;
};
} // namespace

//==============================================================================
TEST (BackupFileNames, PrefixedNamesAndNumberedTwins)
{
    // Each case gives slots and their names in the same order, whether to prefix, and the file
    // names expected back, one per slot.
    const struct
    {
        const char* what;
        juce::Array<int> slots;
        juce::Array<juce::String> names;
        bool prefix;
        juce::StringArray expected;
    } cases[] = {
        {"prefixed twins stay apart by slot",
         intArray ({1, 2}),
         stringArray ({"Pad", "Pad"}),
         true,
         {"001_Pad.syx", "002_Pad.syx"}},
        {"unprefixed twins are numbered",
         intArray ({1, 2, 9}),
         stringArray ({"Pad", "Pad", "Pad"}),
         false,
         {"Pad.syx", "Pad(2).syx", "Pad(3).syx"}},
        {"a name that looks numbered is not taken twice",
         intArray ({1, 2, 3}),
         stringArray ({"Pad", "Pad(2)", "Pad"}),
         false,
         {"Pad.syx", "Pad(2).syx", "Pad(3).syx"}},
        {"names that would vanish",
         intArray ({4, 5}),
         stringArray ({"..", "/"}),
         false,
         {"Slot 004.syx", "Slot 005.syx"}},
        {"trailing blanks",
         intArray ({7, 8}),
         stringArray ({"Lead ", "Lead"}),
         false,
         {"Lead.syx", "Lead(2).syx"}},
    };

    // Twins are numbered from (2) in slot order; a name already reading Pad(2) is kept and the
    // next twin skips to (3); ".." and "/" fall back to "Slot" plus the three-digit slot; a
    // trailing blank is trimmed first, so "Lead " becomes Lead.syx.
    for (const auto& c : cases)
        EXPECT_EQ (planBackupFileNames (c.slots, c.names, c.prefix), c.expected) << c.what;
}

TEST (BackupStatusText, EveryEndingAndEveryReason)
{
    // One outcome is changed step by step, so each expectation depends on the fields set before
    // it.
    BackupOutcome outcome;
    outcome.rest.deviceName = "Halvorn";
    outcome.rest.folder = juce::File ("/home/u/Halvorn 2026-12-12 14-03");
    const auto where = juce::String (" to /home/u/Halvorn 2026-12-12 14-03");

    outcome.saved = 1;
    // One preset checks the singular, 290 the plural.
    EXPECT_EQ (backupStatusText (outcome), "Backed up 1 preset from Halvorn" + where);
    outcome.saved = 290;
    EXPECT_EQ (backupStatusText (outcome), "Backed up 290 presets from Halvorn" + where);

    // Five failures in slot order, each with a file except those not received.
    outcome.failures = {{3, "A", Reason::notReceived, {}},
                        {4, "B", Reason::verifyMismatch, juce::File ("/x/004_B.syx")},
                        {5, "C", Reason::notReceived, {}},
                        {6, "D", Reason::writeFailed, juce::File ("/x/006_D.syx")},
                        {7, "E", Reason::fileExists, juce::File ("/x/007_E.syx")}};
    // The summary groups by reason in a fixed order, not the order failures occur: not received,
    // file already there, write failed, verify mismatch.
    const juce::String failed =
        " - 5 failed: 2 not received, 1 file already there, 1 write failed, 1 verify mismatch";
    EXPECT_EQ (backupStatusText (outcome), "Backed up 290 presets from Halvorn" + where + failed);
    // Each line keeps slot order, pads the slot to three digits and adds only the file's name, not
    // its folder.
    EXPECT_EQ (backupFailureLines (outcome),
               juce::StringArray ({"Slot 003 A: not received", "Slot 004 B: verify mismatch (004_B.syx)",
                                   "Slot 005 C: not received", "Slot 006 D: write failed (006_D.syx)",
                                   "Slot 007 E: file already there (007_E.syx)"}));

    // Only slot 3's failure stays; slot 9 in the rest is what leaves something to resume.
    outcome.failures.resize (1);
    outcome.rest.slots.add (9);
    outcome.disconnected = true;
    // A disconnect leads the text, puts the saved count in brackets and leaves out the folder.
    EXPECT_EQ (backupStatusText (outcome),
               "Backup stopped - Halvorn disconnected (saved 290 presets) - 1 failed: 1 not received");
    EXPECT_TRUE (outcome.resumable());

    outcome.disconnected = false;
    outcome.notResponding = true;
    EXPECT_EQ (backupStatusText (outcome),
               "Backup stopped - Halvorn not responding (saved 290 presets) - 1 failed: 1 not received");

    outcome.notResponding = false;
    // A stop by the user reads differently, keeps the folder, and is not resumable even with slot
    // 9 still in the rest.
    outcome.stopped = true;
    outcome.failures.clear();
    EXPECT_EQ (backupStatusText (outcome), "Backup stopped - saved 290 presets" + where);
    EXPECT_FALSE (outcome.resumable()) << "a stop by the user is not offered again";

    BackupOutcome noFolder;
    noFolder.folderUnavailable = true;
    noFolder.rest.folder = juce::File ("/nowhere/b");
    // An unavailable folder replaces every other part of the text with the folder it could not
    // create.
    EXPECT_EQ (backupStatusText (noFolder), "Backup failed - cannot create /nowhere/b");
}

//==============================================================================
TEST_F (BackupJobTest, WritesEveryFilledSlotByteForByteIntoANewFolder)
{
    // 40 presets less three cleared slots, plus slot 360, give the 38 planned.
    instrument->fillWithPresets (40);
    for (const auto slot : {6, 17, 33})
        instrument->clearSlot (slot);
    instrument->setPreset (360, "Last Slot", 5, 4);

    const auto target = folder / "Halvorn backup";
    const auto request = backupInto (target);
    ASSERT_EQ (request.slots.size(), 38);
    EXPECT_EQ (existingBackupFiles (request), juce::StringArray()) << "a new folder holds nothing";

    const auto result = runBackup (request);

    EXPECT_EQ (result.saved, 38);
    EXPECT_TRUE (result.failures.empty()) << backupFailureLines (result).joinIntoString ("\n");
    EXPECT_TRUE (result.complete());
    EXPECT_FALSE (result.stopped || result.disconnected || result.notResponding || result.resumable());
    EXPECT_EQ (backupStatusText (result), "Backed up 38 presets from Halvorn to " + target.getFullPathName());

    // Only the presets: a complete backup leaves no temporary file and no unfinished note.
    EXPECT_EQ (entriesOf (target), sortedNames (request.fileNames))
        << "one file per filled slot, nothing else";
    EXPECT_TRUE (request.fileNames.contains ("360_Last Slot.syx"));
    expectVerifiedCopies (request, target);

    EXPECT_EQ (sink.getSaved().size(), 38u);
    // The last progress report is 38 of 38.
    EXPECT_EQ (sink.getProgress().back(), std::make_pair (38, 38));
    EXPECT_TRUE (sink.getQuestions().empty()) << "a backup asks nothing";
}

TEST_F (BackupJobTest, WithoutPrefixesTwinsAreNumberedAndNoneIsLost)
{
    // Slots 1, 2 and 5 share a name, with Bass in slot 3 between them.
    for (const auto slot : {1, 2, 5})
        instrument->setPreset (slot, "Pad", 3, 2);
    instrument->setPreset (3, "Bass", 1, 3);

    const auto request = backupInto (folder.get(), false);
    const auto result = runBackup (request);

    EXPECT_EQ (result.saved, 4);
    EXPECT_TRUE (result.failures.empty()) << backupFailureLines (result).joinIntoString ("\n");
    // Numbering follows slot order across other names, so slot 5, the third Pad, gets Pad(3).
    EXPECT_EQ (folderEntries(), sortedNames ({"Pad.syx", "Pad(2).syx", "Bass.syx", "Pad(3).syx"}));
    EXPECT_EQ (fileBytes (folder / "Pad.syx"), presetBytes (1));
    EXPECT_EQ (fileBytes (folder / "Pad(2).syx"), presetBytes (2));
    EXPECT_EQ (fileBytes (folder / "Pad(3).syx"), presetBytes (5));
}

// Files from before the backup: refused by default (the caller can list them first), replaced
// only when asked to; something in the way that is not a file fails that slot's write.
TEST_F (BackupJobTest, ExistingFilesAreOnlyReplacedWhenAskedTo)
{
    instrument->fillWithPresets (3);
    const auto request = backupInto (folder.get());
    // The first planned file already exists with other content; a directory takes the second's
    // place.
    ASSERT_TRUE (
        writeFileSafely (folder / request.fileNames[0], previousContent.data(), previousContent.size()));
    ASSERT_TRUE ((folder / request.fileNames[1]).createDirectory());

    // Both are found before the run, the directory included.
    EXPECT_EQ (existingBackupFiles (request), juce::StringArray (request.fileNames[0], request.fileNames[1]));

    {
        // Default run: both are refused as already there and only slot 3 is saved, yet the run is
        // complete because every slot got a result.
        const auto result = runBackup (request);
        EXPECT_EQ (result.saved, 1);
        EXPECT_EQ (reasonsOf (result), (std::vector<Reason>{Reason::fileExists, Reason::fileExists}));
        EXPECT_EQ (result.failures[0].file, folder / request.fileNames[0]);
        EXPECT_EQ (fileBytes (folder / request.fileNames[0]), previousContent) << "left alone";
        EXPECT_TRUE (result.complete()) << "every slot was handled";
    }

    auto overwriting = request;
    overwriting.overwrite = true;
    // With overwrite, slot 1's file is replaced but the directory is not, so slot 2 fails its
    // write; slot 3 is written again.
    const auto result = runBackup (overwriting);
    EXPECT_EQ (result.saved, 2);
    EXPECT_EQ (reasonsOf (result), std::vector<Reason>{Reason::writeFailed});
    EXPECT_EQ (result.failures[0].slot, 2);
    EXPECT_EQ (fileBytes (folder / request.fileNames[0]), presetBytes (1));
    EXPECT_TRUE ((folder / request.fileNames[1]).isDirectory());
    EXPECT_EQ (fileBytes (folder / request.fileNames[2]), presetBytes (3));
    EXPECT_EQ (folderEntries(), sortedNames (request.fileNames)) << "no temporary file left behind";
}

// What lands on disk is read back: a file that differs from what arrived is a failure, and a file
// only the backup made is removed so that it never passes for a good copy.
TEST_F (BackupJobTest, AFileThatReadsBackDifferentlyIsReportedAndRemoved)
{
    instrument->fillWithPresets (4);
    auto request = backupInto (folder.get());
    const auto damaged = folder / request.fileNames[1];
    const auto truncated = folder / request.fileNames[3];
    // afterWrite runs once each file is on disk, so damage done here is what the read-back sees.
    request.afterWrite = [damaged, truncated] (const juce::File& file)
    {
        if (file == damaged)
        {
            auto bytes = fileBytes (file);
            // Flips the lowest bit of the middle byte: the size is unchanged, so only a
            // byte-by-byte comparison catches it.
            bytes[bytes.size() / 2] ^= 0x01;
            writeFileSafely (file, bytes.data(), bytes.size());
        }
        else if (file == truncated)
        {
            // An empty file, whose length already differs from the preset.
            writeFileSafely (file, nullptr, 0);
        }
    };

    const auto result = runBackup (request);

    // Four slots less the two damaged ones leave two saved.
    EXPECT_EQ (result.saved, 2);
    EXPECT_EQ (reasonsOf (result), (std::vector<Reason>{Reason::verifyMismatch, Reason::verifyMismatch}));
    EXPECT_EQ (result.failures[0].slot, 2);
    EXPECT_EQ (result.failures[1].slot, 4);
    EXPECT_FALSE (damaged.exists());
    EXPECT_FALSE (truncated.exists());
    EXPECT_EQ (folderEntries(), sortedNames ({request.fileNames[0], request.fileNames[2]}));
    EXPECT_EQ (sink.getSaved().size(), 2u) << "only verified files are reported saved";
    EXPECT_TRUE (backupStatusText (result).endsWith (" - 2 failed: 2 verify mismatch"));
}

TEST_F (BackupJobTest, ASlotThatNeverAnswersIsReportedAndTheOthersSaved)
{
    instrument->fillWithPresets (5);
    const auto request = backupInto (folder.get());
    setFaults ([] (auto& f) { f.slotLatencyMs = {{3, 3500}}; }); // past the device's 3000 ms wait

    const auto result = runBackup (request);

    EXPECT_EQ (result.saved, 4);
    ASSERT_EQ (reasonsOf (result), std::vector<Reason>{Reason::notReceived});
    EXPECT_EQ (result.failures[0].slot, 3);
    // names[2] is slot 3's name, since the request's arrays count from 0.
    EXPECT_EQ (result.failures[0].name, request.names[2]);
    // Complete means every slot was handled, even though one failed.
    EXPECT_TRUE (result.complete());
    EXPECT_FALSE ((folder / request.fileNames[2]).exists());
    for (const auto i : {0, 1, 3, 4})
        EXPECT_EQ (fileBytes (folder / request.fileNames[i]), presetBytes (request.slots[i])) << i;
    EXPECT_EQ (backupStatusText (result), "Backed up 4 presets from Halvorn to " +
                                              folder.get().getFullPathName() + " - 1 failed: 1 not received");
}

// The instrument unplugged mid-backup: the files so far are complete and verified, and the rest
// runs into the same folder once it is back, completing one backup.
TEST_F (BackupJobTest, UnpluggedMidwayAndResumedCompletesTheSameFolder)
{
    instrument->fillWithPresets (12);
    instrument->clearSlot (2);
    const auto target = folder / "backup";
    const auto request = backupInto (target);
    // 12 presets less slot 2 leave 11 slots: 1 and 3 to 12.
    ASSERT_EQ (request.slots.size(), 11);
    setFaults ([] (auto& f) { f.vanishAfterMessages = 4; }); // answers four dump requests, then goes

    startBackup (request);
    // Four answered requests cover slots 1, 3, 4 and 5; the wait also needs the instrument gone,
    // so slot 6 is the one in flight.
    ASSERT_TRUE (waitFor ([this] { return sink.getSaved().size() == 4 && !instrument->isPluggedIn(); }));
    device->closePorts(); // what the window or the command line does on noticing
    const auto first = finishBackup();

    EXPECT_TRUE (first.disconnected);
    EXPECT_TRUE (first.resumable());
    EXPECT_EQ (first.saved, 4);
    EXPECT_EQ (first.remaining(), 7);
    // Slot 6 heads the rest, and 11 planned minus 4 saved leaves 7.
    EXPECT_EQ (first.rest.slots.getFirst(), 6);
    EXPECT_EQ (first.rest.folder, target);
    EXPECT_EQ (entriesOf (target).size(), 5)
        << "no file for the slot in flight; the note that it is unfinished";
    EXPECT_EQ (backupStatusText (first), "Backup stopped - Halvorn disconnected (saved 4 presets)");
    // The note on disk lists the same missing slots, the total of 11 and the stable id the request
    // started with.
    const auto unfinished = BackupMarker::read (target);
    ASSERT_TRUE (unfinished.has_value());
    EXPECT_EQ (unfinished->missingSlots, first.rest.slots);
    EXPECT_EQ (unfinished->total, 11);
    EXPECT_EQ (unfinished->stableId, request.startStableId);
    EXPECT_TRUE (BackupMarker::fileIn (target).loadFileAsString().startsWith (
        "This backup of Halvorn did not finish: 7 of 11 slots are missing.\n"));

    // The second run must not vanish again, hence -1 before the instrument is plugged back.
    setFaults ([] (auto& f) { f.vanishAfterMessages = -1; });
    ports.plug (instrument);
    ASSERT_TRUE (device->openPorts());
    EXPECT_EQ (existingBackupFiles (first.rest), juce::StringArray()) << "its own files are not in the way";

    const auto second = runBackup (first.rest);

    EXPECT_TRUE (second.complete());
    EXPECT_EQ (second.saved, 11) << "counts the whole backup";
    EXPECT_TRUE (second.failures.empty());
    EXPECT_EQ (entriesOf (target), sortedNames (request.fileNames));
    expectVerifiedCopies (request, target);
    EXPECT_EQ (backupStatusText (second), "Backed up 11 presets from Halvorn to " + target.getFullPathName());
}

// An instrument that stops answering without its ports closing: after the allowed number of
// unanswered slots the backup ends instead of waiting out every slot, and those slots stay in the
// rest rather than counting as failures.
TEST_F (BackupJobTest, AnInstrumentThatStopsAnsweringEndsTheBackupWithTheRestLeft)
{
    instrument->fillWithPresets (6);
    auto request = backupInto (folder.get());
    // With one unanswered slot allowed in a row, slot 4's single delay ends the run.
    request.maxUnansweredInARow = 1;
    setFaults ([] (auto& f) { f.slotLatencyMs = {{4, 3500}}; });

    const auto first = runBackup (request);

    EXPECT_TRUE (first.notResponding);
    EXPECT_TRUE (first.resumable());
    EXPECT_EQ (first.saved, 3);
    EXPECT_TRUE (first.failures.empty());
    // Slot 4 is not a failure but stays in the rest, with 5 and 6 never asked.
    EXPECT_EQ (first.rest.slots, intArray ({4, 5, 6}));

    const auto second = runBackup (first.rest); // the slot is delayed only once
    EXPECT_TRUE (second.complete());
    EXPECT_EQ (second.saved, 6);
    expectVerifiedCopies (request, folder.get());
}

TEST_F (BackupJobTest, APresetRenamedOnTheInstrumentIsSavedUnderItsNewName)
{
    instrument->fillWithPresets (3);
    const auto request = backupInto (folder.get());
    // The rename comes after the plan, so the request still holds slot 2's old name.
    instrument->setPreset (2, "Renamed", 6, 3);

    const auto result = runBackup (request);

    EXPECT_EQ (result.saved, 3);
    // The file takes the name of the preset as received, and the planned name is never created.
    EXPECT_EQ (fileBytes (folder / "002_Renamed.syx"), presetBytes (2));
    EXPECT_FALSE ((folder / request.fileNames[1]).exists());
    // The sink hears of the one preset whose name differed, and the device's slot list is updated
    // to match.
    ASSERT_EQ (sink.getWritten().size(), 1u);
    EXPECT_EQ (sink.getWritten()[0].name, "Renamed");
    EXPECT_EQ (device->getData().getSlotList()[1].name, "Renamed");
}

TEST_F (BackupJobTest, StoppedByTheUserKeepsWhatWasVerified)
{
    instrument->fillWithPresets (8);
    auto request = backupInto (folder.get());
    // The fourth request is slot 4's, so Stop comes while slot 4 is asked.
    stopAtRequestFor (4);

    const auto result = runBackup (request);
    instrument->setMessageHook (nullptr);

    // Files still queued when Stop came may be dropped; nothing after them is written.
    EXPECT_TRUE (result.stopped);
    EXPECT_FALSE (result.resumable());
    // At most slots 1 to 3 are saved; files still queued may be dropped, leaving fewer.
    EXPECT_LE (result.saved, 3);
    // Slots 1 to 8 are contiguous, so the rest starts right after the last saved slot: 3 saved
    // gives 4.
    EXPECT_EQ (result.rest.slots.getFirst(), result.saved + 1);
    EXPECT_EQ (folderEntries().size(), result.saved + 1) << "the presets and the note";
    ASSERT_TRUE (BackupMarker::read (folder.get()).has_value())
        << "a stopped backup is marked unfinished too";
    EXPECT_EQ (BackupMarker::read (folder.get())->missingSlots, result.rest.slots);
}

// The note's edges: nothing for a folder that could not be made; a note that cannot be written
// is said in the status; the run that completes the backup removes it.
TEST_F (BackupJobTest, TheUnfinishedNoteIsWrittenOnlyWhereItMeansSomethingAndItsFailureIsSaid)
{
    instrument->fillWithPresets (4);
    auto request = backupInto (folder.get());
    // A folder in the way of the note: it cannot be written.
    ASSERT_TRUE (BackupMarker::fileIn (folder.get()).createDirectory());
    stopAtRequestFor (3);

    const auto stopped = runBackup (request);
    instrument->setMessageHook (nullptr);
    // The directory in the note's place makes writing it fail, and the outcome says so.
    EXPECT_TRUE (stopped.markerFailed);
    EXPECT_TRUE (backupStatusText (stopped).endsWith (
        " - could not write INCOMPLETE.txt to mark the folder unfinished"))
        << backupStatusText (stopped);

    ASSERT_TRUE (BackupMarker::fileIn (folder.get()).deleteRecursively());
    // With the directory gone, update writes the note from the stopped outcome afterwards and
    // reports success.
    EXPECT_TRUE (BackupMarker::update (stopped));
    ASSERT_TRUE (BackupMarker::read (folder.get()).has_value());

    auto rest = stopped.rest;
    // Running the rest completes the backup, which removes the note.
    const auto finished = runBackup (rest);
    EXPECT_TRUE (finished.complete());
    EXPECT_FALSE (finished.markerFailed);
    EXPECT_FALSE (BackupMarker::fileIn (folder.get()).exists()) << "complete: the note goes";
    expectVerifiedCopies (request, folder.get());

    // A folder that could not be made gets no note: update reports success without writing, even
    // with slots left.
    BackupOutcome unavailable;
    unavailable.folderUnavailable = true;
    unavailable.rest.folder = folder.get();
    unavailable.rest.slots = {1, 2};
    EXPECT_TRUE (BackupMarker::update (unavailable));
    EXPECT_FALSE (BackupMarker::fileIn (folder.get()).exists());
}

// A folder that cannot be made, or whose place in the library folder cannot be made durable (a
// crash could lose the whole backup), is reported before anything is asked.
TEST_F (BackupJobTest, AFolderThatCannotBeMadeIsReportedBeforeAnythingIsAsked)
{
    instrument->fillWithPresets (2);
    ASSERT_TRUE (writeFileSafely (folder / "plain file", previousContent.data(), previousContent.size()));
    for (const auto syncFails : {false, true})
    {
        SCOPED_TRACE (syncFails ? "the library folder cannot be synced" : "a file in the way");
        // A regular file as parent makes the folder impossible to create; in the sync case the
        // folder can be made but syncing the library folder fails.
        const auto target = syncFails ? folder / "backup" : (folder / "plain file").getChildFile ("backup");
        if (syncFails)
            setFolderSyncFault ([this] (const juce::File& synced) { return synced == folder.get(); });
        const auto result = runBackup (backupInto (target));
        // Cleared right after the run so the next case starts without the fault.
        setFolderSyncFault ({});

        EXPECT_TRUE (result.folderUnavailable);
        EXPECT_FALSE (result.complete());
        EXPECT_EQ (result.saved, 0);
        // No message with command 0x12 reached the instrument: the job ended before asking for
        // anything.
        EXPECT_EQ (instrument->countReceived (0x12), 0);
    }
}

// A write that fails while later presets are already received and queued (a full disk for the
// fourth file, the only one too large for it): that slot is reported as a failed write, every
// other file is whole, verified and reported in slot order, and no temporary file stays.
TEST (BackupJobFullDisk, AWriteFailingMidBatchFailsOnlyThatSlot)
{
    // Per-file size limit in bytes for the child process; only slot 4's preset, made of three
    // parts, exceeds it.
    constexpr rlim_t limit = 400;
    TempFolder folder;
    const auto model = SimulatedModel::halvorn();
    std::map<int, SysexParts> presets;
    std::vector<std::vector<unsigned char>> bytes;
    for (int slot = 1; slot <= 6; ++slot)
    {
        presets[slot] = SimulatedSysex::makePreset (model, "Preset " + juce::String (slot), slot,
                                                    slot == 4 ? 3 : 1, static_cast<uint32_t> (slot));
        // Kept at index slot - 1 to compare with the files afterwards.
        bytes.push_back (joinedParts (presets[slot]));
        ASSERT_EQ (bytes.back().size() > limit, slot == 4) << "only the fourth is too large";
    }

    // Builds the prefixed name, for example 004_Preset 4.syx for slot 4.
    const auto fileOf = [&] (int slot)
    { return folder / (juce::String::formatted ("%03d_Preset ", slot) + juce::String (slot) + ".syx"); };
    // The job runs in a child process under the size limit; an empty result means the child did
    // not finish normally.
    const auto childResult = runWithFileSizeLimit (
        limit,
        [&]
        {
            ChildRig rig (presets);
            const auto request = makeBackupRequest (rig.device->getData().getSlotList(), folder.get(), true,
                                                    "Halvorn", rig.device->getInfo().stableId);
            const auto result = rig.run<BackupOutcome> ([&] (JobContext& context)
                                                        { return runBackupJob (context, request); });
            // If the job did not run, the child returns false before the checks below read the
            // result.
            if (!childCheck (rig.opened && result.has_value(), "the job ran"))
                return false;

            const auto saved = rig.sink.getSaved();
            // Chained with &&, so the first failed check stops the rest; failures[0] is read only
            // after the size is confirmed to be 1.
            auto ok =
                childCheck (result->saved == 5, "saved " + juce::String (result->saved)) &&
                childCheck (result->complete(), "complete") &&
                childCheck (result->failures.size() == 1,
                            backupFailureLines (*result).joinIntoString (", ")) &&
                childCheck (result->failures[0].slot == 4 &&
                                result->failures[0].reason == BackupFailure::Reason::writeFailed &&
                                result->failures[0].file == fileOf (4),
                            backupFailureLines (*result).joinIntoString (", ")) &&
                childCheck (saved.size() == 5, "reported " + juce::String (static_cast<int> (saved.size())));
            // Reports are expected in slot order with slot 4 skipped, although slots 5 and 6 were
            // already received when its write failed.
            const int savedSlots[] = {1, 2, 3, 5, 6};
            // The loop ends at the first mismatch.
            for (size_t i = 0; ok && i < saved.size(); ++i)
                ok = childCheck (saved[i].file == fileOf (savedSlots[i]), saved[i].file.getFullPathName());
            return ok;
        });

    ASSERT_TRUE (childResult.has_value()) << "child did not finish normally";
    EXPECT_TRUE (*childResult);
    // Back in the parent, the folder itself is checked: no file for slot 4 and no temporary file.
    juce::StringArray entries;
    for (const auto& entry : folder.get().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        entries.add (entry.getFileName());
    entries.sort (false);
    EXPECT_EQ (entries, juce::StringArray ({"001_Preset 1.syx", "002_Preset 2.syx", "003_Preset 3.syx",
                                            "005_Preset 5.syx", "006_Preset 6.syx"}))
        << "no file for the fourth, no temporary file";
    for (const auto slot : {1, 2, 3, 5, 6})
        EXPECT_EQ (fileBytes (fileOf (slot)), bytes[static_cast<size_t> (slot - 1)]) << slot;
}

// Which missing slots of an unfinished backup hold other presets than when it stopped.
TEST (BackupMarkerNames, OnlyASlotNamedOtherwiseCounts)
{
    BackupMarker::Unfinished note;
    note.missingSlots = {4, 5, 6};
    note.missingNames = {"Pad", "Bass", "Lead"};
    juce::Array<DeviceSlot> now;
    // Slot 4 differs only by a trailing blank, slot 5 is empty now, slot 6 holds another name.
    now.add ({4, "Pad ", 0});
    now.add ({5, "", -1});
    now.add ({6, "Other", 1});

    EXPECT_EQ (BackupMarker::slotsHoldingOtherPresets (note, now), juce::Array<int>{6})
        << "the same name (blanks aside) and a slot emptied since do not count";

    // Without names nothing can be compared, so no slot counts.
    note.missingNames.clear();
    EXPECT_TRUE (BackupMarker::slotsHoldingOtherPresets (note, now).isEmpty())
        << "an older note has no names";
}
