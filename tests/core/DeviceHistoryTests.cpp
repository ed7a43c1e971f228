// Browsing the snapshot store: every kept preset of a model can be listed, found by name and saved
// back byte for byte; damaged records are skipped and counted, never fatal.
#include "FileSizeLimit.h"
#include "TempFolder.h"

#include "core/history/DeviceHistory.h"
#include "core/history/HistorySave.h"
#include "core/models/DelvaModel.h"
#include "core/models/HalvornModel.h"

#include <gtest/gtest.h>

namespace
{
using Messages = std::vector<std::vector<unsigned char>>;

const DeviceInfo& halvorn()
{
    return HalvornData::getDeviceInfo();
}

// Two SysEx-shaped messages tagged with marker, so that kept bytes can be traced back to the slot
// that wrote them.
Messages presetBytes (unsigned char marker)
{
    return {{0xf0, 0x01, marker, 0xf7}, {0xf0, 0x02, marker, 0xf7}};
}

// Concatenates the messages in order, the flat form that readKept is compared against.
std::vector<unsigned char> joined (const Messages& messages)
{
    std::vector<unsigned char> bytes;
    for (const auto& message : messages)
        bytes.insert (bytes.end(), message.begin(), message.end());
    return bytes;
}

// One change of `model` on instrument `id` at a given time, keeping a preset per (slot, name).
juce::File makeChange (const juce::File& root, const juce::String& id, const DeviceInfo& model,
                       const juce::String& operation, juce::Time when,
                       std::initializer_list<std::pair<int, const char*>> kept)
{
    // Opens the store for instrument id and begins one change, so repeated calls on the same id
    // make successive changes.
    SnapshotStore store (root, id);
    auto change = store.beginChange (operation, model);
    EXPECT_TRUE (change.has_value());
    // The time is overwritten after beginChange, so tests can set any clock, including one that
    // goes backwards.
    change->when = when;
    for (const auto& [slot, name] : kept)
        EXPECT_TRUE (store.keepPreset (*change, slot, name, presetBytes (static_cast<unsigned char> (slot)),
                                       SnapshotStore::Written::preset ("New " + juce::String (slot), "x")));
    // Returns the change folder so that a test can damage its record.
    return change->folder;
}

juce::Time at (int hour)
{
    // All changes in these tests fall on one day and differ only by hour.
    return juce::Time (2026, 5, 1, hour, 0, 0, 0, false);
}

juce::StringArray operationsOf (const DeviceHistory::Listing& listing)
{
    juce::StringArray names;
    for (const auto& change : listing.changes)
        names.add (change.operation);
    return names;
}
} // namespace

TEST (DeviceHistory, ListsTheModelsChangesOfEveryInstrumentNewestFirst)
{
    TempFolder temp;
    // Instrument a's clock went back between its two changes: its own numbering still decides.
    makeChange (temp.get(), "a", halvorn(), "a1", at (10), {{1, "One"}});
    makeChange (temp.get(), "a", halvorn(), "a2", at (5), {{2, "Two"}});
    makeChange (temp.get(), "b", halvorn(), "b1", at (7), {{3, "Three"}});
    makeChange (temp.get(), "c", DelvaData::getDeviceInfo(), "d1", at (8), {{4, "Four"}});

    // Expected order is b1, a2, a1. Within instrument a, a2 follows a1 by numbering even though
    // its hour is earlier, and c's Delva change is left out.
    const auto listing = DeviceHistory::listChanges (temp.get(), halvorn());
    EXPECT_EQ (operationsOf (listing), juce::StringArray ({"b1", "a2", "a1"}));
    EXPECT_EQ (listing.damaged, 0);
    EXPECT_EQ (DeviceHistory::listChanges (temp.get(), DelvaData::getDeviceInfo()).changes.size(), 1u);
    // listAllChanges ignores the model, so c's Delva change makes four.
    EXPECT_EQ (DeviceHistory::listAllChanges (temp.get()).changes.size(), 4u);

    // What is on disk is all there is: a second reading, as after a restart, is the same.
    EXPECT_EQ (operationsOf (DeviceHistory::listChanges (temp.get(), halvorn())), operationsOf (listing));
}

