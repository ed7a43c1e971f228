// Presets named as Windows names its devices, downloaded against a simulated instrument.
#include "DownloadTestSupport.h"
#include "core/library/PresetFiles.h"

#include <algorithm>

namespace
{
juce::StringArray sorted (juce::StringArray names)
{
    names.sort (false);
    return names;
}
} // namespace

using ReservedNameDownloadTest = DownloadJobFixture;

// Names Windows keeps for devices still download, under a file name every system accepts, and
// read back from the library under their own names with the instrument's bytes.
TEST_F (ReservedNameDownloadTest, PresetsNamedLikeWindowsDevicesDownloadAndReadBack)
{
    instrument->setPreset (1, "Aux", 1);
    instrument->setPreset (2, "Con", 2);
    instrument->setPreset (3, "COM1", 3);
    const auto result = run (requestFor ({1, 2, 3}));

    EXPECT_EQ (result.downloaded, 3);
    EXPECT_EQ (folderEntries(), sorted ({"Aux_.syx", "COM1_.syx", "Con_.syx"}));

    const struct
    {
        int slot;
        const char* file;
        const char* name;
    } cases[] = {{1, "Aux_.syx", "Aux"}, {2, "Con_.syx", "Con"}, {3, "COM1_.syx", "COM1"}};
    const auto presets = MidiSysex::scanLibrary (HalvornData::getDeviceInfo(), folder.get());
    ASSERT_EQ (presets.size(), 3);

    for (const auto& c : cases)
    {
        EXPECT_EQ (fileBytes (folder / c.file), presetBytes (c.slot)) << c.file;
        const auto* listed =
            std::find_if (presets.begin(), presets.end(),
                          [&c] (const LibraryPreset& preset) { return preset.file.getFileName() == c.file; });
        ASSERT_NE (listed, presets.end()) << c.file;
        EXPECT_EQ (listed->name.trimEnd(), juce::String (c.name));
    }
}
