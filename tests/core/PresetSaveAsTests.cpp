/*
 * Checks PresetSaveAs: the file name it suggests for saving a library preset elsewhere, the
 * byte-for-byte copy, and the status line.
 */
#include "DumpFixtures.h"
#include "FileSizeLimit.h"
#include "TempFolder.h"

#include "core/library/PresetSaveAs.h"
#include "core/models/HalvornModel.h"

#include <gtest/gtest.h>

using namespace DumpFixtures;

TEST (PresetSaveAs, SuggestsThePresetNameMadeLegal)
{
    const juce::File chooserFolder ("/home/user/Presets");

    const struct
    {
        const char* name;
        const char* fileName;
        const char* suggestion;
    } cases[] = {
        {"Warm Pad", "042_Warm Pad.syx", "Warm Pad.syx"},
        {"Warm/Pad?", "Warm.syx", "WarmPad.syx"},
        {"", "042_Blank.syx", "042_Blank.syx"},
        {"..", "Dots.syx", "Dots.syx"},
    };

    // The suggestion is the preset name made legal plus .syx, without the library's slot prefix;
    // an empty name, or one like .. that leaves no legal file name, falls back to the library
    // file's name.
    for (const auto& c : cases)
    {
        LibraryPreset preset;
        preset.name = c.name;
        preset.file = juce::File ("/library").getChildFile (c.fileName);
        EXPECT_EQ (PresetSaveAs::saveAsSuggestion (chooserFolder, preset),
                   chooserFolder.getChildFile (c.suggestion))
            << c.name;
    }
}

TEST (PresetSaveAs, CopiesByteForByte)
{
    TempFolder folder;
    const auto source = folder / "042_Warm Pad.syx";
    // A leading zero byte shows the copy keeps the file as it is rather than rebuilding the
    // preset.
    auto bytes = Bytes{0x00};
    append (bytes, concat (makeDump (HalvornData::getDeviceInfo(), "Warm Pad")));
    ASSERT_TRUE (writeBytes (source, bytes));
    ASSERT_TRUE ((folder / "elsewhere").createDirectory().wasOk());

    const struct
    {
        const char* what;
        juce::File destination;
        std::optional<Bytes> existing;
    } cases[] = {
        {"new file", folder / "elsewhere/Copy.syx", std::nullopt},
        {"replaces an existing file", folder / "elsewhere/Old.syx", Bytes (5000, 0x11)},
        {"onto itself", source, std::nullopt},
    };

    for (const auto& c : cases)
    {
        if (c.existing)
        {
            ASSERT_TRUE (writeBytes (c.destination, *c.existing));
        }

        // The 5000-byte file is longer than the preset, so a leftover tail would show; copying
        // onto itself must leave the source unchanged.
        EXPECT_TRUE (PresetSaveAs::savePresetCopy (source, c.destination)) << c.what;
        EXPECT_EQ (readBytes (c.destination), bytes) << c.what << ": stray byte and name kept";
        EXPECT_EQ (readBytes (source), bytes) << c.what;
    }
}

TEST (PresetSaveAs, FailureLeavesTheDestination)
{
    TempFolder folder;
    const auto source = folder / "Pad.syx";
    ASSERT_TRUE (writeBytes (source, concat (makeDump (HalvornData::getDeviceInfo(), "Pad"))));
    const auto existing = folder / "Existing.syx";
    const Bytes previous (10, 0x22);
    ASSERT_TRUE (writeBytes (existing, previous));

    // A missing source, a missing folder and a write cut short by the 64-byte limit all return
    // false; the folder is not created and the existing file keeps its bytes.
    EXPECT_FALSE (PresetSaveAs::savePresetCopy (folder / "missing.syx", existing));
    EXPECT_EQ (readBytes (existing), previous);

    EXPECT_FALSE (PresetSaveAs::savePresetCopy (source, folder / "no folder/Pad.syx"));
    EXPECT_FALSE ((folder / "no folder").exists());

    const auto saved =
        runWithFileSizeLimit (64, [&] { return PresetSaveAs::savePresetCopy (source, existing); });
    EXPECT_EQ (saved, std::optional<bool> (false)) << "disk full";
    EXPECT_EQ (readBytes (existing), previous);
}

TEST (PresetSaveAs, StatusLine)
{
    const juce::File destination ("/home/user/Presets/Pad.syx");
    EXPECT_EQ (PresetSaveAs::saveAsStatusText (true, destination),
               "Saved preset to /home/user/Presets/Pad.syx");
    EXPECT_EQ (PresetSaveAs::saveAsStatusText (false, destination), "Couldn't save preset");
}