TEST (DeviceHistory, APresetReplacedThreeChangesAgoIsFoundByNameAndSavedByteForByte)
{
    TempFolder temp;
    const auto root = temp / "snapshots";
    makeChange (root, "h", halvorn(), "Upload", at (1), {{7, "Glass Lead"}, {8, "Warm Pad"}});
    makeChange (root, "h", halvorn(), "Rename", at (2), {{9, "Glassy"}});
    makeChange (root, "h", halvorn(), "Delete", at (3), {{10, "Bass"}});
    makeChange (root, "h", halvorn(), "Upload", at (4), {{11, "Lead 2"}});

    const auto listing = DeviceHistory::listChanges (root, halvorn());
    ASSERT_EQ (listing.changes.size(), 4u);

    const struct
    {
        const char* text;
        juce::StringArray names;
    } queries[] = {
        {"glass lead", {"Glass Lead"}},
        {"GLASS", {"Glassy", "Glass Lead"}}, // newest change first
        {"  pad ", {"Warm Pad"}},
        {"nothing like it", {}},
        {"", {"Lead 2", "Bass", "Glassy", "Glass Lead", "Warm Pad"}},
    };
    for (const auto& query : queries)
    {
        juce::StringArray found;
        // Matching is against previousName, ignoring case and surrounding spaces; an empty query
        // lists every kept preset, newest change first.
        for (const auto& kept : DeviceHistory::search (listing, query.text))
            found.add (kept.slot.previousName);
        EXPECT_EQ (found, query.names) << query.text;
    }

    const auto glass = DeviceHistory::search (listing, "Glass Lead").front();
    // change is an index into listing.changes, newest first, so the oldest of the four changes is
    // index 3.
    EXPECT_EQ (glass.change, 3u) << "three newer changes came after it";
    EXPECT_EQ (glass.slot.slot, 7);
    // writtenName is what replaced the preset, set by makeChange as "New 7".
    EXPECT_EQ (glass.slot.writtenName, "New 7");

    const auto bytes = DeviceHistory::readKept (listing.changes[glass.change], glass.slot);
    EXPECT_EQ (bytes, joined (presetBytes (7)));

    const auto library = temp / "Library";
    ASSERT_TRUE (library.createDirectory());
    // The file is named after the previous name, Glass Lead, not after the name written over it.
    const auto target = HistorySave::targetFor (library, glass.slot, false);
    EXPECT_EQ (target.getFileName(), "Glass Lead.syx");
    ASSERT_EQ (HistorySave::save (bytes, target), HistorySave::Saved::written);
    juce::MemoryBlock written;
    ASSERT_TRUE (target.loadFileAsData (written));
    EXPECT_EQ (std::vector<unsigned char> (written.begin(), written.end()), bytes);
    // The store holds four changes' preset bytes plus their records, so its size exceeds four
    // times one preset.
    EXPECT_GT (DeviceHistory::sizeOnDisk (root), static_cast<int64_t> (4 * bytes.size()));
}

// Each fault a record can carry on disk: the change is left out and counted, the others stay.
TEST (DeviceHistory, DamagedRecordsAreSkippedAndCounted)
{
    // Each fault rewrites only the record file of the middle change, leaving its kept preset files
    // in place.
    const struct
    {
        const char* fault;
        std::function<void (const juce::File& record)> damage;
    } faults[] = {
        {"cut short",
         [] (const juce::File& record)
         {
             const auto text = record.loadFileAsString();
             record.replaceWithText (text.substring (0, text.length() / 2));
         }},
        {"emptied", [] (const juce::File& record) { record.replaceWithText ({}); }},
        {"not a record", [] (const juce::File& record) { record.replaceWithText ("<Other/>"); }},
        {"binary noise",
         [] (const juce::File& record)
         {
             const unsigned char noise[] = {0x00, 0xff, 0x3c, 0x13, 0x80};
             record.replaceWithData (noise, sizeof (noise));
         }},
        {"a file outside the folder",
         [] (const juce::File& record) {
             // Points the record at a path that leaves the change folder, which makes the record
             // count as damaged.
             record.replaceWithText (record.loadFileAsString().replace ("007_Gone.syx", "../../escape.syx"));
         }},
    };

    for (const auto& fault : faults)
    {
        SCOPED_TRACE (fault.fault);
        TempFolder temp;
        makeChange (temp.get(), "h", halvorn(), "First", at (1), {{6, "Kept"}});
        const auto damaged = makeChange (temp.get(), "h", halvorn(), "Second", at (2), {{7, "Gone"}});
        makeChange (temp.get(), "h", halvorn(), "Third", at (3), {{8, "Also kept"}});
        // A change just begun has no record yet: neither listed nor damaged.
        ASSERT_TRUE (SnapshotStore (temp.get(), "h").beginChange ("Upload", halvorn()).has_value());

        // Only the middle change is damaged, so First and Third must still be listed.
        fault.damage (damaged.getChildFile ("change.xml"));

        const auto listing = DeviceHistory::listChanges (temp.get(), halvorn());
        EXPECT_EQ (operationsOf (listing), juce::StringArray ({"Third", "First"}));
        EXPECT_EQ (listing.damaged, 1);
        EXPECT_EQ (DeviceHistory::damagedText (listing.damaged), "1 damaged change record skipped");
        // "Kept" and "Also kept" both match; "Gone" disappears with its change.
        EXPECT_EQ (DeviceHistory::search (listing, "kept").size(), 2u);
        EXPECT_TRUE (damaged.getChildFile ("007_Gone.syx").existsAsFile()) << "nothing is removed";
    }
}

