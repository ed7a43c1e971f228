// Comparing a simulated instrument with a library folder: marks checked against the instrument's
// true contents, compared byte by byte with the files, and a comparison stopped half-way.
#include "DownloadTestSupport.h"

#include "core/jobs/BackupJob.h"
#include "core/jobs/CompareJob.h"
#include "core/jobs/DeviceMarks.h"
#include "core/jobs/PresetReceive.h"
#include "core/library/PresetContent.h"
#include "core/library/SafeFileWrite.h"
#include "core/protocol/MidiSysex.h"

namespace
{
using SoundIdentity::Mark;
using Dump = SoundIdentity::Dump;

// The command byte of a dump request; counting how many of these the simulated instrument received
// shows how many slots a job really read.
constexpr unsigned char dumpRequestCommand = 0x12;

// The dump is taken by value, so the caller's copy is untouched; the first part gets the new name
// and a recomputed checksum, so the result stays well formed, and an empty name blanks the field
// so two dumps can be compared apart from their names.
Dump withName (const DeviceInfo& model, Dump dump, const juce::String& name)
{
    MidiSysex::overwriteDumpName (model, dump.front(), name);
    MidiSysex::computeChecksum (dump.front());
    return dump;
}

// The load result is not checked, so a file that can't be read is parsed as an empty block of
// bytes.
Dump dumpOfFile (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return MidiSysex::parseMessages (block);
}

// Adds helpers that run jobs on the device's transfer thread and work out each slot's expected
// mark without going through the compare job.
class CompareJobTest : public DownloadJobFixture
{
protected:
    // Asks for the names of slots 1 to numSlots and waits for them, so a request built from the
    // list sees what the instrument holds now; on a timeout the failure is recorded but the list
    // is still returned.
    juce::Array<DeviceSlot> loadSlotList()
    {
        device->requestNames (1, device->getInfo().numSlots);
        EXPECT_TRUE (waitFor ([this] { return device->isNameListLoaded(); })) << "names did not load";
        return device->getData().getSlotList();
    }

    // Body runs on the transfer thread with a JobContext made there, while the test thread polls
    // for up to 30000 ms; Outcome must be default-constructible, since result is assigned only
    // when body returns.
    template <typename Outcome, typename Body>
    Outcome runOnDevice (Body body)
    {
        // Atomic because it is set on the transfer thread and read on the test thread.
        std::atomic<bool> finished{false};
        Outcome result;
        device->startTransfer (
            [&] (juce::Thread& thread)
            {
                JobContext context{*device, sink, prompts, thread};
                result = body (context);
                finished = true;
            });
        EXPECT_TRUE (waitFor ([&] { return finished.load(); }, 30000)) << "the job did not end";
        // Called even after a timed-out wait, so the transfer has stopped before result and
        // finished, which the job holds by reference, leave scope.
        device->waitForStop();
        return result;
    }

    // Saves every slot into the folder with a real backup job; later compares are measured against
    // that library. ASSERT_TRUE in a void helper ends only this helper, not the calling test.
    void backUpEverything()
    {
        const auto request =
            makeBackupRequest (loadSlotList(), folder.get(), true, "Halvorn", device->getInfo().stableId);
        const auto backup = runOnDevice<BackupOutcome> ([&] (JobContext& context)
                                                        { return runBackupJob (context, request); });
        ASSERT_TRUE (backup.complete());
    }

    CompareRequest compareRequest()
    {
        // The request covers a freshly loaded slot list and the fixture's one folder.
        return makeCompareRequest (loadSlotList(), {folder.get()}, "Halvorn", device->getInfo().stableId);
    }

    CompareOutcome compare (const CompareRequest& request)
    {
        return runOnDevice<CompareOutcome> ([&] (JobContext& context)
                                            { return runCompareJob (context, request); });
    }

