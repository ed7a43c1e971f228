/*
 * Exercises the preset library functions of MidiSysex on real files in temporary folders.
 * makeLibraryPreset reads a record from the head of one file, and scanLibrary lists a folder's
 * files that hold exactly one dump of the given model. extractPresets splits a received block into
 * presets along with any slot info, and rewritePresetFile writes a renamed copy. Dumps come from
 * DumpFixtures, whose makeDump takes a name, then a category and a part count. Damaged marks
 * depend on setOwnChecksums, a per-model flag that the tests turning it on set back to false
 * afterwards.
 */
#include "DumpFixtures.h"
#include "TempFolder.h"

#include "core/library/LibraryOrder.h"
#include "core/library/PresetFiles.h"
#include "core/models/DelvaModel.h"
#include "core/models/HalvornModel.h"
#include "core/protocol/MidiSysex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace DumpFixtures;

namespace
{
const DeviceInfo& halvorn()
{
    return HalvornData::getDeviceInfo();
}

const DeviceInfo& delva()
{
    return DelvaData::getDeviceInfo();
}

// Writes the bytes as a file in the folder and adds a non-fatal failure if the write fails. It
// returns the file either way.
juce::File writePreset (const TempFolder& folder, const juce::String& fileName, const Bytes& bytes)
{
    const auto file = folder / fileName;
    EXPECT_TRUE (writeBytes (file, bytes));
    return file;
}

juce::StringArray namesOf (const juce::Array<LibraryPreset>& presets)
{
    juce::StringArray names;

    for (const auto& preset : presets)
        names.add (preset.name);

    return names;
}

// Same as the overload above, but for the presets split out of a block.
juce::StringArray namesOf (const PresetBatch& batch)
{
    juce::StringArray names;

    for (const auto& preset : batch.presets)
        names.add (preset.name);

    return names;
}
} // namespace

TEST (LibraryRecord, NameAndCategoryFromADumpAtTheFirstByte)
{
    TempFolder folder;
    const auto dump = makeDump (halvorn(), "Velvet Keys", 3);

    // A zero byte ahead of the dump, so the file no longer starts with it.
    auto strayFirst = Bytes{0x00};
    append (strayFirst, concat (dump));

    DumpLayout spaces;
    spaces.rawNameField = Bytes (24, ' ');
    DumpLayout zeros;
    zeros.rawNameField = Bytes (24, 0x00);
    DumpLayout unknownCategory;
    unknownCategory.name = "Odd";
    unknownCategory.category = 40;

    // Name and category come only from a dump at byte 0. Stray bytes, another model or an empty
    // file fall back to the base file name and category -1. A name field of spaces reads as empty,
    // while one of zeros falls back to the file name. Category 40 reads as -1. Twenty bytes cannot
    // hold the 24-byte name field, so that case keeps category 3 but takes the file name.
    const struct
    {
        const char* fileName;
        Bytes bytes;
        juce::String name;
        int category;
    } cases[] = {
        {"file name.syx", concat (dump), "Velvet Keys", 3},
        {"stray.syx", strayFirst, "stray", -1},
        {"spaces.syx", concat (makeDump (halvorn(), spaces)), "", 1},
        {"zeros.syx", concat (makeDump (halvorn(), zeros)), "zeros", 1},
        {"category.syx", concat (makeDump (halvorn(), unknownCategory)), "Odd", -1},
        {"delva.syx", concat (makeDump (delva(), "Other Model")), "delva", -1},
        // Not checked for validity: only the head of the file counts.
        {"first part only.syx", dump.front(), "Velvet Keys", 3},
        {"short.syx", Bytes (dump.front().begin(), dump.front().begin() + 20), "short", 3},
        {"empty.syx", {}, "empty", -1},
    };

    for (const auto& c : cases)
    {
        const auto file = writePreset (folder, c.fileName, c.bytes);
        const auto preset = MidiSysex::makeLibraryPreset (halvorn(), file);
        // A record built from one file always carries id 0.
        EXPECT_EQ (preset.id, 0);
        EXPECT_EQ (preset.file, file);
        EXPECT_EQ (preset.name, c.name) << c.fileName;
        EXPECT_EQ (preset.category, c.category) << c.fileName;
    }
}