TEST (DeviceHistory, UndoneChangesStayListedAsUndone)
{
    TempFolder temp;
    SnapshotStore store (temp.get(), "h");
    auto change = store.beginChange ("Upload", halvorn());
    ASSERT_TRUE (change.has_value());
    ASSERT_TRUE (
        store.keepPreset (*change, 3, "A", presetBytes (3), SnapshotStore::Written::preset ("B", "x")));
    ASSERT_TRUE (
        store.keepPreset (*change, 4, "C", presetBytes (4), SnapshotStore::Written::preset ("D", "y")));

    // Reads the store from disk each time, so the undo state must come from disk and not from the
    // store object.
    const auto stateAfter = [&temp]
    {
        const auto listing = DeviceHistory::listChanges (temp.get(), halvorn());
        EXPECT_EQ (listing.changes.size(), 1u);
        // Returns a default Change when nothing is listed, so the checks fail instead of calling
        // front() on an empty list.
        return listing.changes.empty() ? SnapshotStore::Change() : listing.changes.front();
    };

    EXPECT_FALSE (DeviceHistory::isUndone (stateAfter()));
    // Each dropRestoredSlot takes one kept slot off the change; the change counts as undone only
    // when both are gone.
    ASSERT_TRUE (store.dropRestoredSlot (*change, 3));
    EXPECT_EQ (stateAfter().undoneSlots, 1);
    EXPECT_FALSE (DeviceHistory::isUndone (stateAfter())) << "partly undone";
    ASSERT_TRUE (store.dropRestoredSlot (*change, 4));
    EXPECT_TRUE (DeviceHistory::isUndone (stateAfter()));
    // An undone change has no kept presets left to offer.
    EXPECT_TRUE (
        DeviceHistory::keptPresetsOf (DeviceHistory::listChanges (temp.get(), halvorn()), 0).empty());
}

// The retention chosen in the window is kept in the store, so that every program prunes alike.
TEST (DeviceHistory, RetentionIsReadFromTheStoreAndADamagedSettingKeepsTheDefault)
{
    // Six changes are made each time. A valid count keeps that many of the newest, and 0 keeps all
    // six. Negative, non-numeric or empty content falls back to maxChanges.
    const struct
    {
        const char* setting; // written as the file's content; nullptr: no file
        int expectedKeep;
        size_t leftOfSix;
    } cases[] = {
        {nullptr, SnapshotStore::maxChanges, 6},
        {"2\n", 2, 2},
        {"0\n", 0, 6},
        {"-3", SnapshotStore::maxChanges, 6},
        {"lots", SnapshotStore::maxChanges, 6},
        {"", SnapshotStore::maxChanges, 6},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting == nullptr ? "none" : c.setting);
        TempFolder temp;
        for (int i = 0; i < 6; ++i)
            makeChange (temp.get(), "h", halvorn(), "Upload", at (i), {{i + 1, "P"}});
        if (c.setting != nullptr)
        {
            ASSERT_TRUE ((temp / "retention.txt").replaceWithText (c.setting));
        }

        EXPECT_EQ (SnapshotStore::retentionIn (temp.get()), c.expectedKeep);
        // prune applies the retention written at the store root.
        SnapshotStore (temp.get(), "h").prune();
        EXPECT_EQ (DeviceHistory::listChanges (temp.get(), halvorn()).changes.size(), c.leftOfSix);
    }

    TempFolder temp;
    for (const auto keep : {0, 7, 50})
    {
        // retentionIn reads back what setRetention wrote, including 0.
        ASSERT_TRUE (SnapshotStore::setRetention (temp.get(), keep));
        EXPECT_EQ (SnapshotStore::retentionIn (temp.get()), keep);
    }
}