    // What the instrument really holds, compared byte by byte with every file of the folder.
    Mark trueMark (int slot) const
    {
        const auto held = instrument->getPreset (slot);
        // An empty slot is expected to carry no mark at all.
        if (!held.has_value())
            return Mark::none;
        const auto& model = device->getInfo();
        // An exact match in any file returns saved at once; a match with both names blanked only
        // lowers the mark to savedUnderOtherName and the loop goes on, since a later file may
        // still match exactly, so the order of the files doesn't matter.
        auto mark = Mark::notInLibrary;
        // Only .syx files directly in the folder; false turns off recursion.
        for (const auto& file : folder.get().findChildFiles (juce::File::findFiles, false, "*.syx"))
        {
            const auto onDisk = dumpOfFile (file);
            if (PresetContent::sameContent (*held, onDisk))
                return Mark::saved;
            if (PresetContent::sameContent (withName (model, *held, {}), withName (model, onDisk, {})))
                mark = Mark::savedUnderOtherName;
        }
        return mark;
    }

    // Every slot is checked, including those the compare left out of matches, which count as none.
    void expectMarksAreTheTruth (const CompareOutcome& compared) const
    {
        for (int slot = 1; slot <= device->getInfo().numSlots; ++slot)
        {
            const auto found = compared.matches.find (slot);
            const auto mark = found != compared.matches.end() ? found->second.mark : Mark::none;
            EXPECT_EQ (mark, trueMark (slot)) << "slot " << slot;
        }
    }
};

TEST (SoundIdentityTest, SameSoundIsEqualFromByteSixUpToTheChecksum)
{
    const auto model = HalvornData::getDeviceInfo();
    const auto base = SimulatedSysex::makePreset (SimulatedModel::halvorn(), "Glass Lead", 3, 3, 11);

    struct Case
    {
        const char* what;
        std::function<Dump (Dump)> change;
        Mark expected;
    };
    // Each case changes a copy of base and gives the mark the index must report for the changed
    // dump.
    const std::vector<Case> cases{
        {"the same bytes", [] (Dump d) { return d; }, Mark::saved},
        {"another device byte and checksum",
         [] (Dump d)
         {
             // Byte 3 of every part is changed and each checksum recomputed; the mark stays saved,
             // so the sound's identity leaves that byte and the checksum out.
             for (auto& part : d)
             {
                 part[3] = 0x05;
                 MidiSysex::computeChecksum (part);
             }
             return d;
         },
         Mark::saved},
        {"another name", [&] (Dump d) { return withName (model, d, "Glass Lead 2"); },
         Mark::savedUnderOtherName},
        {"a data byte of the last part",
         [] (Dump d)
         {
             // Flips the lowest bit of a middle byte of the last part, leaving the checksum as it
             // was.
             auto& last = d.back();
             last[last.size() / 2] ^= 0x01;
             return d;
         },
         Mark::notInLibrary},
        {"another name and a data byte",
         [&] (Dump d)
         {
             d = withName (model, d, "Other");
             // A renamed dump that also differs in a data byte is not the same sound under another
             // name.
             d.back()[20] ^= 0x02;
             return d;
         },
         Mark::notInLibrary},
        {"a part less",
         [] (Dump d)
         {
             // Dropping the last part changes the identity even though every remaining byte is
             // unchanged.
             d.pop_back();
             return d;
         },
         Mark::notInLibrary},
        {"data moved from one part to the next",
         [] (Dump d)
         {
             // The third-from-last byte of part 1 is moved to offset 8 of part 2; the total bytes
             // stay the same, yet the mark is notInLibrary, so the identity keeps track of where
             // each part begins and ends.
             const auto moved = d[1][d[1].size() - 3];
             d[1].erase (d[1].end() - 3);
             d[2].insert (d[2].begin() + 8, moved);
             return d;
         },
         Mark::notInLibrary},
    };

    // The index holds only base, under one file path.
    SoundIdentity::LibraryIndex index;
    index.add (juce::File ("/library/Glass Lead.syx"), SoundIdentity::ofDump (model, base));
    for (const auto& c : cases)
    {
        // base is passed by value, so every case starts from the unchanged base.
        const auto changed = c.change (base);
        EXPECT_EQ (index.find (SoundIdentity::ofDump (model, changed)).mark, c.expected) << c.what;

        // A file's bytes key the same as the dump they hold.
        const auto bytes = presetFileContent (changed);
        // Keys the bytes presetFileContent writes, which must give the same mark as keying the
        // parsed dump.
        const auto fromFile = SoundIdentity::ofFileBytes (
            model, static_cast<const unsigned char*> (bytes.getData()), bytes.getSize());
        EXPECT_EQ (index.find (fromFile).mark, c.expected) << c.what << " (from file bytes)";
    }
}

TEST_F (CompareJobTest, IndexingListsTheFolderAsTheScanDoes)
{
    instrument->fillWithPresets (6);
    backUpEverything();
    // A .syx file that holds no dump, so both listings must skip it in the same way; 4 is the
    // length of "text".
    ASSERT_TRUE (writeFileSafely (folder / "not a preset.syx", "text", 4));

    SoundIdentity::LibraryIndex index;
    const auto listed = SoundIdentity::scanAndIndex (device->getInfo(), folder.get(), index);
    const auto scanned = MidiSysex::scanLibrary (device->getInfo(), folder.get());

    // Both must list the same files in the same order.
    ASSERT_EQ (listed.size(), scanned.size());
    for (int i = 0; i < listed.size(); ++i)
        EXPECT_EQ (listed[i].file, scanned[i].file);
    // Only the six backed-up presets are indexed; the text file is not.
    EXPECT_EQ (index.size(), 6);
}

TEST_F (CompareJobTest, MarksFollowWhatTheInstrumentHolds)
{
    instrument->fillWithPresets (10);
    backUpEverything();

    const auto& model = device->getInfo();
    // Flips a bit of byte 12 of the last part and recomputes the checksum at size - 2, the byte
    // before the closing one, so the dump stays valid and reads as a different sound.
    const auto changedData = [&]
    {
        auto dump = *instrument->getPreset (3);
        auto& last = dump.back();
        last[12] ^= 0x04;
        last[last.size() - 2] = SimulatedSysex::checksumOf (last.data(), last.size()); // a sound, not damage
        instrument->setPresetParts (3, dump);
    };
    const auto renamedOnInstrument = [&]
    { instrument->setPresetParts (6, withName (model, *instrument->getPreset (6), "Renamed Pad")); };
    const auto emptied = [&] { instrument->clearSlot (8); };

    struct Case
    {
        const char* what;
        std::function<void()> change;
        int slot;
        Mark expected;
    };
    const std::vector<Case> cases{
        {"nothing changed", [] {}, 1, Mark::saved},
        {"a data byte changed", changedData, 3, Mark::notInLibrary},
        {"renamed on the instrument", renamedOnInstrument, 6, Mark::savedUnderOtherName},
        {"emptied", emptied, 8, Mark::none},
    };
    // Every change is made before the single compare below.
    for (const auto& c : cases)
        c.change();

    const auto compared = compare (compareRequest());

    ASSERT_TRUE (compared.complete());
    // Checks every slot against the files, not only the slots the cases changed.
    expectMarksAreTheTruth (compared);
    for (const auto& c : cases)
    {
        const auto found = compared.matches.find (c.slot);
        EXPECT_EQ (found != compared.matches.end() ? found->second.mark : Mark::none, c.expected) << c.what;
    }
    const auto counts = compared.counts();
    // Ten filled slots less the emptied slot 8 leave 9; slot 3 is not in the library and slot 6 is
    // under another name, so 9 - 1 - 1 = 7 are saved.
    EXPECT_EQ (counts.saved, 7);
    EXPECT_EQ (counts.otherName, 1);
    EXPECT_EQ (counts.notInLibrary, 1);
    EXPECT_EQ (compareStatusText (compared),
               "Halvorn: 7 presets saved, 1 saved under another name, 1 not in the library");
}

TEST_F (CompareJobTest, AStopMidCompareResumesWithoutReadingTheSlotsAlreadyRead)
{
    instrument->fillWithPresets (8);
    backUpEverything();
    // Slot 7 gets another name so that the resumed compare still has one savedUnderOtherName mark
    // to carry.
    instrument->setPresetParts (7, withName (device->getInfo(), *instrument->getPreset (7), "Elsewhere"));
    // Built before the counters are reset, so the name requests made while loading the slot list
    // are not counted.
    const auto request = compareRequest();

    instrument->resetCounters();
    // The hook gets the running count of messages received; at the third one the job is told to
    // stop, partway through the slots.
    instrument->setMessageHook (
        [this] (int count)
        {
            if (count == 3)
                device->signalStop();
        });
    const auto stopped = compare (request);
    // Cleared so the resumed compare runs to the end.
    instrument->setMessageHook ({});

    ASSERT_TRUE (stopped.stopped);
    ASSERT_GT (stopped.remaining(), 0);
    const auto readFirst = static_cast<int> (stopped.read.size());
    // Slots read plus slots left cover the 8 filled slots, with none lost or counted twice.
    EXPECT_EQ (readFirst + stopped.remaining(), 8);
    EXPECT_EQ (compareStatusText (stopped),
               "Compare stopped - " + countOfSlots (stopped.remaining()) + " of Halvorn not read");

    instrument->resetCounters();
    const auto resumed = compare (stopped.rest);

    ASSERT_TRUE (resumed.complete());
    // The resumed job sends dump requests only for the slots that were left, so slots read before
    // the stop are not read again.
    EXPECT_EQ (instrument->countReceived (dumpRequestCommand), stopped.remaining());
    // The resumed result holds all 8 reads, the earlier ones carried over through stopped.rest.
    EXPECT_EQ (resumed.read.size(), 8u);
    expectMarksAreTheTruth (resumed);
    EXPECT_EQ (resumed.counts().otherName, 1);
}

TEST_F (CompareJobTest, MarksFollowWritesAndSavesWithoutAnotherRead)
{
    instrument->fillWithPresets (4);
    backUpEverything();
    const auto& model = device->getInfo();
    const auto outsider = SimulatedSysex::makePreset (SimulatedModel::halvorn(), "Outsider", 2, 2, 99);
    // Slot 4 now holds a sound that no library file has.
    instrument->setPresetParts (4, outsider);

    DeviceMarks marks;
    // The marks are seeded from a single compare; from here they change only through the calls
    // below.
    marks.setCompared (model, compare (compareRequest()));
    // Reset here so the check at the end shows that none of the steps read the instrument again.
    instrument->resetCounters();
    // The backup file of slot 1, found by its 001_ prefix; indexing [0] requires such a file to
    // exist.
    const auto fileOfSlot1 = folder.get().findChildFiles (juce::File::findFiles, false, "001_*.syx")[0];
    const auto downloaded = folder / "Outsider.syx";

    struct Step
    {
        const char* what;
        std::function<void()> act;
        int slot;
        Mark expected;
    };
    // The steps run in order, and each one starts from the marks the previous steps left, so each
    // undo is checked against the mark that slot had before the matching change.
    const std::vector<Step> steps{
        {"compared", [] {}, 4, Mark::notInLibrary},
        {"upload of a library file over it", [&] { marks.slotFilledFromFile (4, fileOfSlot1); }, 4,
         Mark::saved},
        {"undo of the upload", [&] { marks.slotRestored (4); }, 4, Mark::notInLibrary},
        {"renamed on the instrument", [&] { marks.slotRenamed (2, "Second Name"); }, 2,
         Mark::savedUnderOtherName},
        {"undo of the rename", [&] { marks.slotRestored (2); }, 2, Mark::saved},
        {"deleted", [&] { marks.slotEmptied (3); }, 3, Mark::none},
        {"undo of the delete", [&] { marks.slotRestored (3); }, 3, Mark::saved},
        {"downloaded into the library",
         [&]
         {
             const auto bytes = presetFileContent (outsider);
             ASSERT_TRUE (writeFileSafely (downloaded, bytes.getData(), bytes.getSize()));
             // Telling the marks about the new file lets slot 4 match it without reading the
             // instrument.
             marks.fileSaved (downloaded);
         },
         4, Mark::saved},
        {"that file written over with another sound",
         [&]
         {
             EXPECT_EQ (marks.matchedFile (4), downloaded);
             // After slot 1's sound is copied over the file slot 4 matched, slot 4 no longer
             // matches any file.
             ASSERT_TRUE (fileOfSlot1.copyFileTo (downloaded));
             marks.fileSaved (downloaded);
         },
         4, Mark::notInLibrary},
    };
    for (const auto& step : steps)
    {
        step.act();
        EXPECT_EQ (marks.markOf (step.slot), step.expected) << step.what;
    }
    EXPECT_EQ (instrument->countReceived (dumpRequestCommand), 0);
    // Slot 4 is the only slot left outside the library.
    EXPECT_EQ (marks.slotsNotInLibrary(), juce::Array<int> ({4}));
    // Slot 1 stays saved even though its sound is now in two files.
    EXPECT_EQ (marks.markOf (1), Mark::saved) << "two files of one sound";
}
} // namespace
