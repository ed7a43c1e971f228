/*
 * Checks PresetImport::importPresets against real temporary folders: it reads chosen files, splits
 * them into single presets and writes each new one into a library folder. Each test builds its
 * inputs with the DumpFixtures builders and runs the import. It then compares the returned
 * ImportCounts through describe, and the whole folder through contentsOf, so a stray or partial
 * file fails a test just as a wrong count does. The last test checks the status line and folder
 * label built from the counts.
 */
#include "DumpFixtures.h"
#include "FileSizeLimit.h"
#include "TempFolder.h"

#include "core/library/PresetImport.h"
#include "core/models/DelvaModel.h"
#include "core/models/HalvornModel.h"
#include "core/platform/FolderFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <unistd.h>

using namespace DumpFixtures;
using PresetImport::ImportCounts;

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

using Files = std::map<juce::String, Bytes>;

// Every entry of a folder with its content; a temporary file left behind shows up here too.
Files contentsOf (const juce::File& folder)
{
    Files files;

    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        files[entry.getFileName()] = readBytes (entry);

    return files;
}

void writeAll (const juce::File& folder, const Files& files)
{
    for (const auto& [name, bytes] : files)
        ASSERT_TRUE (writeBytes (FolderFiles::childFile (folder, name), bytes)) << name;
}

// Takes a by value so the caller's map is not changed; std::map::insert skips any name already in
// a, so an entry of b never replaces one of a.
Files merged (Files a, const Files& b)
{
    a.insert (b.begin(), b.end());
    return a;
}

// Puts six counts in one string so a failure shows them all; otherModel and otherModelName are
// left out, so every case compared through describe ignores them. The tables fill the aggregate in
// the order imported, renamed, duplicates, incompatible, failed, otherModel, otherModelName,
// tooLong: {2, 0, 0, 0, 0, 2, "Delva"} in the status cases reads as two imported, two for the
// other model.
std::string describe (const ImportCounts& c)
{
    return "imported " + std::to_string (c.imported) + ", renamed " + std::to_string (c.renamed) +
           ", duplicates " + std::to_string (c.duplicates) + ", incompatible " +
           std::to_string (c.incompatible) + ", failed " + std::to_string (c.failed) + ", too long " +
           std::to_string (c.tooLong);
}

// One whole dump of the given model, its messages joined into one byte run; equal names give equal
// bytes, which the bank cases rely on when they build the expected files again.
Bytes named (const std::string& name, const DeviceInfo& model = halvorn())
{
    return concat (makeDump (model, name));
}

// A preset whose 24-byte name field holds only zero bytes; the seed varies its content so two such
// presets can differ.
Bytes unnamed (uint32_t seed)
{
    DumpLayout layout;
    layout.rawNameField = Bytes (24, 0x00);
    layout.seed = seed;
    return concat (makeDump (halvorn(), layout));
}

// A two-part preset whose second part is `size` bytes long, two bytes short of its store message.
Bytes withSecondPartOf (const std::string& name, size_t size)
{
    DumpLayout layout;
    layout.name = name;
    layout.parts = 2;
    // With the part sized as the caller asks, 4094 gives a 4096-byte store message, the most MIDI
    // carries, and 4095 gives 4097, one byte over.
    layout.partDataSize = size - 10;
    return concat (makeDump (halvorn(), layout));
}

// Presets all named Init: equal seeds give equal bytes and so duplicates, while different seeds
// clash only by name.
Bytes initWithSeed (uint32_t seed)
{
    DumpLayout layout;
    layout.name = "Init";
    layout.seed = seed;
    return concat (makeDump (halvorn(), layout));
}
} // namespace

