/*
 * Checks PresetRename in two stages: planLibraryRename turns a typed name into a plan with a step,
 * a cleaned preset name and a target file, and renamePresetFile then writes the renamed preset and
 * removes the old file. A caller facing askAboutClash either keeps the planned target to overwrite
 * or passes it through keepBothTarget. Before each test the fixture fills a fresh temporary folder
 * with three Halvorn presets. nameInside reads a file back the way the library does, to check the
 * name stored inside.
 */
#include "DumpFixtures.h"
#include "FileSizeLimit.h"
#include "TempFolder.h"

#include "core/library/PresetFiles.h"
#include "core/library/PresetRename.h"
#include "core/models/HalvornModel.h"
#include "core/platform/FolderFiles.h"
#include "core/protocol/MidiSysex.h"

#include <gtest/gtest.h>

using namespace DumpFixtures;
using PresetRename::RenamePlan;
using PresetRename::RenameResult;

namespace
{
const DeviceInfo& halvorn()
{
    return HalvornData::getDeviceInfo();
}

juce::String nameInside (const juce::File& file)
{
    return MidiSysex::makeLibraryPreset (halvorn(), file).name;
}

juce::StringArray filesIn (const TempFolder& folder)
{
    juce::StringArray names;

    for (const auto& entry : folder.get().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (entry.getFileName());

    // Sorted case-sensitively so the comparison does not depend on the order the file system lists
    // entries in.
    names.sort (false);
    return names;
}

// A library folder with three presets, each named after its file.
class RenameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto* name : {"042_Warm Pad", "Cold Pad", "Lead"})
        {
            // The preset name is the part after the first underscore, or the whole name when there
            // is none, so 042_Warm Pad holds a preset named Warm Pad.
            const auto presetName = juce::String (name).fromFirstOccurrenceOf ("_", false, false);
            const auto dump =
                makeDump (halvorn(), (presetName.isEmpty() ? juce::String (name) : presetName).toStdString());
            ASSERT_TRUE (writeBytes (folder / (juce::String (name) + ".syx"), concat (dump)));
        }
    }

    TempFolder folder;
};
} // namespace

TEST_F (RenameTest, PlansTheTargetFromTheTypedName)
{
    // Thirty characters, longer than the 24 a preset name keeps.
    const juce::String tooLong = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";

    // Rules the cases pin down: the typed name is trimmed; a prefix such as 042_ or 007_ carries
    // over while 361_ and 7_ do not; characters illegal in file names leave the file name but stay
    // in the preset name; only a clash with another file asks, so renaming a file to its own name
    // is a plain rewrite.
    const struct
    {
        const char* oldFile;
        juce::String typed;
        RenamePlan::Step step;
        juce::String presetName;
        const char* target;
    } cases[] = {
        {"042_Warm Pad.syx", "Cold Pad", RenamePlan::Step::rewrite, "Cold Pad", "042_Cold Pad.syx"},
        {"Lead.syx", "Cold Pad", RenamePlan::Step::askAboutClash, "Cold Pad", "Cold Pad.syx"},
        {"Lead.syx", "  Lead  ", RenamePlan::Step::rewrite, "Lead", "Lead.syx"},
        {"042_Warm Pad.syx", "Warm Pad", RenamePlan::Step::rewrite, "Warm Pad", "042_Warm Pad.syx"},
        {"042_Warm Pad.syx", "Lead", RenamePlan::Step::rewrite, "Lead", "042_Lead.syx"},
        {"Lead.syx", "A/B: \"C\"?", RenamePlan::Step::rewrite, "A/B: \"C\"?", "AB C.syx"},
        {"Lead.syx", tooLong, RenamePlan::Step::rewrite, tooLong.substring (0, 24),
         "ABCDEFGHIJKLMNOPQRSTUVWX.syx"},
        {"Lead.syx", "ABCDEFGHIJKLMNOPQRSTUVW  XYZ", RenamePlan::Step::rewrite, "ABCDEFGHIJKLMNOPQRSTUVW",
         "ABCDEFGHIJKLMNOPQRSTUVW.syx"},
        {"Lead.syx", "   ", RenamePlan::Step::nothing, "", ""},
        {"Lead.syx", "", RenamePlan::Step::nothing, "", ""},
        {"Lead.syx", "/?*", RenamePlan::Step::invalidName, "/?*", ""},
        {"361_Pad.syx", "Bell", RenamePlan::Step::rewrite, "Bell", "Bell.syx"},
        {"007_.syx", "Bell", RenamePlan::Step::rewrite, "Bell", "007_Bell.syx"},
        {"7_Pad.syx", "Bell", RenamePlan::Step::rewrite, "Bell", "Bell.syx"},
        // Not the home folder: a name is a name whatever it starts with.
        {"Lead.syx", "~Pad", RenamePlan::Step::rewrite, "~Pad", "~Pad.syx"},
        {"Lead.syx", "~", RenamePlan::Step::rewrite, "~", "~.syx"},
    };

    // The second long case shows the order of steps: the name is cut to 24 characters, 23 letters
    // and a space, and only then trimmed to 23; a target of "" is compared with an empty
    // juce::File.
    for (const auto& c : cases)
    {
        const auto plan = PresetRename::planLibraryRename (halvorn(), folder / c.oldFile, c.typed);
        EXPECT_EQ (plan.step, c.step) << c.typed;
        EXPECT_EQ (plan.presetName, c.presetName) << c.typed;
        EXPECT_EQ (plan.target,
                   *c.target == 0 ? juce::File() : FolderFiles::childFile (folder.get(), c.target))
            << c.typed;
    }
}

