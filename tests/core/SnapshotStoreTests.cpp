#include "FileSizeLimit.h"
#include "TempFolder.h"

#include "core/history/DeviceHistory.h"
#include "core/history/SnapshotStore.h"
#include "core/library/SafeFileWrite.h"
#include "core/models/DeviceCatalog.h"
#include "core/models/HalvornModel.h"
#include "sim/SimulatedModel.h"

#include <gtest/gtest.h>

namespace
{
const DeviceInfo& halvorn()
{
    return HalvornData::getDeviceInfo();
}

DeviceInfo otherModel()
{
    for (const auto& model : DeviceCatalog::getModels())
        if (model.info.modelId != halvorn().modelId)
            return model.info;
    return {};
}

SnapshotStore::Written wrote (const juce::String& name)
{
    return SnapshotStore::Written::preset (name, "fingerprint of " + name);
}

std::vector<std::vector<unsigned char>> presetMessages (unsigned char marker)
{
    return {{0xf0, 0x01, marker, 0xf7}, {0xf0, 0x02, marker, 0xf7}};
}
} // namespace

TEST (SnapshotStore, KeepsPresetsAndEmptySlotsWithTheirRecord)
{
    TempFolder temp;
    SnapshotStore store (temp.get(), "usb-Halvorn:0/1");
    auto change = store.beginChange ("Upload", halvorn());
    ASSERT_TRUE (change.has_value());
    EXPECT_TRUE (change->folder.isAChildOf (temp.get()));

    ASSERT_TRUE (store.keepPreset (*change, 12, "Warm Pad", presetMessages (7), wrote ("Bass")));
    ASSERT_TRUE (store.keepEmptySlot (*change, 13, wrote ("Lead")));
    ASSERT_TRUE (
        store.keepPreset (*change, 14, "../../etc", presetMessages (9), SnapshotStore::Written::emptySlot()));

    const auto latest = store.latestChange();
    ASSERT_TRUE (latest.has_value());
    EXPECT_EQ (latest->operation, "Upload");
    ASSERT_EQ (latest->slots.size(), 3u);
    EXPECT_EQ (latest->slots[0].previousFile, "012_Warm Pad.syx");
    EXPECT_FALSE (latest->slots[0].wasEmpty);
    EXPECT_EQ (latest->slots[0].writtenName, "Bass");
    EXPECT_EQ (latest->slots[0].writtenFingerprint, "fingerprint of Bass");
    EXPECT_TRUE (latest->slots[0].writtenKnown);
    EXPECT_EQ (latest->slots[0].previousFingerprint.length(), 64);
    EXPECT_TRUE (latest->slots[1].wasEmpty);
    EXPECT_EQ (latest->slots[1].writtenName, "Lead");
    EXPECT_TRUE (latest->slots[2].writtenKnown && latest->slots[2].writtenFingerprint.isEmpty())
        << "a delete leaves the slot empty";
    EXPECT_TRUE (latest->isOfModel (halvorn()));
    EXPECT_FALSE (latest->isOfModel (otherModel()));
    EXPECT_TRUE (latest->folder.getChildFile (latest->slots[2].previousFile).isAChildOf (latest->folder));

    const std::vector<unsigned char> expected{0xf0, 0x01, 7, 0xf7, 0xf0, 0x02, 7, 0xf7};
    EXPECT_EQ (store.readPreset (*latest, latest->slots[0]), expected);
    EXPECT_TRUE (store.readPreset (*latest, latest->slots[1]).empty());

    // A slot that was not changed after all is forgotten with its file.
    ASSERT_TRUE (store.forgetSlot (*change, 12));
    EXPECT_FALSE (change->folder.getChildFile ("012_Warm Pad.syx").exists());
    EXPECT_EQ (store.latestChange()->slots.size(), 2u);
}

