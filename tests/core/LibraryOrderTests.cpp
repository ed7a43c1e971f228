/*
 * Tests how library presets are ordered. getSlotPrefix takes a file name and the slot count and
 * returns the slot of a leading three-digit prefix, or -1 when there is none. librarySort puts
 * presets with such a prefix first, by slot. It then orders the rest by name, ignoring case, and
 * breaks ties by file, so a list always sorts the same way.
 */
#include "core/library/LibraryOrder.h"
#include "core/library/PresetFiles.h"

#include <gtest/gtest.h>

namespace
{
juce::File fileNamed (const juce::String& name)
{
    // No files are created; only the names are read, so a fixed absolute folder is enough.
    return juce::File ("/library").getChildFile (name);
}

LibraryPreset preset (const juce::String& fileName, const juce::String& name)
{
    LibraryPreset p;
    p.file = fileNamed (fileName);
    p.name = name;
    return p;
}
} // namespace

TEST (SlotPrefix, ReadsThreeDigitsAndUnderscoreWithinSlotRange)
{
    const struct
    {
        const char* fileName;
        int numSlots;
        // A prefix counts only as exactly three ASCII digits and an underscore, with a value from
        // 1 to numSlots. For example, 123_ gives 123 with 360 slots but -1 with 100. 000, 361,
        // four digits, two digits, a sign or a leading space all give -1, and the extension does
        // not matter.
        int prefix;
    } cases[] = {
        {"007_Warm Pad.syx", 360, 7},  {"001_A.syx", 360, 1},     {"360_Last.syx", 360, 360},
        {"007_.syx", 360, 7},          {"123_.syx", 360, 123},    {"123_.syx", 100, -1},
        {"100_X.syx", 100, 100},       {"361_Pad.syx", 360, -1},  {"000_Pad.syx", 360, -1},
        {"0000_Pad.syx", 360, -1},     {"0042_Pad.syx", 360, -1}, {"42_Pad.syx", 360, -1},
        {"7_Pad.syx", 360, -1},        {"007.syx", 360, -1},      {"007-Pad.syx", 360, -1},
        {"12a_Pad.syx", 360, -1},      {" 12_Pad.syx", 360, -1},  {"+12_Pad.syx", 360, -1},
        {"-01_Pad.syx", 360, -1},      {"Pad.syx", 360, -1},      {"007_Pad", 360, 7},
        {"042_Pad.bank.syx", 360, 42}, {"005_Pad.syx", 0, -1},
    };

    for (const auto& c : cases)
        EXPECT_EQ (TessaryData::getSlotPrefix (fileNamed (c.fileName), c.numSlots), c.prefix)
            << c.fileName << " with " << c.numSlots << " slots";
}

TEST (SlotPrefix, NonAsciiDigitsAreNotAPrefix)
{
    // Arabic-Indic digits one, two, three.
    const auto name = juce::String (juce::CharPointer_UTF8 ("\xd9\xa1\xd9\xa2\xd9\xa3_Pad.syx"));
    // Digits outside ASCII give -1 rather than a slot.
    EXPECT_EQ (TessaryData::getSlotPrefix (fileNamed (name), 360), -1);
}

TEST (LibraryOrder, PrefixedBySlotThenUnprefixedByNameIgnoringCaseThenByFile)
{
    const struct
    {
        LibraryPreset a, b;
        // With equal slots, the name decides, ignoring case, so apple precedes Banana.
        bool aFirst;
    } cases[] = {
        {preset ("001_A.syx", "Zed"), preset ("B.syx", "Alpha"), true},
        {preset ("B.syx", "Alpha"), preset ("001_A.syx", "Zed"), false},
        {preset ("002_A.syx", "A"), preset ("010_B.syx", "B"), true},
        {preset ("010_A.syx", "A"), preset ("002_B.syx", "B"), false},
        {preset ("005_x.syx", "apple"), preset ("005_y.syx", "Banana"), true},
        {preset ("005_x.syx", "Banana"), preset ("005_y.syx", "apple"), false},
        {preset ("b.syx", "b"), preset ("C.syx", "C"), true},
        {preset ("C.syx", "C"), preset ("b.syx", "b"), false},
        // The same name: the files' paths give one order, whatever order the folder lists them in.
        {preset ("pad.syx", "pad"), preset ("PAD.syx", "PAD"), false},
        {preset ("PAD.syx", "PAD"), preset ("pad.syx", "pad"), true},
        {preset ("Pad.syx", "Pad"), preset ("Pad(2).syx", "Pad"), false},
        {preset ("Pad(2).syx", "Pad"), preset ("Pad.syx", "Pad"), true},
        {preset ("Pad.syx", "Pad"), preset ("Pad.syx", "Pad"), false},
        // Beyond the slot count a prefix is just part of the name.
        {preset ("400_Z.syx", "Zulu"), preset ("A.syx", "Alpha"), false},
    };

    // Identical presets give false, as a strict ordering for std::sort requires. The file
    // tie-break is case-sensitive, so PAD.syx precedes pad.syx, and Pad(2).syx precedes Pad.syx
    // because ( sorts before the dot.
    for (const auto& c : cases)
        EXPECT_EQ (TessaryData::librarySort (c.a, c.b, 360), c.aFirst)
            << c.a.file.getFileName() << " / " << c.b.file.getFileName();
}

TEST (LibraryOrder, SortsAMixedList)
{
    std::vector<LibraryPreset> presets{preset ("B.syx", "B"),     preset ("010_D.syx", "D"),
                                       preset ("c.syx", "c"),     preset ("001_A.syx", "A"),
                                       preset ("010_a.syx", "a"), preset ("999_Far.syx", "999_Far"),
                                       preset ("abc.syx", "abc")};
    std::sort (presets.begin(), presets.end(),
               [] (const auto& a, const auto& b) { return TessaryData::librarySort (a, b, 360); });

    juce::StringArray names;

    for (const auto& p : presets)
        names.add (p.name);

    // A, a and D hold slots 1, 10 and 10; A goes first by slot, and a precedes D by name. 999_Far
    // has no slot with 360 slots, so it sorts by name among the rest, where a digit comes before
    // letters.
    EXPECT_EQ (names.joinIntoString (","), "A,a,D,999_Far,abc,B,c");
}