TEST_F (RenameTest, KeepBothNumbersTheClashingName)
{
    // The first free number is taken: (2) while nothing holds it, (3) once Cold Pad(2).syx exists.
    EXPECT_EQ (PresetRename::keepBothTarget (folder / "Cold Pad.syx"), folder / "Cold Pad(2).syx");

    ASSERT_TRUE (writeBytes (folder / "Cold Pad(2).syx", {0x01}));
    EXPECT_EQ (PresetRename::keepBothTarget (folder / "Cold Pad.syx"), folder / "Cold Pad(3).syx");
}

TEST_F (RenameTest, RewritesTheNewFileThenRemovesTheOldOne)
{
    const auto oldFile = folder / "042_Warm Pad.syx";
    const auto oldBytes = readBytes (oldFile);
    const auto coldPad = readBytes (folder / "Cold Pad.syx");

    const struct
    {
        const char* what;
        const char* typed;
        int answer; // to the clash question: 1 overwrite, 2 keep both
        const char* newFile;
        std::vector<const char*> files;
    } cases[] = {
        {"new name", "Cold Pad", 0, "042_Cold Pad.syx", {"042_Cold Pad.syx", "Cold Pad.syx", "Lead.syx"}},
        {"same file name",
         "Warm Pad",
         0,
         "042_Warm Pad.syx",
         {"042_Warm Pad.syx", "Cold Pad.syx", "Lead.syx"}},
        {"name illegal in files",
         "Warm/Pad?",
         0,
         "042_WarmPad.syx",
         {"042_WarmPad.syx", "Cold Pad.syx", "Lead.syx"}},
    };

    for (const auto& c : cases)
    {
        // Written again on each pass because a successful rename removes the old file.
        ASSERT_TRUE (writeBytes (oldFile, oldBytes));
        const auto plan = PresetRename::planLibraryRename (halvorn(), oldFile, c.typed);
        ASSERT_EQ (plan.step, RenamePlan::Step::rewrite) << c.what;
        ASSERT_EQ (plan.target, folder / c.newFile) << c.what;

        EXPECT_EQ (PresetRename::renamePresetFile (halvorn(), oldFile, plan.target, plan.presetName),
                   RenameResult::renamed)
            << c.what;
        // The preset keeps the typed name even when the file name had to drop characters, as
        // Warm/Pad? shows.
        EXPECT_EQ (nameInside (plan.target), c.typed) << c.what << ": the typed name is kept inside";
        EXPECT_EQ (filesIn (folder), juce::StringArray (c.files.data(), int (c.files.size()))) << c.what;
        EXPECT_EQ (readBytes (folder / "Cold Pad.syx"), coldPad) << c.what;

        // Only the name and its checksum changed.
        const auto before = MidiSysex::parseMessages (toBlock (oldBytes));
        const auto after = MidiSysex::parseMessages (toBlock (readBytes (plan.target)));
        ASSERT_EQ (after.size(), before.size()) << c.what;
        EXPECT_EQ (after[1], before[1]) << c.what;
        EXPECT_EQ (after[2], before[2]) << c.what;

        // Removed so the next pass starts from the fixture files plus the restored old file.
        plan.target.deleteFile();
    }
}