TEST (LibraryRecord, MissingFileKeepsFileName)
{
    TempFolder folder;
    // A file that does not exist keeps its whole base name, slot prefix included, and category -1.
    const auto preset = MidiSysex::makeLibraryPreset (halvorn(), folder / "009_Gone.syx");
    EXPECT_EQ (preset.name, "009_Gone");
    EXPECT_EQ (preset.category, -1);
}

TEST (LibraryScan, ListsPrefixedBySlotThenOthersByName)
{
    TempFolder folder;

    for (const auto* name : {"001_A", "B", "c", "010_D"})
    {
        // The preset name is the text after the first underscore, or the whole name when there is
        // none. So 001_A holds A and B holds B.
        const auto presetName = juce::String (name).fromFirstOccurrenceOf ("_", false, false);
        writePreset (
            folder, juce::String (name) + ".syx",
            concat (makeDump (halvorn(),
                              (presetName.isEmpty() ? juce::String (name) : presetName).toStdString())));
    }

    // A file without the preset extension, which must be left out.
    ASSERT_TRUE ((folder / "notes.txt").replaceWithText ("not a preset"));

    const auto presets = MidiSysex::scanLibrary (halvorn(), folder.get());
    // Prefixed files come first in slot order, 001 before 010, then the rest by name.
    EXPECT_EQ (namesOf (presets).joinIntoString (","), "A,D,B,c");
    EXPECT_EQ (presets[0].file, folder / "001_A.syx");
    EXPECT_EQ (presets[0].id, 0);
    // Category 1 is what makeDump gives when none is passed.
    EXPECT_EQ (presets[0].category, 1);
}

TEST (LibraryScan, ListsOnlyFilesThatAreExactlyOneDumpOfTheModel)
{
    TempFolder folder;
    const auto good = makeDump (halvorn(), "Good", 2, 3);

    // One stray byte before the dump and one after it, and the scan still lists the file.
    auto stray = Bytes{0x42};
    append (stray, concat (good));
    stray.push_back (0x00);

    auto twoPresets = concat (makeMinimalDump (halvorn(), "One"));
    append (twoPresets, concat (makeMinimalDump (halvorn(), "Two")));

    auto withSlotInfo = makeSlotInfo (halvorn(), 5);
    append (withSlotInfo, concat (good));

    auto trailingUnterminated = concat (good);
    // A sysex start with no end, placed after a whole dump.
    append (trailingUnterminated, {0xf0, 0x3e, 0x2f});

    // Only the first two of the three parts.
    auto partMissing = concat (Dump (good.begin(), good.begin() + 2));

    const struct
    {
        const char* fileName;
        Bytes bytes;
        bool listed;
    } cases[] = {
        {"good.syx", concat (good), true},
        {"stray bytes.syx", stray, true},
        {"unterminated tail.syx", trailingUnterminated, true},
        {"UPPER.SYX", concat (good), true},
        {"two presets.syx", twoPresets, false},
        {"slot info.syx", withSlotInfo, false},
        {"delva.syx", concat (makeDump (delva(), "Delva")), false},
        {"part missing.syx", partMissing, false},
        {"empty.syx", {}, false},
        {"garbage.syx", {0x01, 0x02, 0x03}, false},
        {"good.txt", concat (good), false},
        {"good.syx.bak", concat (good), false},
    };

    for (const auto& c : cases)
        writePreset (folder, c.fileName, c.bytes);

    // Sub-folders are not searched, and a folder is not a file even with the extension.
    ASSERT_TRUE ((folder / "sub").createDirectory().wasOk());
    // Written into the sub-folder, where the scan must not look.
    writePreset (folder, "sub/nested.syx", concat (good));
    ASSERT_TRUE ((folder / "dir.syx").createDirectory().wasOk());

    juce::StringArray listed;

    for (const auto& preset : MidiSysex::scanLibrary (halvorn(), folder.get()))
        listed.add (preset.file.getFileName());

    for (const auto& c : cases)
        EXPECT_EQ (listed.contains (c.fileName), c.listed) << c.fileName;

    // Exactly the four expected files are listed, so neither the nested file nor the dir.syx
    // folder got in.
    EXPECT_EQ (listed.size(), 4);
}