TEST (SnapshotStore, ChangesAreListedNewestFirstAndPrunedOldestFirst)
{
    TempFolder temp;
    SnapshotStore store (temp.get(), "halvorn");
    std::vector<juce::File> made;
    for (int i = 0; i < 53; ++i)
    {
        auto change = store.beginChange ("Delete", halvorn());
        ASSERT_TRUE (change.has_value());
        ASSERT_TRUE (store.keepPreset (*change, i + 1, "P" + juce::String (i), presetMessages (1),
                                       SnapshotStore::Written::emptySlot()));
        made.push_back (change->folder);
    }
    auto empty = store.beginChange ("Upload", halvorn()); // begun, nothing kept
    auto emptied = store.beginChange ("Upload", halvorn());
    ASSERT_TRUE (store.keepPreset (*emptied, 7, "Gone", presetMessages (2), wrote ("A")));
    ASSERT_TRUE (store.forgetSlot (*emptied, 7)); // its record stays, without slots

    auto changes = store.listChanges();
    ASSERT_EQ (changes.size(), 53u);
    EXPECT_EQ (changes.front().folder, made.back());

    // The oldest record cut short: it cannot be read, so it is left alone and not counted.
    const auto damaged = made[0].getChildFile ("change.xml");
    const auto text = damaged.loadFileAsString();
    ASSERT_TRUE (damaged.replaceWithText (text.substring (0, text.length() / 2)));

    store.prune();
    changes = store.listChanges();
    ASSERT_EQ (changes.size(), static_cast<size_t> (SnapshotStore::maxChanges));
    EXPECT_EQ (changes.front().folder, made.back());
    EXPECT_EQ (changes.back().folder, made[3]);
    EXPECT_TRUE (made[0].exists()) << "a damaged record is left alone";
    for (int i = 1; i < 3; ++i)
        EXPECT_FALSE (made[static_cast<size_t> (i)].exists()) << "oldest removed";
    EXPECT_FALSE (empty->folder.exists()) << "a change that kept nothing goes";
    EXPECT_FALSE (emptied->folder.exists()) << "so does one whose slots were all given up";

    EXPECT_TRUE (store.removeChange (changes.front()));
    EXPECT_EQ (store.latestChange()->folder, made[made.size() - 2]);
}

TEST (SnapshotStore, ARecordThatPointsOutsideItsFolderIsNotRead)
{
    TempFolder temp;
    const auto folder = temp / "change";
    ASSERT_TRUE (folder.createDirectory());
    for (const auto* file : {"../../secret.syx", "..", ""})
    {
        SCOPED_TRACE (file);
        const auto record =
            juce::String ("<TessaryChange operation=\"Upload\"><Slot number=\"3\" wasEmpty=\"0\" file=\"") +
            file + "\"/></TessaryChange>";
        ASSERT_TRUE (folder.getChildFile ("change.xml").replaceWithText (record));
        EXPECT_FALSE (SnapshotStore::readChange (folder).has_value());
    }
}

