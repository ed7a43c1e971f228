#include "TempFolder.h"

#include "core/SnapshotStore.h"

#include <gtest/gtest.h>

namespace
{
std::vector<std::vector<unsigned char>> presetMessages (unsigned char marker)
{
    return {{0xf0, 0x01, marker, 0xf7}, {0xf0, 0x02, marker, 0xf7}};
}
} // namespace

TEST (SnapshotStore, KeepsPresetsAndEmptySlotsWithTheirRecord)
{
    TempFolder temp;
    SnapshotStore store (temp.get(), "usb-Halvorn:0/1");
    auto change = store.beginChange ("Upload");
    ASSERT_TRUE (change.has_value());
    EXPECT_TRUE (change->folder.isAChildOf (temp.get()));

    ASSERT_TRUE (store.keepPreset (*change, 12, "Warm Pad", presetMessages (7), "Bass"));
    ASSERT_TRUE (store.keepEmptySlot (*change, 13, "Lead"));
    ASSERT_TRUE (store.keepPreset (*change, 14, "../../etc", presetMessages (9), "Keys"));

    const auto latest = store.latestChange();
    ASSERT_TRUE (latest.has_value());
    EXPECT_EQ (latest->operation, "Upload");
    ASSERT_EQ (latest->slots.size(), 3u);
    EXPECT_EQ (latest->slots[0].previousFile, "012_Warm Pad.syx");
    EXPECT_FALSE (latest->slots[0].wasEmpty);
    EXPECT_EQ (latest->slots[0].writtenName, "Bass");
    EXPECT_TRUE (latest->slots[1].wasEmpty);
    EXPECT_EQ (latest->slots[1].writtenName, "Lead");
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
        auto change = store.beginChange ("Delete");
        ASSERT_TRUE (change.has_value());
        ASSERT_TRUE (store.keepPreset (*change, i + 1, "P" + juce::String (i), presetMessages (1), {}));
        made.push_back (change->folder);
    }
    auto empty = store.beginChange ("Upload"); // begun, nothing kept

    auto changes = store.listChanges();
    ASSERT_EQ (changes.size(), 53u);
    EXPECT_EQ (changes.front().folder, made.back());

    store.prune();
    changes = store.listChanges();
    ASSERT_EQ (changes.size(), static_cast<size_t> (SnapshotStore::maxChanges));
    EXPECT_EQ (changes.front().folder, made.back());
    EXPECT_EQ (changes.back().folder, made[3]);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (made[static_cast<size_t> (i)].exists()) << "oldest removed";
    EXPECT_FALSE (empty->folder.exists()) << "a change that kept nothing goes";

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
    auto change = store.beginChange ("Upload");
    ASSERT_TRUE (change.has_value());

    for (int slot = 1; slot <= 3; ++slot)
        ASSERT_TRUE (store.keepEmptySlot (*change, slot, "New"));
    EXPECT_FALSE (store.latestChange().has_value()) << "no disk write for three empty slots yet";
    ASSERT_TRUE (store.saveRecord (*change));
    ASSERT_TRUE (store.latestChange().has_value());
    EXPECT_EQ (store.latestChange()->slots.size(), 3u);

    for (int slot = 4; slot < 4 + SnapshotStore::emptySlotsPerRecordWrite; ++slot)
        ASSERT_TRUE (store.keepEmptySlot (*change, slot, "New"));
    EXPECT_EQ (store.latestChange()->slots.size(), 3u + SnapshotStore::emptySlotsPerRecordWrite)
        << "written once the batch is full";
}