TEST (LibraryScan, StrayByteBeforeDumpListsItUnderItsFileName)
{
    TempFolder folder;
    // The scan still lists the file, but name and category are read from the file's head, as
    // makeLibraryPreset does. So the file name and -1 are shown.
    auto bytes = Bytes{0x7f};
    append (bytes, concat (makeDump (halvorn(), "Hidden Name", 4)));
    writePreset (folder, "Shown Name.syx", bytes);

    const auto presets = MidiSysex::scanLibrary (halvorn(), folder.get());
    ASSERT_EQ (presets.size(), 1);
    EXPECT_EQ (presets[0].name, "Shown Name");
    EXPECT_EQ (presets[0].category, -1);
}

TEST (LibraryScan, EachModelSeesOnlyItsOwnPresets)
{
    TempFolder folder;
    writePreset (folder, "h.syx", concat (makeDump (halvorn(), "Halvorn Lead")));
    writePreset (folder, "d.syx", concat (makeDump (delva(), "Delva Pad")));

    // Each model's scan lists only the files that hold its own dump.
    EXPECT_EQ (namesOf (MidiSysex::scanLibrary (halvorn(), folder.get())),
               juce::StringArray ("Halvorn Lead"));
    EXPECT_EQ (namesOf (MidiSysex::scanLibrary (delva(), folder.get())), juce::StringArray ("Delva Pad"));
}