TEST (SnapshotStore, LivesInTheUsersDataFolder)
{
    const auto saved = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    ::setenv ("XDG_DATA_HOME", "/tmp/xdg-data", 1);
    EXPECT_EQ (SnapshotStore::defaultRoot().getFullPathName(), "/tmp/xdg-data/Tessary/snapshots");
    ::setenv ("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ (SnapshotStore::defaultRoot(), juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                                 .getChildFile (".local/share/Tessary/snapshots"));
    if (saved.isEmpty())
        ::unsetenv ("XDG_DATA_HOME");
    else
        ::setenv ("XDG_DATA_HOME", saved.toRawUTF8(), 1);
}

TEST (SnapshotStore, NotesOfEmptySlotsAreWrittenInBatchesAndAtTheEnd)
{
    TempFolder temp;
    SnapshotStore store (temp.get(), "halvorn");
    auto change = store.beginChange ("Upload", halvorn());
    ASSERT_TRUE (change.has_value());

    for (int slot = 1; slot <= 3; ++slot)
        ASSERT_TRUE (store.keepEmptySlot (*change, slot, wrote ("New")));
    EXPECT_FALSE (store.latestChange().has_value()) << "no disk write for three empty slots yet";
    ASSERT_TRUE (store.saveRecord (*change));
    ASSERT_TRUE (store.latestChange().has_value());
    EXPECT_EQ (store.latestChange()->slots.size(), 3u);

    for (int slot = 4; slot < 4 + SnapshotStore::emptySlotsPerRecordWrite; ++slot)
        ASSERT_TRUE (store.keepEmptySlot (*change, slot, wrote ("New")));
    EXPECT_EQ (store.latestChange()->slots.size(), 3u + SnapshotStore::emptySlotsPerRecordWrite)
        << "written once the batch is full";
}

TEST (SnapshotStore, ChangesAreOrderedByTheirNumberNotByTheClock)
{
    TempFolder temp;
    SnapshotStore store (temp.get(), "halvorn");
    std::vector<juce::File> made;
    for (int i = 0; i < 3; ++i)
    {
        auto change = store.beginChange ("Upload", halvorn());
        ASSERT_TRUE (change.has_value());
        ASSERT_TRUE (store.keepPreset (*change, i + 1, "P", presetMessages (1), wrote ("N")));
        made.push_back (change->folder);
    }

    // The clock went back an hour between the changes (the end of daylight-saving time, or a clock
    // set right): the newest change carries the earliest time.
    const auto base = juce::Time::getCurrentTime();
    for (size_t i = 0; i < made.size(); ++i)
    {
        const auto record = made[i].getChildFile ("change.xml");
        auto xml = juce::parseXML (record);
        ASSERT_NE (xml, nullptr);
        xml->setAttribute ("when",
                           (base - juce::RelativeTime::hours (static_cast<double> (i))).toISO8601 (true));
        ASSERT_TRUE (record.replaceWithText (xml->toString()));
    }
    // And a record from before changes were numbered, with a later time than all of them.
    const auto legacy = temp.get().getChildFile ("halvorn").getChildFile ("20991231-235959-000");
    ASSERT_TRUE (legacy.createDirectory());
    ASSERT_TRUE (
        legacy.getChildFile ("change.xml")
            .replaceWithText ("<TessaryChange operation=\"Upload\" when=\"2099-12-31T23:59:59.000Z\">"
                              "<Slot number=\"9\" wasEmpty=\"1\"/></TessaryChange>"));

    const auto changes = store.listChanges();
    ASSERT_EQ (changes.size(), 4u);
    EXPECT_EQ (changes[0].folder, made[2]);
    EXPECT_EQ (changes[1].folder, made[1]);
    EXPECT_EQ (changes[2].folder, made[0]);
    EXPECT_EQ (changes[3].folder, legacy);

    store.prune (2);
    EXPECT_TRUE (made[2].exists() && made[1].exists()) << "pruning keeps the newest";
    EXPECT_FALSE (made[0].exists() || legacy.exists());
}

TEST (SnapshotStore, UndoMovesOnOnlyPastRestoredOrSetAsideSlots)
{
    TempFolder temp;
    SnapshotStore store (temp.get(), "halvorn");
    auto older = store.beginChange ("Delete", halvorn());
    ASSERT_TRUE (older.has_value() && store.keepPreset (*older, 1, "Old", presetMessages (1), wrote ("X")));
    auto newer = store.beginChange ("Upload", halvorn());
    ASSERT_TRUE (newer.has_value());
    ASSERT_TRUE (store.keepPreset (*newer, 2, "A", presetMessages (2), wrote ("B")));
    ASSERT_TRUE (store.keepPreset (*newer, 3, "C", presetMessages (3), wrote ("D")));

    EXPECT_EQ (store.latestUndoableChange (halvorn())->folder, newer->folder);
    EXPECT_FALSE (store.latestUndoableChange (otherModel()).has_value()) << "never offered to another model";

    // A restored slot leaves the record with its file; the other one stays.
    ASSERT_TRUE (store.dropRestoredSlot (*newer, 2));
    auto reread = SnapshotStore::readChange (newer->folder);
    ASSERT_TRUE (reread.has_value());
    ASSERT_EQ (reread->slots.size(), 1u);
    EXPECT_EQ (reread->slots[0].slot, 3);
    EXPECT_FALSE (newer->folder.getChildFile ("002_A.syx").exists());
    EXPECT_TRUE (newer->folder.getChildFile ("003_C.syx").exists());

    // A slot set aside keeps its preset, but the next Undo moves on to the older change.
    ASSERT_TRUE (store.setAside (*newer, {3}));
    EXPECT_TRUE (newer->folder.getChildFile ("003_C.syx").exists());
    EXPECT_EQ (store.latestUndoableChange (halvorn())->folder, older->folder);
    EXPECT_EQ (store.latestChange()->folder, newer->folder);

    // The last slot restored leaves only the record, which says the change was undone.
    ASSERT_TRUE (store.dropRestoredSlot (*older, 1));
    EXPECT_FALSE (older->folder.getChildFile ("001_Old.syx").exists());
    const auto undone = SnapshotStore::readChange (older->folder);
    ASSERT_TRUE (undone.has_value());
    EXPECT_TRUE (undone->slots.empty());
    EXPECT_EQ (undone->undoneSlots, 1);
    EXPECT_FALSE (store.latestUndoableChange (halvorn()).has_value());
    store.prune (5);
    EXPECT_TRUE (older->folder.isDirectory()) << "an undone change stays while a newer one is kept";
}

// Pruning counts only changes that still keep presets, and never removes a change a job reads
// (an Undo of it, or a kept preset of it being sent back, running or waiting to resume).
TEST (SnapshotStore, PruningLeavesAChangeBeingReadAndCountsOnlyChangesThatKeepPresets)
{
    TempFolder temp;
    SnapshotStore store (temp.get(), "halvorn");
    const auto make = [&] (int slot, const char* operation)
    {
        auto change = store.beginChange (operation, halvorn());
        EXPECT_TRUE (change.has_value() &&
                     store.keepPreset (*change, slot, "P", presetMessages (1), wrote ("X")));
        return change.value_or (SnapshotStore::Change{});
    };

    auto source = make (1, "Upload");
    auto second = make (2, "Upload");
    // Undone in full: its record holds no preset any more.
    auto undone = make (3, "Upload");
    ASSERT_TRUE (store.dropRestoredSlot (undone, 3));

    {
        // An Undo of the oldest change records a change of its own and prunes at its end.
        const SnapshotStore::ReadingChange reading (source.folder);
        make (1, "Undo");
        store.prune (2);
        EXPECT_TRUE (source.folder.isDirectory()) << "the change being read stays";
        EXPECT_TRUE (undone.folder.isDirectory()) << "a record without presets is not counted";
        EXPECT_TRUE (second.folder.isDirectory());
    }

    store.prune (2);
    EXPECT_FALSE (source.folder.exists()) << "once nothing reads it, it goes as the oldest";
    EXPECT_TRUE (second.folder.isDirectory());
    EXPECT_TRUE (undone.folder.isDirectory());
}

// Several slots kept at once: presets and empty slots in one record update, the files synced
// together. A preset whose file cannot be written (a full disk for files past the limit) is left
// out, so that its slot is not changed; a record that cannot be written leaves nothing of the
// batch kept and no file of it behind.
TEST (SnapshotStore, SlotsKeptTogetherLeaveOutWhatCouldNotBeWritten)
{
    const auto small = [] (unsigned char marker) { return presetMessages (marker); };
    const std::vector<std::vector<unsigned char>> large{std::vector<unsigned char> (3000, 0x11)};
    struct Case
    {
        const char* what;
        rlim_t limit;
        std::vector<int> kept;
    };
    const Case cases[] = {
        {"room for all", 100000, {1, 2, 3, 4}},
        // No room for the batch's presets together: each is kept in a file of its own if it fits.
        {"no room for the large preset", 2000, {1, 3, 4}},
        {"no room for the record", 100, {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempFolder temp;
        SnapshotStore store (temp.get(), "halvorn");
        auto change = store.beginChange ("Upload", halvorn());
        ASSERT_TRUE (change.has_value());

        const auto childResult = runWithFileSizeLimit (
            c.limit,
            [&]
            {
                const auto kept = store.keepSlots (*change, {{1, "One", small (1), wrote ("A")},
                                                             {2, "Two", large, wrote ("B")},
                                                             {3, "Three", small (3), wrote ("C")},
                                                             {4, {}, {}, wrote ("D")}});
                return kept == juce::Array<int> (c.kept.data(), static_cast<int> (c.kept.size()));
            });
        ASSERT_TRUE (childResult.has_value());
        EXPECT_TRUE (*childResult) << "the slots kept";

        const auto reread = SnapshotStore::readChange (change->folder);
        juce::StringArray expectedFiles;
        if (c.kept.empty())
        {
            EXPECT_FALSE (reread.has_value()) << "no record";
        }
        else
        {
            ASSERT_TRUE (reread.has_value());
            ASSERT_EQ (reread->slots.size(), c.kept.size());
            for (size_t i = 0; i < c.kept.size(); ++i)
            {
                const auto& kept = reread->slots[i];
                EXPECT_EQ (kept.slot, c.kept[i]);
                EXPECT_EQ (kept.wasEmpty, kept.slot == 4);
                if (kept.wasEmpty)
                    continue;
                expectedFiles.add (kept.previousFile);
                if (kept.packFile.isNotEmpty())
                    expectedFiles.addIfNotAlreadyThere (kept.packFile);
                const auto messages = kept.slot == 2 ? large : small (static_cast<unsigned char> (kept.slot));
                std::vector<unsigned char> bytes;
                for (const auto& message : messages)
                    bytes.insert (bytes.end(), message.begin(), message.end());
                EXPECT_EQ (store.readPreset (*reread, kept), bytes) << kept.slot;
            }
            expectedFiles.add ("change.xml");
        }
        juce::StringArray entries;
        for (const auto& entry : change->folder.findChildFiles (juce::File::findFiles, false, "*"))
            entries.add (entry.getFileName());
        entries.sort (false);
        expectedFiles.sort (false);
        EXPECT_EQ (entries, expectedFiles) << "only what the record names, no temporary file";
    }
}

// A slot kept again in the same change takes the new content under a name of its own, so that
// the file the record named until then is never overwritten, and the old file goes once the
// record no longer names it.
TEST (SnapshotStore, ASlotKeptAgainNeverOverwritesTheFileTheRecordNames)
{
    TempFolder temp;
    SnapshotStore store (temp.get(), "halvorn");
    auto change = store.beginChange ("Upload", halvorn());
    ASSERT_TRUE (change.has_value());
    ASSERT_TRUE (store.keepPreset (*change, 5, "Same", presetMessages (1), wrote ("A")));
    ASSERT_TRUE (store.keepPreset (*change, 5, "Same", presetMessages (2), wrote ("B")));

    const auto reread = SnapshotStore::readChange (change->folder);
    ASSERT_TRUE (reread.has_value());
    ASSERT_EQ (reread->slots.size(), 1u);
    const std::vector<unsigned char> second{0xf0, 0x01, 2, 0xf7, 0xf0, 0x02, 2, 0xf7};
    EXPECT_EQ (store.readPreset (*reread, reread->slots[0]), second);
    EXPECT_EQ (change->folder.getNumberOfChildFiles (juce::File::findFiles, "*.syx"), 1);
    EXPECT_EQ (change->folder.getNumberOfChildFiles (juce::File::findFiles, "*.pack"), 1)
        << "the pack of the first content went with it";
}

namespace
{
std::vector<std::vector<unsigned char>> realPreset (const juce::String& name, uint32_t seed)
{
    return SimulatedSysex::makePreset (SimulatedModel::halvorn(), name, 2, 3, seed);
}

std::vector<unsigned char> bytesOf (const std::vector<std::vector<unsigned char>>& messages)
{
    std::vector<unsigned char> bytes;
    for (const auto& message : messages)
        bytes.insert (bytes.end(), message.begin(), message.end());
    return bytes;
}
} // namespace

// The one-file copies of a batch are not synced: a crash may cut them short or lose them. What
// the record kept is then read from the batch's pack, and the copy is written again whole before
// anyone is handed the file; a copy that holds other content is never taken for the kept preset.
TEST (SnapshotStore, ACopyACrashCutShortIsReadFromItsPack)
{
    TempFolder temp;
    SnapshotStore store (temp.get(), "halvorn");
    auto change = store.beginChange ("Upload", halvorn());
    ASSERT_TRUE (change.has_value());
    const auto one = realPreset ("Glass Lead", 1), two = realPreset ("Low Drone", 2),
               three = realPreset ("Bells", 3);
    ASSERT_EQ (store.keepSlots (*change, {{1, "Glass Lead", one, wrote ("A")},
                                          {2, "Low Drone", two, wrote ("B")},
                                          {3, "Bells", three, wrote ("C")}}),
               juce::Array<int> ({1, 2, 3}));
    ASSERT_EQ (change->folder.getNumberOfChildFiles (juce::File::findFiles, "*.pack"), 1);

    const auto copyOf = [&] (int slot)
    { return change->folder.getChildFile (change->slots[(size_t) slot - 1].previousFile); };
    ASSERT_TRUE (copyOf (2).replaceWithData ("\xf0", 1)) << "cut short";
    ASSERT_TRUE (copyOf (3).deleteFile()) << "never reached the disk";
    const auto otherContent = bytesOf (realPreset ("Glass Lead", 9));
    ASSERT_TRUE (copyOf (1).replaceWithData (otherContent.data(), otherContent.size()));

    const auto reread = SnapshotStore::readChange (change->folder);
    ASSERT_TRUE (reread.has_value());
    const std::vector<std::vector<unsigned char>> expected{bytesOf (one), bytesOf (two), bytesOf (three)};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i + 1);
        EXPECT_EQ (store.readPreset (*reread, reread->slots[i]), expected[i]);
        const auto file = store.keptPresetFile (*reread, reread->slots[i]);
        juce::MemoryBlock onDisk;
        ASSERT_TRUE (file.loadFileAsData (onDisk));
        EXPECT_EQ (std::vector<unsigned char> ((const unsigned char*) onDisk.getData(),
                                               (const unsigned char*) onDisk.getData() + onDisk.getSize()),
                   expected[i])
            << "the copy is whole again";
    }

    // With the pack damaged too, nothing is handed out for a damaged copy.
    const auto pack = change->folder.findChildFiles (juce::File::findFiles, false, "*.pack")[0];
    ASSERT_TRUE (pack.replaceWithText ("damaged"));
    ASSERT_TRUE (copyOf (2).replaceWithData ("\xf0", 1));
    EXPECT_TRUE (store.readPreset (*reread, reread->slots[1]).empty());
    EXPECT_FALSE (store.keptPresetFile (*reread, reread->slots[1]).existsAsFile());
    EXPECT_EQ (store.readPreset (*reread, reread->slots[0]), expected[0]) << "a whole copy still serves";
}

// A pack stays while any slot the record names is in it, and goes with the last of them.
TEST (SnapshotStore, APackGoesWithTheLastSlotItHolds)
{
    TempFolder temp;
    SnapshotStore store (temp.get(), "halvorn");
    auto change = store.beginChange ("Upload", halvorn());
    ASSERT_TRUE (change.has_value());
    ASSERT_EQ (store.keepSlots (*change, {{1, "One", realPreset ("One", 1), wrote ("A")},
                                          {2, "Two", realPreset ("Two", 2), wrote ("B")},
                                          {3, "Three", realPreset ("Three", 3), wrote ("C")}}),
               juce::Array<int> ({1, 2, 3}));
    const auto packs = [&] { return change->folder.getNumberOfChildFiles (juce::File::findFiles, "*.pack"); };

    ASSERT_TRUE (store.forgetSlot (*change, 1));
    EXPECT_EQ (packs(), 1);
    ASSERT_TRUE (store.dropRestoredSlot (*change, 2));
    EXPECT_EQ (packs(), 1);
    EXPECT_EQ (store.readPreset (*change, change->slots[0]), bytesOf (realPreset ("Three", 3)));
    ASSERT_TRUE (store.dropRestoredSlot (*change, 3));
    EXPECT_EQ (packs(), 0);
    EXPECT_EQ (change->folder.getNumberOfChildFiles (juce::File::findFiles, "*.syx"), 0);
}

TEST (SnapshotStore, AChangeIsNotBegunWhenItsFolderCannotBeMadeDurable)
{
    TempFolder temp;
    SnapshotStore store (temp.get(), "usb-Halvorn:0/1");
    ASSERT_TRUE (store.beginChange ("Upload", halvorn()).has_value()) << "the device folder exists now";
    const auto before = store.listChanges().size();

    setFolderSyncFault ([] (const juce::File&) { return true; });
    const auto change = store.beginChange ("Upload", halvorn());
    setFolderSyncFault ({});

    EXPECT_FALSE (change.has_value()) << "nothing may be written on the strength of this change";
    EXPECT_EQ (store.listChanges().size(), before);
    int folders = 0;
    for (const auto& device : temp.get().findChildFiles (juce::File::findDirectories, false))
        folders += device.getNumberOfChildFiles (juce::File::findDirectories);
    EXPECT_EQ (folders, 1) << "the change folder that could not be made durable is gone";
}

// Records damaged on disk are refused before they are parsed: a record cut short inside a name,
// bytes that are not UTF-8, a NUL, or text that is not one plain element. None of them is listed,
// each counts as damaged, and pruning leaves its folder alone.
TEST (SnapshotStore, ADamagedRecordIsRefusedAndNeverPruned)
{
    const std::vector<std::string> damaged{
        std::string (
            "<TessaryChange operation=\"Upload\" sequence=\"1\"><Slot number=\"5\" previousName=\"Wa"),
        std::string ("<TessaryChange operation=\"Up\xf0\x9f", 32),
        std::string ("<TessaryChange operation=\"Upload\"\0/>", 36),
        std::string ("<TessaryChange operation=\"Upload\"/><Other/>"),
    };
    for (const auto& bytes : damaged)
    {
        SCOPED_TRACE (bytes.size());
        TempFolder temp;
        SnapshotStore store (temp.get(), "halvorn");
        auto change = store.beginChange ("Upload", halvorn());
        ASSERT_TRUE (change.has_value() &&
                     store.keepPreset (*change, 1, "P", presetMessages (1), wrote ("X")));
        ASSERT_TRUE (change->folder.getChildFile ("change.xml").replaceWithData (bytes.data(), bytes.size()));

        EXPECT_FALSE (SnapshotStore::readChange (change->folder).has_value());
        EXPECT_TRUE (SnapshotStore::hasDamagedRecord (change->folder));
        EXPECT_TRUE (store.listChanges().empty());
        store.prune (1);
        EXPECT_TRUE (change->folder.isDirectory());
    }
}

// A crash while the first batch of a change was kept leaves a folder with presets but no record:
// no slot was written on its strength, so pruning removes it once it has settled, never while it
// may still be written.
TEST (SnapshotStore, AChangeFolderACrashLeftWithoutARecordIsRemovedOnceSettled)
{
    TempFolder temp;
    SnapshotStore store (temp.get(), "halvorn");
    auto change = store.beginChange ("Upload", halvorn());
    ASSERT_TRUE (change.has_value() && store.keepPreset (*change, 1, "P", presetMessages (1), wrote ("X")));
    ASSERT_TRUE (change->folder.getChildFile ("change.xml").deleteFile());

    store.prune (5);
    EXPECT_TRUE (change->folder.isDirectory()) << "young: it may still be written";

    const auto longAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    for (const auto& file : change->folder.findChildFiles (juce::File::findFiles, false, "*"))
        ASSERT_TRUE (file.setLastModificationTime (longAgo));
    store.prune (5);
    EXPECT_FALSE (change->folder.exists());
}

namespace
{
// A change of `model` on the port with one preset kept, marked by `marker`.
SnapshotStore::Change keptChange (const SnapshotStore& store, const DeviceInfo& model, unsigned char marker)
{
    auto change = store.beginChange ("Upload", model);
    EXPECT_TRUE (change.has_value() &&
                 store.keepPreset (*change, marker, "P", presetMessages (marker), wrote ("X")));
    return change.value_or (SnapshotStore::Change{});
}
} // namespace

// A port identifier goes to whichever instrument is plugged in next: another model that gets it
// later keeps its changes apart and counts its own retention, so it never pushes this one's out.
TEST (SnapshotStore, AnotherModelOnTheSamePortNeitherMixesInNorPushesOut)
{
    TempFolder temp;
    const SnapshotStore store (temp.get(), "24-0");
    std::vector<SnapshotStore::Change> ours, theirs;
    for (unsigned char marker = 1; marker <= 3; ++marker)
        ours.push_back (keptChange (store, halvorn(), marker));
    for (unsigned char marker = 11; marker <= 13; ++marker)
        theirs.push_back (keptChange (store, otherModel(), marker));

    EXPECT_NE (ours[0].folder.getParentDirectory(), theirs[0].folder.getParentDirectory());
    store.prune (2);
    EXPECT_FALSE (ours[0].folder.exists());
    EXPECT_TRUE (ours[1].folder.isDirectory() && ours[2].folder.isDirectory())
        << "the model's own two newest changes stay";
    EXPECT_FALSE (theirs[0].folder.exists());
    EXPECT_TRUE (theirs[1].folder.isDirectory() && theirs[2].folder.isDirectory());
    EXPECT_EQ (store.latestUndoableChange (halvorn())->folder, ours[2].folder);
}

// Stores written before changes were kept per model (one folder per port, every model's changes
// in it) stay reachable: Undo and Device History find them, new changes are numbered after
// them, and they count with the changes of their own model.
TEST (SnapshotStore, ChangesInThePortsOlderFolderStayReachableAndCountWithTheirModel)
{
    TempFolder temp;
    const SnapshotStore store (temp.get(), "24-0");
    const auto olderLayout = temp.get().getChildFile ("24-0");
    ASSERT_TRUE (olderLayout.createDirectory());
    std::vector<SnapshotStore::Change> moved;
    for (const auto& [model, marker] :
         std::vector<std::pair<DeviceInfo, unsigned char>>{{halvorn(), 1}, {otherModel(), 2}, {halvorn(), 3}})
    {
        auto change = keptChange (store, model, marker);
        const auto there = olderLayout.getChildFile (change.folder.getFileName());
        ASSERT_TRUE (change.folder.moveFileTo (there));
        change.folder = there;
        moved.push_back (change);
    }

    ASSERT_TRUE (store.latestUndoableChange (halvorn()).has_value());
    EXPECT_EQ (store.latestUndoableChange (halvorn())->folder, moved[2].folder);
    EXPECT_EQ (store.latestUndoableChange (otherModel())->folder, moved[1].folder);
    EXPECT_EQ (DeviceHistory::listChanges (temp.get(), halvorn()).changes.size(), 2u);

    const auto newest = keptChange (store, halvorn(), 4);
    EXPECT_GT (newest.sequence, moved[2].sequence);
    EXPECT_EQ (store.latestUndoableChange (halvorn())->folder, newest.folder);
    EXPECT_FALSE (SnapshotStore::holding (moved[0]).readPreset (moved[0], moved[0].slots[0]).empty());

    store.prune (2);
    EXPECT_FALSE (moved[0].folder.exists()) << "the third change of the model goes";
    EXPECT_TRUE (moved[2].folder.isDirectory() && newest.folder.isDirectory());
    EXPECT_TRUE (moved[1].folder.isDirectory()) << "another model's change is not counted with these";
    EXPECT_TRUE (SnapshotStore::holding (moved[1]).removeChange (moved[1]));
}
