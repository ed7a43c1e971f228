/*
 * Checks PresetFileNames in two areas. One is the three-digit slot prefix that ties a file to a
 * slot, and reading it back from a file name. The other is turning preset names into file names
 * that stay in the library folder and are legal on Windows as well as elsewhere. legalFileNameOr
 * falls back to a given name when cleaning leaves nothing usable, and downloadFileName joins the
 * optional prefix, the cleaned name and the extension.
 */
#include "core/library/PresetFileNames.h"

#include <gtest/gtest.h>

TEST (PresetFileNames, SlotPrefixWrittenAndRead)
{
    const struct
    {
        int slot;
        const char* prefix;
    } written[] = {{1, "001_"}, {17, "017_"}, {360, "360_"}, {0, ""}, {-1, ""}};

    for (const auto& c : written)
        EXPECT_EQ (PresetFileNames::formatSlotPrefix (c.slot), c.prefix) << c.slot;

    const struct
    {
        const char* fileName;
        int numSlots;
        const char* prefix;
    } read[] = {
        {"042_Warm Pad.syx", 360, "042_"}, {"007_.syx", 360, "007_"}, {"7_Pad.syx", 360, ""},
        {"0042_Pad.syx", 360, ""},         {"000_Pad.syx", 360, ""},  {"361_Pad.syx", 360, ""},
        {"123_Pad.syx", 100, ""},          {"Pad_042.syx", 360, ""},  {"Pad.syx", 360, ""},
    };

    // A prefix is read only as exactly three digits and an underscore at the start, for a slot
    // from 1 to numSlots. 7_ and 0042_ fail on length, 000 is zero, 361 exceeds 360, and 123
    // exceeds 100.
    for (const auto& c : read)
        EXPECT_EQ (
            PresetFileNames::slotPrefixOf (juce::File ("/library").getChildFile (c.fileName), c.numSlots),
            c.prefix)
            << c.fileName;
}

TEST (PresetFileNames, LegalNamesThatStayInTheFolder)
{
    const struct
    {
        const char* name;
        const char* fileName;
    } cases[] = {
        {"Warm Pad", "Warm Pad"}, {"A/B:C?", "ABC"},   {"..\\..\\etc", "....etc"}, {"a..b", "a..b"},
        {".hidden", ".hidden"},   {"", "Preset 4"},    {".", "Preset 4"},          {"..", "Preset 4"},
        {"/../", "Preset 4"},     {"???", "Preset 4"}, {" ? ", "Preset 4"},        {" . ", "Preset 4"},
    };

    // Separators are dropped, so ..\..\etc becomes ....etc with no path left in it. Names that
    // clean to nothing, or to only dots and spaces, take the fallback, while .hidden is kept.
    for (const auto& c : cases)
        EXPECT_EQ (PresetFileNames::legalFileNameOr (c.name, "Preset 4"), c.fileName) << c.name;
}

// One rule on every system: a library copied between Linux and Windows keeps its file names.
TEST (PresetFileNames, NamesWindowsRefusesAreMadeLegalEverywhere)
{
    const struct
    {
        const char* name;
        const char* fileName;
    } cases[] = {
        {"Aux", "Aux_"},
        {"con", "con_"},
        {"PRN", "PRN_"},
        {"Nul", "Nul_"},
        {"COM1", "COM1_"},
        {"lpt9", "lpt9_"},
        {"con.old", "con_.old"},
        {"Aux ", "Aux_"},
        {"AUX .v2", "AUX_ .v2"},
        {"COM0", "COM0"},
        {"COM10", "COM10"},
        {"LPT", "LPT"},
        {"Auxiliary", "Auxiliary"},
        {"Con Brio", "Con Brio"},
        {"My Aux", "My Aux"},
        {"Pad...", "Pad"},
        {"Pad. . ", "Pad"},
        {"Pad ", "Pad"},
        {"a<b>c:d\"e/f\\g|h?i*j", "abcdefghij"},
        {"Tab\tNew\nLine", "TabNewLine"},
        {"...", ""},
        {".hidden", ".hidden"},
    };

    // A reserved base name gets an underscore right after it, ahead of any extension: con.old
    // becomes con_.old, and in AUX .v2 the space stays after the underscore. Trailing dots and
    // spaces are cut, so ... cleans to an empty name here, since there is no fallback.
    for (const auto& c : cases)
        EXPECT_EQ (PresetFileNames::legalFileName (c.name), juce::String (c.fileName)) << c.name;

    // The bool picks whether the slot prefix is written: false gives Aux_.syx, true gives
    // 004_Con_.syx.
    EXPECT_EQ (PresetFileNames::downloadFileName (4, "Aux", false), "Aux_.syx");
    EXPECT_EQ (PresetFileNames::downloadFileName (4, "Con", true), "004_Con_.syx");
    // A reserved name made legal by the underscore is usable, so the fallback is not taken.
    EXPECT_EQ (PresetFileNames::legalFileNameOr ("nul", "Preset 4"), "nul_");
}