TEST (PresetImport, OneChosenFile)
{
    // Other and Alpha serve as content that differs from Pad when placed under a clashing name.
    const auto pad = named ("Pad");
    const auto other = named ("Other");
    const auto alpha = named ("Alpha");
    const auto beta = named ("Beta");
    const auto gamma = named ("Gamma");
    const auto strings = named ("Strings", delva());
    const auto atTheLimit = withSecondPartOf ("Limit", 4094);
    const auto tooLong = withSecondPartOf ("Too Long", 4095);

    // Rules the cases pin down: a same-named file with other bytes sends the preset to the next
    // free number, Pad(2) then Pad(3); bytes already anywhere in the folder are a duplicate, even
    // under a numbered name; a slot info message gives only the next preset a three-digit prefix,
    // so the bank gives 003_Alpha, 017_Beta and plain Gamma; a bank preset with no usable name
    // becomes Preset N by its position, so .. second in the bank is Preset 2.
    const struct
    {
        const char* what;
        Files existing;
        const char* chosenName;
        Bytes chosen;
        ImportCounts counts;
        Files written;
    } cases[] = {
        {"single preset under its own name", {}, "Pad.syx", pad, {1, 0, 0, 0, 0, 0, {}}, {{"Pad.syx", pad}}},
        {"a name starting with a tilde stays in the folder",
         {},
         "~Pad.syx",
         pad,
         {1, 0, 0, 0, 0, 0, {}},
         {{"~Pad.syx", pad}}},
        {"a tilde name that clashes gets a number",
         {{"~Pad.syx", other}},
         "~Pad.syx",
         pad,
         {1, 1, 0, 0, 0, 0, {}},
         {{"~Pad(2).syx", pad}}},
        {"same content already there", {{"Pad.syx", pad}}, "Pad.syx", pad, {0, 0, 1, 0, 0, 0, {}}, {}},
        {"clash gets a number",
         {{"Pad.syx", other}},
         "Pad.syx",
         pad,
         {1, 1, 0, 0, 0, 0, {}},
         {{"Pad(2).syx", pad}}},
        {"imported before under a number",
         {{"Pad.syx", other}, {"Pad(2).syx", pad}},
         "Pad.syx",
         pad,
         {0, 0, 1, 0, 0, 0, {}},
         {}},
        {"numbers taken by others",
         {{"Pad.syx", other}, {"Pad(2).syx", alpha}},
         "Pad.syx",
         pad,
         {1, 1, 0, 0, 0, 0, {}},
         {{"Pad(3).syx", pad}}},
        {"stray bytes around the preset dropped",
         {},
         "Stray.syx",
         joined ({{0x00, 0x41}, pad, {0xf7, 0x42}}),
         {1, 0, 0, 0, 0, 0, {}},
         {{"Stray.syx", pad}}},
        {"preset of the other model",
         {},
         "Strings.syx",
         strings,
         {1, 0, 0, 0, 0, 0, {}},
         {{"Strings.syx", strings}}},
        {"listed extension added", {}, "Pad.txt", pad, {1, 0, 0, 0, 0, 0, {}}, {{"Pad.syx", pad}}},
        {"extension in capitals kept", {}, "Pad.SYX", pad, {1, 0, 0, 0, 0, 0, {}}, {{"Pad.SYX", pad}}},
        {"slot prefix of a single file kept",
         {},
         "009_Pad.syx",
         pad,
         {1, 0, 0, 0, 0, 0, {}},
         {{"009_Pad.syx", pad}}},
        {"bank split with slot prefixes",
         {},
         "Bank.syx",
         joined ({makeSlotInfo (halvorn(), 3), alpha, makeSlotInfo (halvorn(), 17), beta, gamma}),
         {3, 0, 0, 0, 0, 0, {}},
         {{"003_Alpha.syx", alpha}, {"017_Beta.syx", beta}, {"Gamma.syx", gamma}}},
        {"bank preset already there",
         {{"003_Alpha.syx", alpha}},
         "Bank.syx",
         joined ({makeSlotInfo (halvorn(), 3), alpha, beta}),
         {1, 0, 1, 0, 0, 0, {}},
         {{"Beta.syx", beta}}},
        {"unnamed bank preset gets its position",
         {},
         "Bank.syx",
         joined ({alpha, unnamed (7), gamma}),
         {3, 0, 0, 0, 0, 0, {}},
         {{"Alpha.syx", alpha}, {"Preset 2.syx", unnamed (7)}, {"Gamma.syx", gamma}}},
        {"bank names made legal, nothing escapes",
         {},
         "Bank.syx",
         joined ({named ("Lead/Bass?"), named (".."), named ("/"), named ("../../x")}),
         {4, 0, 0, 0, 0, 0, {}},
         {{"LeadBass.syx", named ("Lead/Bass?")},
          {"Preset 2.syx", named ("..")},
          {"Preset 3.syx", named ("/")},
          {"....x.syx", named ("../../x")}}},
        {"bank presets of one name",
         {},
         "Bank.syx",
         joined ({initWithSeed (1), initWithSeed (2), initWithSeed (1)}),
         {2, 1, 1, 0, 0, 0, {}},
         {{"Init.syx", initWithSeed (1)}, {"Init(2).syx", initWithSeed (2)}}},
        {"bank of the other model",
         {},
         "Bank.syx",
         joined ({makeSlotInfo (delva(), 12), strings, named ("Choir", delva())}),
         {2, 0, 0, 0, 0, 0, {}},
         {{"012_Strings.syx", strings}, {"Choir.syx", named ("Choir", delva())}}},
        {"no preset of either model",
         {},
         "Notes.syx",
         {0xf0, 0x01, 0x02, 0xf7, 0x41},
         {0, 0, 0, 1, 0, 0, {}},
         {}},
        {"empty file", {}, "Empty.syx", {}, {0, 0, 0, 1, 0, 0, {}}, {}},
        // MIDI carries one message of at most 4,096 bytes; a store message is a part plus two.
        {"a part as long as MIDI carries",
         {},
         "Limit.syx",
         atTheLimit,
         {1, 0, 0, 0, 0, 0, {}},
         {{"Limit.syx", atTheLimit}}},
        {"a part longer than MIDI carries", {}, "Long.syx", tooLong, {0, 0, 0, 0, 0, 0, {}, 1}, {}},
        {"bank with a preset too long",
         {},
         "Bank.syx",
         joined ({alpha, tooLong, gamma}),
         {2, 0, 0, 0, 0, 0, {}, 1},
         {{"Alpha.syx", alpha}, {"Gamma.syx", gamma}}},
    };

    // Each case gets fresh folders, and the chosen file lives outside the library so the library
    // check sees only what the import wrote.
    for (const auto& c : cases)
    {
        TempFolder library;
        TempFolder elsewhere;
        writeAll (library.get(), c.existing);
        const auto chosen = FolderFiles::childFile (elsewhere.get(), c.chosenName);
        ASSERT_TRUE (writeBytes (chosen, c.chosen));

        const auto counts = PresetImport::importPresets ({chosen}, library.get());

        ASSERT_TRUE (counts.has_value()) << c.what;
        EXPECT_EQ (describe (*counts), describe (c.counts)) << c.what;
        // The library must hold exactly its earlier files plus the expected new ones, with nothing
        // renamed, partial or temporary.
        EXPECT_EQ (contentsOf (library.get()), merged (c.existing, c.written)) << c.what;
        EXPECT_EQ (readBytes (chosen), c.chosen) << c.what << ": the chosen file is left alone";
    }
}