TEST (HistorySave, NeverWritesOverAnotherFileWithoutBeingAsked)
{
    const std::vector<unsigned char> kept{0xf0, 0x01, 0x07, 0xf7};
    const std::vector<unsigned char> other{0xf0, 0x01, 0x09, 0xf7};

    // A free name is written, and identical bytes count as already there. Different bytes leave
    // the other file untouched. Empty bytes, or a write over the size limit, fail and leave no
    // target.
    const struct
    {
        const char* name;
        std::optional<std::vector<unsigned char>> there; // what the target holds before
        std::vector<unsigned char> bytes;                // what is saved
        bool fullDisk;
        HistorySave::Saved expected;
        std::optional<std::vector<unsigned char>> after;
    } cases[] = {
        {"a free name", std::nullopt, kept, false, HistorySave::Saved::written, kept},
        {"the same bytes there", kept, kept, false, HistorySave::Saved::alreadyThere, kept},
        {"another preset there", other, kept, false, HistorySave::Saved::nameTaken, other},
        {"an unreadable kept preset", std::nullopt, {}, false, HistorySave::Saved::failed, std::nullopt},
        {"a full disk", std::nullopt, kept, true, HistorySave::Saved::failed, std::nullopt},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder temp;
        const auto target = temp / "Glass Lead.syx";
        if (c.there.has_value())
        {
            ASSERT_TRUE (target.replaceWithData (c.there->data(), c.there->size()));
        }
        if (c.fullDisk)
            EXPECT_EQ (
                runWithFileSizeLimit (2, [&] { return HistorySave::save (c.bytes, target) == c.expected; }),
                std::optional<bool> (true));
        else
            EXPECT_EQ (HistorySave::save (c.bytes, target), c.expected);
        if (c.after.has_value())
        {
            juce::MemoryBlock now;
            ASSERT_TRUE (target.loadFileAsData (now));
            EXPECT_EQ (std::vector<unsigned char> (now.begin(), now.end()), *c.after);
        }
        else
        {
            EXPECT_FALSE (target.exists());
        }
        // The folder holds only the target when one is expected, so no temporary file used while
        // saving may remain, on failure too.
        EXPECT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFiles), c.after.has_value() ? 1 : 0)
            << "no temporary file is left behind";
    }

    // Keeping both: the kept preset goes next to the other one under a numbered name.
    TempFolder temp;
    const auto target = temp / "Glass Lead.syx";
    ASSERT_TRUE (target.replaceWithData (other.data(), other.size()));
    juce::File beside;
    // saveBeside reports the new file through beside and leaves the existing target's bytes as
    // they were.
    ASSERT_EQ (HistorySave::saveBeside (kept, target, beside), HistorySave::Saved::written);
    EXPECT_NE (beside, target);
    EXPECT_EQ (beside.getParentDirectory(), temp.get());
    EXPECT_EQ (beside.getSize(), static_cast<int64_t> (kept.size()));
    EXPECT_EQ (target.getSize(), static_cast<int64_t> (other.size()));
}

TEST (DeviceHistory, OnlyAChangeFolderOfTheStoreGoesToTheBin)
{
    TempFolder temp;
    const auto root = temp / "snapshots";
    makeChange (root, "h", halvorn(), "Upload", at (1), {{1, "A"}});
    auto change = DeviceHistory::listChanges (root, halvorn()).changes.front();

    // A record moved elsewhere, or pointing at the store itself, is refused and left alone.
    for (const auto& folder : {root, change.folder.getParentDirectory(), temp.get()})
    {
        auto forged = change;
        forged.folder = folder;
        // The store root, the folder holding the change and the temp folder above the store are
        // all refused, and each is left in place.
        EXPECT_FALSE (DeviceHistory::moveChangeToBin (root, forged)) << folder.getFullPathName();
        EXPECT_TRUE (folder.isDirectory());
    }
}
