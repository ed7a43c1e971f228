/*
 * Checks two helpers of the file chooser: which folder a chooser opens in, and which file a typed
 * name is saved to. fileChooserStartFolder takes a remembered path string and a fallback folder,
 * and it falls back to the user's home whenever neither one is an existing folder.
 * withPresetExtension and saveTargetFor are checked on the same names, so the file a save goes to
 * always matches the name the extension rule gives.
 */
#include "TempFolder.h"

#include "core/library/FileChooserFolder.h"

#include <gtest/gtest.h>

TEST (FileChooserStartFolder, RememberedThenFallbackThenHome)
{
    TempFolder folder;
    const auto remembered = folder / "last";
    const auto library = folder / "library";
    const auto aFile = folder / "file.syx";
    ASSERT_TRUE (remembered.createDirectory().wasOk());
    ASSERT_TRUE (library.createDirectory().wasOk());
    ASSERT_TRUE (aFile.replaceWithText ("x"));
    // This is the last resort for every case where both the remembered path and the fallback fail.
    // It is read from JUCE, so the expectation holds on any machine.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    // The relative case is rejected even though a folder named last exists in the temporary
    // folder, so a bare string is never resolved against it.
    const struct
    {
        const char* what;
        juce::String remembered;
        juce::File fallback;
        juce::File expected;
    } cases[] = {
        {"remembered folder", remembered.getFullPathName(), library, remembered},
        {"remembered folder, no fallback", remembered.getFullPathName(), juce::File(), remembered},
        {"nothing remembered", "", library, library},
        {"remembered folder is gone", (folder / "gone").getFullPathName(), library, library},
        {"remembered path is a file", aFile.getFullPathName(), library, library},
        {"remembered path is relative", "last", library, library},
        {"fallback is gone too", (folder / "gone").getFullPathName(), folder / "also gone", home},
        {"fallback is a file", "", aFile, home},
        {"no fallback", "", juce::File(), home},
    };

    // Each case is labelled by its what text, so a failure names the rule that broke.
    for (const auto& c : cases)
        EXPECT_EQ (fileChooserStartFolder (c.remembered, c.fallback), c.expected) << c.what;
}

TEST (FileChooserStartFolder, PresetExtensionOfAChosenFile)
{
    TempFolder folder;
    // Taken.syx and Chosen.syx exist beforehand, so both collision cases have a file in the way.
    ASSERT_TRUE ((folder / "Taken.syx").replaceWithText ("x"));
    ASSERT_TRUE ((folder / "Chosen.syx").replaceWithText ("x"));

    const struct
    {
        const char* chosen;
        const char* file;
        // This is true only when the extension was added or swapped and the resulting name hits an
        // existing file. For example, typing Taken gives Taken.syx, which the chooser never warned
        // about. A matching extension is kept as typed, whatever its case, as Pad.SYX shows.
        bool replacesUnasked;
    } cases[] = {
        {"Pad", "Pad.syx", false},
        {"Pad.syx", "Pad.syx", false},
        {"Pad.SYX", "Pad.SYX", false},
        {"Pad.txt", "Pad.syx", false},
        // The chooser itself warned about a file taken under the name as typed.
        {"Chosen.syx", "Chosen.syx", false},
        {"Taken", "Taken.syx", true},
        {"Taken.mid", "Taken.syx", true},
    };

    for (const auto& c : cases)
    {
        const auto chosen = folder / c.chosen;
        // Both helpers must give the same file, so the save target never differs from what
        // withPresetExtension names.
        EXPECT_EQ (FileChooserFolder::withPresetExtension (chosen), folder / c.file) << c.chosen;

        const auto target = FileChooserFolder::saveTargetFor (chosen);
        EXPECT_EQ (target.file, folder / c.file) << c.chosen;
        EXPECT_EQ (target.replacesUnasked, c.replacesUnasked) << c.chosen;
    }
}
