/*
 * Tests for BankExport, which joins the sysex dumps of library preset files into one bank file.
 * composeBank drops invalid presets and stray bytes. When slots are preserved, it puts a slot-info
 * message before each preset whose file name has a numeric prefix. exportBank writes the result to
 * the destination, but only when at least two presets are valid, and it leaves any existing
 * destination file untouched when it cannot write. The fixture creates three Halvorn presets in a
 * temporary folder, and each test builds its expected bytes from the same DumpFixtures helpers.
 */
#include "DumpFixtures.h"
#include "FileSizeLimit.h"
#include "TempFolder.h"

#include "core/library/BankExport.h"
#include "core/models/DelvaModel.h"
#include "core/models/HalvornModel.h"
#include "core/protocol/MidiSysex.h"

#include <gtest/gtest.h>

using namespace DumpFixtures;
using BankExport::ExportResult;

namespace
{
// Every export here targets the Halvorn model, so presets dumped for any other model count as
// skipped.
const DeviceInfo& halvorn()
{
    return HalvornData::getDeviceInfo();
}

// The write is checked with EXPECT rather than ASSERT, so a failed write is reported but the
// preset is still returned.
LibraryPreset presetFile (const TempFolder& folder, const juce::String& fileName, const Bytes& bytes)
{
    const auto file = folder / fileName;
    EXPECT_TRUE (writeBytes (file, bytes));
    return MidiSysex::makeLibraryPreset (halvorn(), file);
}

// A library folder with 005_A, B and 012_C, each a valid Halvorn preset.
class BankExportTest : public ::testing::Test
{
protected:
    // Presets a and c carry the name prefixes 005 and 012 and b has none, which decides where
    // slot-info messages appear in the expected banks.
    void SetUp() override
    {
        a = presetFile (folder, "005_A.syx", concat (makeDump (halvorn(), "A", 2, 3)));
        b = presetFile (folder, "B.syx", concat (makeDump (halvorn(), "B", 4, 2)));
        c = presetFile (folder, "012_C.syx", concat (makeMinimalDump (halvorn(), "C")));
    }

    TempFolder folder;
    LibraryPreset a, b, c;
};
} // namespace

// With slots preserved, each prefixed preset is preceded by a slot-info message for its prefix
// number. For the order b, c, a that gives B, slot 12, C, slot 5, A. Without preservation, the
// file bytes are simply concatenated in the given order.
TEST_F (BankExportTest, SlotInfoOnlyWhenSlotsArePreserved)
{
    const auto slot5 = makeSlotInfo (halvorn(), 5);
    const auto slot12 = makeSlotInfo (halvorn(), 12);
    const auto bytesA = readBytes (a.file);
    const auto bytesB = readBytes (b.file);
    const auto bytesC = readBytes (c.file);

    const struct
    {
        const char* what;
        juce::Array<LibraryPreset> presets;
        bool preserveSlots;
        Bytes bank;
    } cases[] = {
        {"preserved", {a, b}, true, joined ({slot5, bytesA, bytesB})},
        {"not preserved", {a, b}, false, joined ({bytesA, bytesB})},
        {"order kept", {b, c, a}, true, joined ({bytesB, slot12, bytesC, slot5, bytesA})},
    };

    for (const auto& cs : cases)
    {
        const auto bank = BankExport::composeBank (halvorn(), cs.presets, cs.preserveSlots);
        EXPECT_EQ (fromBlock (bank.data), cs.bank) << cs.what;
        EXPECT_EQ (bank.written, cs.presets.size()) << cs.what;
        EXPECT_EQ (bank.skipped, 0) << cs.what;
    }
}