TEST (LibraryScan, FollowsLinksAndSkipsWhatCannotBeRead)
{
    TempFolder folder;
    TempFolder elsewhere;
    // The link's target lies outside the scanned folder. A link to a missing file and a link to a
    // folder are made as well, and both must be skipped.
    const auto target = writePreset (elsewhere, "real.syx", concat (makeDump (halvorn(), "Linked")));
    ASSERT_EQ (
        ::symlink (target.getFullPathName().toRawUTF8(), (folder / "link.syx").getFullPathName().toRawUTF8()),
        0);
    ASSERT_EQ (::symlink ((elsewhere / "missing.syx").getFullPathName().toRawUTF8(),
                          (folder / "dangling.syx").getFullPathName().toRawUTF8()),
               0);
    ASSERT_EQ (::symlink (elsewhere.get().getFullPathName().toRawUTF8(),
                          (folder / "folder link.syx").getFullPathName().toRawUTF8()),
               0);
    writePreset (folder, "Readable.syx", concat (makeDump (halvorn(), "Readable")));

    const auto unreadable =
        writePreset (folder, "unreadable.syx", concat (makeDump (halvorn(), "Unreadable")));
    ASSERT_EQ (::chmod (unreadable.getFullPathName().toRawUTF8(), 0), 0);
    // Mode 0 removes read permission, but a process with effective uid 0 can still read the file,
    // hence the two expected lists.
    const auto canReadAnyway = ::geteuid() == 0;

    // A pipe would block a plain read until a writer comes; the scan must not wait for one.
    ASSERT_EQ (::mkfifo ((folder / "pipe.syx").getFullPathName().toRawUTF8(), 0644), 0);

    // Runs on its own thread, so a scan stuck on the pipe shows as a timeout instead of hanging
    // the test.
    auto scan =
        std::async (std::launch::async, [&] { return MidiSysex::scanLibrary (halvorn(), folder.get()); });

    if (scan.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
    {
        // Let the blocked read finish so the test can end.
        ::close (::open ((folder / "pipe.syx").getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK));
        scan.wait();
        FAIL() << "scan blocked on a pipe";
    }

    const auto names = namesOf (scan.get());

    // The dangling link, the folder link and the pipe never appear; only readable dumps do, the
    // link's target included.
    const auto expected = canReadAnyway ? "Linked,Readable,Unreadable" : "Linked,Readable";
    EXPECT_EQ (names.joinIntoString (","), expected) << (canReadAnyway ? "running as root" : "");
}

TEST (LibraryScan, NoFolderNoPresets)
{
    TempFolder folder;
    const auto file = writePreset (folder, "001_A.syx", concat (makeDump (halvorn(), "A")));

    // A missing folder, a file given in place of a folder and a default File all give an empty
    // list.
    EXPECT_TRUE (MidiSysex::scanLibrary (halvorn(), folder / "missing").isEmpty());
    EXPECT_TRUE (MidiSysex::scanLibrary (halvorn(), file).isEmpty());
    EXPECT_TRUE (MidiSysex::scanLibrary (halvorn(), juce::File()).isEmpty());
}

TEST (LibraryScan, AgreesWithLibraryOrderAndWithPerFileRecords)
{
    TempFolder folder;
    const char* names[] = {"pad", "Pad", "Bass", "bass", "arp", "Zither", "lead", "LEAD"};
    int slot = 1;

    for (const auto* name : names)
    {
        // Every third slot gets no prefix, and the others get (slot * 7) % 5 + 1. So slot 1 gets
        // 003_, slot 2 gets 005_ and slot 7 gets 005_ again, leaving equal prefixes and mixed-case
        // names for the sort to settle.
        const auto prefix =
            (slot % 3 == 0) ? juce::String() : juce::String::formatted ("%03d_", (slot * 7) % 5 + 1);
        writePreset (folder, prefix + name + juce::String (slot) + ".syx",
                     concat (makeDump (halvorn(), name, slot % 19)));
        ++slot;
    }

    const auto presets = MidiSysex::scanLibrary (halvorn(), folder.get());
    ASSERT_EQ (presets.size(), 8);
    // The scan's order must be the one librarySort gives with 360 slots.
    EXPECT_TRUE (std::is_sorted (presets.begin(), presets.end(),
                                 [] (const auto& a, const auto& b)
                                 { return TessaryData::librarySort (a, b, 360); }));

    for (const auto& preset : presets)
    {
        // Each listed record must match the one built from its file alone.
        const auto record = MidiSysex::makeLibraryPreset (halvorn(), preset.file);
        EXPECT_EQ (preset.name, record.name);
        EXPECT_EQ (preset.category, record.category);
    }
}

TEST (ExtractPresets, SplitsBanksAndKeepsSlotInfo)
{
    // x has two parts and y has three, so mixing their parts breaks the part count.
    const auto x = makeDump (halvorn(), "X", 1, 2);
    const auto y = makeDump (halvorn(), "Y", 2, 3);
    const auto z = makeMinimalDump (halvorn(), "Z");

    DumpLayout unnamed;
    unnamed.rawNameField = Bytes (24, 0x00);
    // Unlike makeLibraryPreset, which reads a name of spaces as empty, extraction gives such a
    // preset the fallback name.
    DumpLayout blank;
    blank.rawNameField = Bytes (24, ' ');

    // Each case lists the expected names and slots in order, with -1 meaning no slot.
    const struct
    {
        const char* what;
        Bytes block;
        std::vector<std::pair<juce::String, int>> presets;
    } cases[] = {
        {"two one-part presets",
         joined ({concat (makeMinimalDump (halvorn(), "One")), concat (z)}),
         {{"One", -1}, {"Z", -1}}},
        {"slot info applies to the next preset only",
         joined ({makeSlotInfo (halvorn(), 5), concat (x), concat (y)}),
         {{"X", 5}, {"Y", -1}}},
        {"later slot info replaces earlier",
         joined ({makeSlotInfo (halvorn(), 5), makeSlotInfo (halvorn(), 300), concat (x)}),
         {{"X", 300}}},
        {"slot 0 and slot 361 ignored",
         joined ({makeSlotInfo (halvorn(), 0), concat (x), makeSlotInfo (halvorn(), 361), concat (y)}),
         {{"X", -1}, {"Y", -1}}},
        {"slot info of the other model's manufacturer is ignored",
         joined ({[]
                  {
                      // Byte 1 is changed so the slot info no longer carries this model's
                      // manufacturer byte, and it must be ignored.
                      auto m = makeSlotInfo (halvorn(), 9);
                      m[1] = 0x3f;
                      return m;
                  }(),
                  concat (x)}),
         {{"X", -1}}},
        {"second part missing, then a complete preset", joined ({x[0], concat (y)}), {{"Y", -1}}},
        {"missing part spends the slot info",
         joined ({makeSlotInfo (halvorn(), 7), x[0], concat (y)}),
         {{"Y", -1}}},
        {"restart inside a preset", joined ({y[0], y[1], concat (x)}), {{"X", -1}}},
        {"part count changes mid preset", joined ({y[0], x[1], concat (z)}), {{"Z", -1}}},
        {"unnamed presets numbered by position among accepted",
         joined ({concat (x), concat (y), concat (makeDump (halvorn(), unnamed))}),
         {{"X", -1}, {"Y", -1}, {"Preset 3", -1}}},
        {"name of spaces only gets the fallback too",
         joined ({concat (makeDump (halvorn(), blank))}),
         {{"Preset 1", -1}}},
        {"other model's presets and stray bytes skipped",
         joined ({{0x01, 0x02}, concat (makeDump (delva(), "D")), concat (x), {0xf7, 0x00}}),
         {{"X", -1}}},
        {"unterminated preset at the end dropped",
         joined ({concat (x), Bytes (y[0].begin(), y[0].end() - 1)}),
         {{"X", -1}}},
        {"nothing", {}, {}},
    };

    for (const auto& c : cases)
    {
        // Slot info sets the slot of the next preset only and must lie from 1 to 360. An
        // incomplete preset spends it as well. Any broken preset is dropped whole. Unnamed or
        // blank presets are called Preset N, by their 1-based place among the accepted ones.
        const auto batch = MidiSysex::extractPresets (halvorn(), toBlock (c.block));
        ASSERT_EQ (batch.presets.size(), c.presets.size()) << c.what;

        for (size_t i = 0; i < c.presets.size(); ++i)
        {
            EXPECT_EQ (batch.presets[i].name, c.presets[i].first) << c.what;
            EXPECT_EQ (batch.presets[i].slot, c.presets[i].second) << c.what;
            // Every accepted preset must still pass the same validity check that a dump does.
            EXPECT_TRUE (MidiSysex::isValidPresetDump (halvorn(), batch.presets[i].messages)) << c.what;
        }
    }
}

TEST (ExtractPresets, KeepsThePartsUnchanged)
{
    const auto x = makeDump (delva(), "Strings", 6, 4);
    // Stray bytes on either side are skipped, and the four parts come out byte for byte.
    const auto batch = MidiSysex::extractPresets (delva(), toBlock (joined ({{0x55}, concat (x), {0x66}})));
    ASSERT_EQ (batch.presets.size(), 1u);
    EXPECT_EQ (batch.presets[0].messages, x);
}

TEST (ExtractPresets, FileWithTwoPresetsIsNotListedButSplits)
{
    TempFolder folder;
    writePreset (folder, "pair.syx",
                 joined ({concat (makeMinimalDump (halvorn(), "First")),
                          concat (makeMinimalDump (halvorn(), "Second"))}));

    // Two dumps in one file keep it out of the list, yet extractPresets still finds both.
    EXPECT_TRUE (MidiSysex::scanLibrary (halvorn(), folder.get()).isEmpty());

    juce::MemoryBlock block;
    ASSERT_TRUE ((folder / "pair.syx").loadFileAsData (block));
    EXPECT_EQ (namesOf (MidiSysex::extractPresets (halvorn(), block)), juce::StringArray ("First", "Second"));
}

TEST (RewritePreset, WritesRenamedCopyWithFreshChecksum)
{
    TempFolder folder;
    const auto dump = makeDump (halvorn(), "Old Name", 9, 3);
    // Stray bytes before and after the dump, which the rewrite must leave out.
    auto withStrays = Bytes{0x01};
    append (withStrays, concat (dump));
    append (withStrays, {0x02, 0x03});
    const auto source = writePreset (folder, "Old Name.syx", withStrays);
    const auto destination = folder / "New Name.syx";

    ASSERT_TRUE (MidiSysex::rewritePresetFile (halvorn(), source, destination, "New Name"));

    const auto written = MidiSysex::parseMessages (toBlock (readBytes (destination)));
    ASSERT_EQ (written.size(), 3u);
    EXPECT_EQ (readBytes (destination), concat (written)) << "only the messages are carried over";
    EXPECT_EQ (MidiSysex::readPresetName (halvorn(), written[0].data(), int (written[0].size())),
               juce::String ("New Name"));
    // The first part's checksum is computed again over the new name, so it differs from the old
    // one.
    EXPECT_EQ (written[0][written[0].size() - 2], checksumOf (written[0]));
    EXPECT_NE (written[0][written[0].size() - 2], dump[0][dump[0].size() - 2]);
    // Everything from byte 34 up to the checksum is carried over unchanged.
    EXPECT_EQ (Bytes (written[0].begin() + 34, written[0].end() - 2),
               Bytes (dump[0].begin() + 34, dump[0].end() - 2));
    EXPECT_EQ (written[1], dump[1]);
    EXPECT_EQ (written[2], dump[2]);
    EXPECT_EQ (readBytes (source), withStrays) << "source untouched";

    const auto listed = MidiSysex::scanLibrary (halvorn(), folder.get());
    // Both files now appear, sorted by name, and the copy keeps category 9.
    EXPECT_EQ (namesOf (listed), juce::StringArray ("New Name", "Old Name"));
    EXPECT_EQ (listed[0].category, 9);
}

TEST (RewritePreset, ARenamedCopyKeepsAChecksumThatDidNotMatchFromMatching)
{
    TempFolder folder;
    // The damaged marks checked below need own checksums off for this model.
    MidiSysex::setOwnChecksums (halvorn(), false);
    // A first part whose checksum is off by 5, as a damaged file (or another rule) has it.
    auto dump = makeDump (halvorn(), "Old Name", 9, 2);
    auto& check = dump[0][dump[0].size() - 2];
    // Adding 5 and masking to 7 bits keeps the byte a valid sysex data byte while breaking the
    // match.
    check = static_cast<unsigned char> ((check + 5) & 0x7f);
    const auto source = writePreset (folder, "Old Name.syx", concat (dump));
    const auto destination = folder / "New Name.syx";

    ASSERT_TRUE (MidiSysex::rewritePresetFile (halvorn(), source, destination, "New Name"));

    const auto written = MidiSysex::parseMessages (toBlock (readBytes (destination)));
    ASSERT_EQ (written.size(), 2u);
    // The rewrite keeps the stored checksum the same distance, 5, from the computed one rather
    // than making them match.
    EXPECT_EQ (written[0][written[0].size() - 2], (checksumOf (written[0]) + 5) & 0x7f)
        << "the rename changes the name, not whether the checksum matches";
    // Both the source and the copy are marked damaged.
    for (const auto& preset : MidiSysex::scanLibrary (halvorn(), folder.get()))
        EXPECT_TRUE (preset.damaged) << preset.file.getFileName();
}

TEST (RewritePreset, RenamesInPlace)
{
    TempFolder folder;
    const auto file = writePreset (folder, "042_Pad.syx", concat (makeDump (delva(), "Pad", 2, 2)));

    // Source and destination are the same file.
    ASSERT_TRUE (MidiSysex::rewritePresetFile (delva(), file, file, "Pad Two"));
    EXPECT_EQ (MidiSysex::makeLibraryPreset (delva(), file).name, "Pad Two");
    // Only the renamed file is left in the folder, so no other entry was created beside it.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (RewritePreset, RefusesWhatIsNotOneValidDumpAndLeavesDestination)
{
    TempFolder folder;
    const Bytes previous{'k', 'e', 'e', 'p'};

    auto twoPresets = concat (makeMinimalDump (halvorn(), "One"));
    append (twoPresets, concat (makeMinimalDump (halvorn(), "Two")));

    const struct
    {
        const char* what;
        std::optional<Bytes> source;
        const DeviceInfo& model;
    } cases[] = {
        {"missing source", std::nullopt, halvorn()},
        {"other model", concat (makeDump (delva(), "D")), halvorn()},
        {"two presets", twoPresets, halvorn()},
        {"part missing", concat (Dump (1, makeDump (halvorn(), "H", 1, 2)[0])), halvorn()},
        {"empty", Bytes{}, halvorn()},
    };

    // The part-missing source is a dump holding only the first of its two parts.
    for (const auto& c : cases)
    {
        const auto source = folder / "source.syx";
        // Deleted each round so the missing-source case finds no file left from another case.
        source.deleteFile();

        if (c.source)
            writePreset (folder, "source.syx", *c.source);

        // The destination is written with known bytes each round, so a refused rewrite can be
        // shown to leave it alone.
        const auto destination = writePreset (folder, "destination.syx", previous);
        EXPECT_FALSE (MidiSysex::rewritePresetFile (c.model, source, destination, "Name")) << c.what;
        EXPECT_EQ (readBytes (destination), previous) << c.what;
    }
}

TEST (RewritePreset, FailsWhenDestinationFolderIsMissing)
{
    TempFolder folder;
    const auto source = writePreset (folder, "A.syx", concat (makeDump (halvorn(), "A")));
    const auto destination = (folder / "missing").getChildFile ("B.syx");

    // A missing destination folder makes the rewrite fail without creating the folder or the file.
    EXPECT_FALSE (MidiSysex::rewritePresetFile (halvorn(), source, destination, "B"));
    EXPECT_FALSE (destination.exists());
    EXPECT_FALSE ((folder / "missing").exists());
}

TEST (LibraryScan, MarksAFileWhosePartsChecksumsDoNotMatchAsDamaged)
{
    // Where one byte changes: {part, byte from the part's end (2 is the checksum)}; none for the
    // good file.
    const struct
    {
        const char* file;
        int part;
        int fromEnd;
        bool damaged;
    } cases[] = {
        {"Good.syx", -1, 0, false},
        {"DataByteOfFirstPart.syx", 0, 20, true},
        {"DataByteOfLastPart.syx", 2, 3, true},
        {"ChecksumByte.syx", 1, 2, true},
    };

    TempFolder folder;
    for (const auto& c : cases)
    {
        auto dump = makeDump (halvorn(),
                              juce::String (c.file).upToFirstOccurrenceOf (".", false, false).toStdString());
        // The good file has part -1 and is written unchanged.
        if (c.part >= 0)
        {
            auto& part = dump[static_cast<size_t> (c.part)];
            // The last byte ends the message, so fromEnd 2 is the checksum and fromEnd 3 the data
            // byte just before it. Flipping a data byte leaves the stored checksum stale.
            auto& byte = part[part.size() - static_cast<size_t> (c.fromEnd)];
            byte = static_cast<unsigned char> (byte ^ 0x01);
        }
        writePreset (folder, c.file, concat (dump));
    }

    // Sets the model's flag and checks that every file is listed. A file must be marked damaged
    // only when it was altered and the flag is off.
    const auto expectMarks = [&] (bool ownChecksums)
    {
        MidiSysex::setOwnChecksums (halvorn(), ownChecksums);
        const auto presets = MidiSysex::scanLibrary (halvorn(), folder.get());
        ASSERT_EQ (presets.size(), static_cast<int> (std::size (cases))) << "a damaged file is still listed";
        for (const auto& c : cases)
        {
            for (const auto& preset : presets)
            {
                if (preset.file.getFileName() == c.file)
                {
                    EXPECT_EQ (preset.damaged, c.damaged && !ownChecksums)
                        << c.file << (ownChecksums ? " (instrument with checksums of its own)" : "");
                }
            }
        }
    };

    expectMarks (false);
    // The files of a model whose instrument computes its own checksums are not flagged for them.
    expectMarks (true);
    // Reset so the flag does not carry into what follows.
    MidiSysex::setOwnChecksums (halvorn(), false);

    // The rule is per model: the Delva's flag leaves the Halvorn's files marked.
    MidiSysex::setOwnChecksums (delva(), true);
    // Three of the four Halvorn files are still marked damaged.
    const auto presets = MidiSysex::scanLibrary (halvorn(), folder.get());
    EXPECT_EQ (
        std::count_if (presets.begin(), presets.end(), [] (const LibraryPreset& p) { return p.damaged; }), 3);
    // Reset the Delva flag as well.
    MidiSysex::setOwnChecksums (delva(), false);
}