TEST (PresetImport, SeveralChosenFilesAddUp)
{
    TempFolder library;
    TempFolder elsewhere;
    const auto pad = named ("Pad");
    ASSERT_TRUE (writeBytes (elsewhere / "Pad.syx", pad));
    ASSERT_TRUE (writeBytes (elsewhere / "Notes.syx", {0x41, 0x42}));
    ASSERT_TRUE (writeBytes (elsewhere / "Bank.syx", joined ({named ("Alpha"), named ("Beta")})));

    // Counts add up across files: Pad and the two-preset bank give three imports, the second Pad
    // is a duplicate, Notes holds no preset and is incompatible, and the missing file and the
    // folder itself each count as failed, giving {3, 0, 1, 1, 2}.
    const auto counts = PresetImport::importPresets ({elsewhere / "Pad.syx", elsewhere / "Notes.syx",
                                                      elsewhere / "Missing.syx", elsewhere / "Bank.syx",
                                                      elsewhere / "Pad.syx", elsewhere.get()},
                                                     library.get());

    ASSERT_TRUE (counts.has_value());
    EXPECT_EQ (describe (*counts), describe ({3, 0, 1, 1, 2, 0, {}}));
    EXPECT_EQ (contentsOf (library.get()),
               (Files{{"Pad.syx", pad}, {"Alpha.syx", named ("Alpha")}, {"Beta.syx", named ("Beta")}}));
}

