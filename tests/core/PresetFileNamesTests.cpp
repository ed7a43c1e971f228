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

    for (const auto& c : cases)
        EXPECT_EQ (PresetFileNames::legalFileNameOr (c.name, "Preset 4"), c.fileName) << c.name;
}