TEST_F (RenameTest, ClashAnsweredWithOverwriteOrKeepBoth)
{
    const auto lead = folder / "Lead.syx";
    const auto leadBytes = readBytes (lead);
    const auto coldPad = readBytes (folder / "Cold Pad.syx");

    const struct
    {
        const char* what;
        bool keepBoth;
        std::vector<const char*> files;
        juce::String nameInColdPad;
    } cases[] = {
        {"overwrite", false, {"042_Warm Pad.syx", "Cold Pad.syx"}, "Cold Pad"},
        {"keep both", true, {"042_Warm Pad.syx", "Cold Pad(2).syx", "Cold Pad.syx"}, "Cold Pad"},
    };

    for (const auto& c : cases)
    {
        // Each pass restores Lead and Cold Pad and removes Cold Pad(2), so both answers start from
        // the same folder.
        ASSERT_TRUE (writeBytes (lead, leadBytes));
        ASSERT_TRUE (writeBytes (folder / "Cold Pad.syx", coldPad));
        (folder / "Cold Pad(2).syx").deleteFile();

        const auto plan = PresetRename::planLibraryRename (halvorn(), lead, "Cold Pad");
        ASSERT_EQ (plan.step, RenamePlan::Step::askAboutClash) << c.what;
        // Overwrite keeps the planned target; keep both takes the next free number from
        // keepBothTarget.
        const auto target = c.keepBoth ? PresetRename::keepBothTarget (plan.target) : plan.target;

        EXPECT_EQ (PresetRename::renamePresetFile (halvorn(), lead, target, plan.presetName),
                   RenameResult::renamed)
            << c.what;
        EXPECT_EQ (filesIn (folder), juce::StringArray (c.files.data(), int (c.files.size()))) << c.what;
        EXPECT_EQ (nameInside (target), "Cold Pad") << c.what;

        // The renamed Lead keeps its own sound: its later parts are Lead's.
        EXPECT_EQ (MidiSysex::parseMessages (toBlock (readBytes (target)))[1],
                   MidiSysex::parseMessages (toBlock (leadBytes))[1])
            << c.what;

        // Only keep both leaves the first Cold Pad untouched; with overwrite, Lead's parts replace
        // it.
        if (c.keepBoth)
        {
            EXPECT_EQ (readBytes (folder / "Cold Pad.syx"), coldPad) << c.what;
        }
    }
}

TEST_F (RenameTest, FailedRewriteChangesNothing)
{
    // Three bytes holding no preset, so there is nothing to rename.
    ASSERT_TRUE (writeBytes (folder / "Broken.syx", {0xf0, 0x01, 0xf7}));
    const auto before = filesIn (folder);

    EXPECT_EQ (
        PresetRename::renamePresetFile (halvorn(), folder / "Broken.syx", folder / "Fixed.syx", "Fixed"),
        RenameResult::notRewritten);
    EXPECT_EQ (PresetRename::renamePresetFile (halvorn(), folder / "Gone.syx", folder / "Back.syx", "Back"),
               RenameResult::notRewritten);
    // Neither a broken source nor a missing one creates or removes any file.
    EXPECT_EQ (filesIn (folder), before);
}

TEST_F (RenameTest, FullDiskKeepsTheOldFile)
{
    const auto oldFile = folder / "Lead.syx";
    const auto oldBytes = readBytes (oldFile);
    ASSERT_GT (oldBytes.size(), 64u);
    const auto before = filesIn (folder);

    // Lead 2 writes a new file while Lead rewrites onto the old file itself; in both the old bytes
    // must survive the failed write.
    for (const auto* newName : {"Lead 2", "Lead"})
    {
        const auto plan = PresetRename::planLibraryRename (halvorn(), oldFile, newName);
        // The 64-byte limit is below the preset's size, checked above, so the write cannot
        // complete.
        const auto renamed = runWithFileSizeLimit (
            64,
            [&]
            {
                return PresetRename::renamePresetFile (halvorn(), oldFile, plan.target, plan.presetName) ==
                       RenameResult::notRewritten;
            });

        EXPECT_EQ (renamed, std::optional<bool> (true)) << newName;
        EXPECT_EQ (readBytes (oldFile), oldBytes) << newName;
        EXPECT_EQ (filesIn (folder), before) << newName << ": no new or temporary file";
    }
}

TEST (RenameStatus, SaysWhatHappened)
{
    const auto oldFile = juce::File ("/library/042_Warm Pad.syx");

    const struct
    {
        RenameResult result;
        const char* text;
    } cases[] = {
        {RenameResult::renamed, "Renamed preset to Cold/Pad"},
        {RenameResult::notRewritten, "Couldn't rename 042_Warm Pad.syx"},
        {RenameResult::oldFileStayed, "Renamed preset, but couldn't delete the old file 042_Warm Pad.syx"},
    };

    // Success names the typed preset name as given, slash included; failure names the old file.
    for (const auto& c : cases)
        EXPECT_EQ (PresetRename::renameStatusText (c.result, oldFile, "Cold/Pad"), c.text);

    EXPECT_EQ (
        PresetRename::renameClashMessage (juce::File ("/library/Cold Pad.syx"), HalvornData::getDeviceInfo()),
        "\"Cold Pad.syx\" already exists in the library folder");
}