TEST (PresetImport, PresetsOfTheOtherModelAreCountedApart)
{
    TempFolder library;
    TempFolder elsewhere;
    ASSERT_TRUE (writeBytes (elsewhere / "Lead.syx", named ("Lead", delva())));
    ASSERT_TRUE (writeBytes (elsewhere / "Pad.syx", named ("Pad")));

    // With the Halvorn model id given, the Delva preset is still written but is also counted in
    // otherModel, with its model's name in otherModelName.
    const auto counts = PresetImport::importPresets ({elsewhere / "Lead.syx", elsewhere / "Pad.syx"},
                                                     library.get(), halvorn().modelId);
    ASSERT_TRUE (counts.has_value());
    EXPECT_EQ (counts->imported, 2);
    EXPECT_EQ (counts->otherModel, 1);
    EXPECT_EQ (counts->otherModelName, "Delva");

    // Imported again: nothing new is written, so nothing is counted for either model.
    const auto again =
        PresetImport::importPresets ({elsewhere / "Lead.syx"}, library.get(), halvorn().modelId);
    ASSERT_TRUE (again.has_value());
    EXPECT_EQ (again->otherModel, 0);
}

TEST (PresetImport, AFileOfTheLibraryItselfIsADuplicate)
{
    TempFolder library;
    const auto pad = named ("Pad");
    ASSERT_TRUE (writeBytes (library / "Pad.syx", pad));

    // A file chosen from the library finds its own bytes there, so it counts as a duplicate and
    // nothing is written or removed.
    const auto counts = PresetImport::importPresets ({library / "Pad.syx"}, library.get());

    ASSERT_TRUE (counts.has_value());
    EXPECT_EQ (describe (*counts), describe ({0, 0, 1, 0, 0, 0, {}}));
    EXPECT_EQ (contentsOf (library.get()), (Files{{"Pad.syx", pad}}));
}

TEST (PresetImport, FileOverTheLimitIsIncompatible)
{
    TempFolder library;
    TempFolder elsewhere;
    const auto pad = named ("Pad");
    const auto limit = static_cast<off_t> (PresetImport::kMaxImportFileSize);

    // Sparse files: a preset followed by zeros, which take no room on disk.
    const struct
    {
        const char* name;
        off_t size;
        ImportCounts counts;
    } cases[] = {
        {"AtLimit.syx", limit, {1, 0, 0, 0, 0, 0, {}}},
        {"OverLimit.syx", limit + 1, {0, 0, 0, 1, 0, 0, {}}},
    };

    for (const auto& c : cases)
    {
        const auto chosen = elsewhere / c.name;
        ASSERT_TRUE (writeBytes (chosen, pad));
        // truncate grows the file to the case's size; the preset stays at the start and the rest
        // reads as zero bytes.
        ASSERT_EQ (::truncate (chosen.getFullPathName().toRawUTF8(), c.size), 0) << c.name;

        const auto counts = PresetImport::importPresets ({chosen}, library.get());
        ASSERT_TRUE (counts.has_value());
        EXPECT_EQ (describe (*counts), describe (c.counts)) << c.name;
        chosen.deleteFile();
    }

    // The file at the limit is kept as the preset alone, its trailing zeros dropped like any stray
    // bytes.
    EXPECT_EQ (contentsOf (library.get()), (Files{{"AtLimit.syx", pad}}));
}