// Presets from another model, non-preset bytes and missing files each add one to skipped. A valid
// file that has stray bytes around its messages still counts as written, with only the dump
// messages copied.
TEST_F (BankExportTest, InvalidPresetsAreSkipped)
{
    const auto bytesA = readBytes (a.file);
    const auto bytesC = readBytes (c.file);
    const auto delva = presetFile (folder, "Delva.syx", concat (makeDump (DelvaData::getDeviceInfo(), "D")));
    // This file is framed as sysex but is not a Halvorn dump.
    const auto garbage = presetFile (folder, "Garbage.syx", {0xf0, 0x01, 0xf7});
    // Gone.syx is never written, so this preset refers to a file that does not exist.
    LibraryPreset gone;
    gone.file = folder / "Gone.syx";

    // Bytes around the messages of a valid file are left out of the bank.
    auto strayBytes = Bytes{0x00};
    append (strayBytes, concat (makeDump (halvorn(), "S")));
    strayBytes.push_back (0x7f);
    const auto stray = presetFile (folder, "S.syx", strayBytes);

    const struct
    {
        const char* what;
        juce::Array<LibraryPreset> presets;
        int written;
        int skipped;
        Bytes bank;
    } cases[] = {
        {"other model", {a, delva, c}, 2, 1, joined ({bytesA, bytesC})},
        {"not a preset, missing file", {garbage, a, gone, c}, 2, 2, joined ({bytesA, bytesC})},
        {"stray bytes", {stray, c}, 2, 0, joined ({concat (makeDump (halvorn(), "S")), bytesC})},
    };

    for (const auto& cs : cases)
    {
        const auto bank = BankExport::composeBank (halvorn(), cs.presets, false);
        EXPECT_EQ (fromBlock (bank.data), cs.bank) << cs.what;
        EXPECT_EQ (bank.written, cs.written) << cs.what;
        EXPECT_EQ (bank.skipped, cs.skipped) << cs.what;
    }
}

TEST_F (BankExportTest, WritesTheBankAndReadsItBack)
{
    const auto invalid = presetFile (folder, "Invalid.syx", {0x41});
    const auto destination = folder / "Bank.syx";
    // The destination already holds unrelated content, so the export has to replace an existing
    // file.
    ASSERT_TRUE (writeBytes (destination, Bytes (3000, 0x33)));

    const auto result = BankExport::exportBank (halvorn(), {a, invalid, b}, true, destination);

    EXPECT_EQ (result.outcome, BankExport::ExportResult::Outcome::exported);
    EXPECT_EQ (result.written, 2);
    EXPECT_EQ (result.skipped, 1);
    EXPECT_EQ (BankExport::exportStatusText (result),
               "Exported 2 presets to " + destination.getFullPathName() + " (1 skipped)");

    // Reading the bank back shows that A keeps slot 5 from its 005 prefix, while B, which has no
    // prefix, comes back with slot -1.
    const auto batch = MidiSysex::extractPresets (halvorn(), toBlock (readBytes (destination)));
    ASSERT_EQ (batch.presets.size(), 2u);
    EXPECT_EQ (batch.presets[0].name, "A");
    EXPECT_EQ (batch.presets[0].slot, 5);
    EXPECT_EQ (batch.presets[0].messages, makeDump (halvorn(), "A", 2, 3));
    EXPECT_EQ (batch.presets[1].name, "B");
    EXPECT_EQ (batch.presets[1].slot, -1);
    EXPECT_EQ (batch.presets[1].messages, makeDump (halvorn(), "B", 4, 2));

    // A bank holds several presets, so the library does not list it as one.
    EXPECT_EQ (MidiSysex::scanLibrary (halvorn(), folder.get()).size(), 3);
}