TEST (PresetImport, FailedWritesLeaveTheFolderAsItWas)
{
    TempFolder library;
    TempFolder elsewhere;
    // The two ASSERTs make sure the small dump fits under the 64-byte limit and the big one does
    // not, before the import runs.
    const auto small = concat (makeMinimalDump (halvorn(), "Small"));
    const auto big = named ("Big");
    const auto existing = named ("Existing");
    constexpr rlim_t limit = 64;
    ASSERT_LE (small.size(), limit);
    ASSERT_GT (big.size(), limit);

    // Big.syx already holds other bytes, so the big preset goes to a numbered name, and that write
    // must fail under the limit.
    ASSERT_TRUE (writeBytes (library / "Big.syx", existing));
    ASSERT_TRUE (writeBytes (elsewhere / "Bank.syx", joined ({small, big})));

    // The import runs under a 64-byte file size limit and the lambda's result is handed back; the
    // expected counts are one imported and one failed.
    const auto asExpected = runWithFileSizeLimit (
        limit,
        [&]
        {
            const auto counts = PresetImport::importPresets ({elsewhere / "Bank.syx"}, library.get());
            return counts.has_value() && describe (*counts) == describe ({1, 0, 0, 0, 1, 0, {}});
        });

    EXPECT_EQ (asExpected, std::optional<bool> (true));
    EXPECT_EQ (contentsOf (library.get()), (Files{{"Big.syx", existing}, {"Small.syx", small}}))
        << "no partial file, no temporary file";
}

TEST (PresetImport, NeedsAnExistingFolder)
{
    TempFolder folder;
    ASSERT_TRUE (writeBytes (folder / "Pad.syx", named ("Pad")));

    // The target must be an existing folder: a missing path, a file and an empty juce::File all
    // give no counts at all, not zero counts, and the missing folder is not created.
    EXPECT_FALSE (PresetImport::importPresets ({folder / "Pad.syx"}, folder / "missing").has_value());
    EXPECT_FALSE (PresetImport::importPresets ({folder / "Pad.syx"}, folder / "Pad.syx").has_value());
    EXPECT_FALSE (PresetImport::importPresets ({folder / "Pad.syx"}, juce::File()).has_value());
    EXPECT_FALSE ((folder / "missing").exists());
}

TEST (PresetImport, StatusLine)
{
    const struct
    {
        ImportCounts counts;
        const char* text;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, {}}, "No new files imported into Pads"},
        {{0, 0, 1, 0, 0, 0, {}}, "No new files imported into Pads (1 duplicates removed)"},
        {{1, 0, 0, 0, 0, 0, {}}, "Imported 1 file into Pads"},
        {{2, 1, 0, 0, 0, 0, {}}, "Imported 2 files into Pads (1 renamed)"},
        {{3, 1, 2, 1, 1, 0, {}},
         "Imported 3 files into Pads (1 renamed, 2 duplicates removed, 1 incompatible, 1 failed)"},
        {{0, 0, 0, 2, 1, 0, {}}, "No new files imported into Pads (2 incompatible, 1 failed)"},
        // Presets of the model the library does not show now are said to be there.
        {{2, 0, 0, 0, 0, 2, "Delva"},
         "Imported 2 Delva presets into Pads - listed when a Delva is connected"},
        {{3, 1, 0, 0, 0, 1, "Delva"},
         "Imported 3 files into Pads (1 preset for the Delva, not listed, 1 renamed)"},
        {{0, 0, 0, 0, 0, 0, {}, 1},
         "No new files imported into Pads (1 not imported: a part longer than 4,096 bytes, more than MIDI "
         "can send in one message)"},
        {{1, 0, 0, 1, 0, 0, {}, 2},
         "Imported 1 file into Pads (1 incompatible, 2 not imported: a part longer than 4,096 bytes, more "
         "than MIDI can send in one message)"},
    };

    // Each zero count is left out, nothing imported reads as No new files, and tooLong is reported
    // with the MIDI limit; presets of the other model turn the line into a note on where they will
    // be listed.
    for (const auto& c : cases)
        EXPECT_EQ (PresetImport::importStatusText (c.counts, "Pads"), c.text);

    // The label is the folder's own name; the root shows as /.
    EXPECT_EQ (PresetImport::importFolderLabel (juce::File ("/home/user/Pads")), "Pads");
    EXPECT_EQ (PresetImport::importFolderLabel (juce::File ("/")), "/");
}