// Fewer than two valid presets gives tooFew, and an unwritable destination gives notWritten. In
// every case Bank.syx keeps its previous bytes and no "missing" folder is created, so the export
// never makes parent directories.
TEST_F (BankExportTest, NothingWrittenWhenItCannotBeABank)
{
    const auto invalid = presetFile (folder, "Invalid.syx", {0x41});
    const auto destination = folder / "Bank.syx";
    const Bytes previous (100, 0x44);

    const struct
    {
        const char* what;
        juce::Array<LibraryPreset> presets;
        juce::File destination;
        BankExport::ExportResult::Outcome outcome;
        juce::String status;
    } cases[] = {
        {"one valid preset",
         {a, invalid},
         destination,
         BankExport::ExportResult::Outcome::tooFew,
         "Fewer than two valid presets - nothing exported"},
        {"none",
         {},
         destination,
         BankExport::ExportResult::Outcome::tooFew,
         "Fewer than two valid presets - nothing exported"},
        {"folder missing",
         {a, b},
         folder / "missing/Bank.syx",
         BankExport::ExportResult::Outcome::notWritten,
         "Couldn't write " + (folder / "missing/Bank.syx").getFullPathName()},
        {"destination is a folder",
         {a, b},
         folder.get(),
         BankExport::ExportResult::Outcome::notWritten,
         "Couldn't write " + folder.get().getFullPathName()},
    };

    for (const auto& cs : cases)
    {
        // The destination is rewritten before each case so that every case compares against the
        // same previous content.
        ASSERT_TRUE (writeBytes (destination, previous));
        const auto result = BankExport::exportBank (halvorn(), cs.presets, false, cs.destination);
        EXPECT_EQ (result.outcome, cs.outcome) << cs.what;
        EXPECT_EQ (BankExport::exportStatusText (result), cs.status) << cs.what;
        EXPECT_EQ (readBytes (destination), previous) << cs.what;
        EXPECT_FALSE ((folder / "missing").exists()) << cs.what;
    }
}

// The export of all three presets runs under a 256-byte file size limit. The optional holding true
// shows that the lambda ran and reported notWritten, and the previous 100 bytes must still be in
// place afterwards.
TEST_F (BankExportTest, FullDiskKeepsTheExistingFile)
{
    const auto destination = folder / "Bank.syx";
    const Bytes previous (100, 0x44);
    ASSERT_TRUE (writeBytes (destination, previous));

    const auto failed = runWithFileSizeLimit (
        256,
        [&]
        {
            return BankExport::exportBank (halvorn(), {a, b, c}, true, destination).outcome ==
                   BankExport::ExportResult::Outcome::notWritten;
        });

    EXPECT_EQ (failed, std::optional<bool> (true));
    EXPECT_EQ (readBytes (destination), previous);
}

// A prefix counts only when it falls within the model's slot count, since 361_X is not accepted.
// An empty list or one unprefixed preset gives false.
TEST_F (BankExportTest, AsksAboutSlotsOnlyWhenAFileHasAPrefix)
{
    LibraryPreset overRange;
    overRange.file = folder / "361_X.syx";

    const struct
    {
        juce::Array<LibraryPreset> presets;
        bool any;
    } cases[] = {{{a, b}, true}, {{b, c}, true}, {{b}, false}, {{b, overRange}, false}, {{}, false}};

    for (const auto& cs : cases)
        EXPECT_EQ (BankExport::anyHasSlotPrefix (cs.presets, halvorn().numSlots), cs.any);
}

// The suggestion is the library folder's name with .syx, placed in the start folder. Characters
// such as the colon and the quotes are removed, so "Pads: \"Warm\"" becomes "Pads Warm.syx". Dots
// inside the name stay, so "Live Set 2.1" becomes "Live Set 2.1.syx" rather than losing ".1".
TEST (BankExportName, NamedAfterTheLibraryFolder)
{
    const juce::File start ("/home/user/Exports");

    const struct
    {
        const char* library;
        const char* suggestion;
    } cases[] = {
        {"/home/user/Documents/Tessary", "Tessary.syx"},
        {"/home/user/Pads: \"Warm\"", "Pads Warm.syx"},
        {"/home/user/Live Set 2.1", "Live Set 2.1.syx"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (BankExport::suggestedBankFile (start, juce::File (c.library)),
                   start.getChildFile (c.suggestion))
            << c.library;
}
