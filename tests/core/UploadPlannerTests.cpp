/*
 * Tests the upload planner's functions in TessaryData against a ten-slot device built from a set
 * of filled slot numbers. The presets are named after their files, so number prefixes such as
 * "005_" can be read off them. One table drives buildFreeUpload and buildTargetedUpload through
 * each way of planning and compares the planned preset order, the slot list and the empty-slot
 * list. The smaller tests pin down the helpers, placePresets, splitDamaged and damagedLeftOutText,
 * including out-of-range and empty input.
 */
#include "core/jobs/UploadPlanner.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
constexpr int numSlots = 10;

// Slots 1 to size, numbered. A filled slot gets a name and an empty one an empty name, and every
// category is -1, so the name is the only thing telling filled from empty.
juce::Array<DeviceSlot> deviceWithFilled (const std::set<int>& filled, int size = numSlots)
{
    juce::Array<DeviceSlot> slots;

    for (int slot = 1; slot <= size; ++slot)
        slots.add ({slot, filled.count (slot) > 0 ? "Stored " + juce::String (slot) : juce::String(), -1});

    return slots;
}

// The preset's name is its file name, so prefixes show in the tables as they do on disk.
juce::Array<LibraryPreset> presetsNamed (const std::vector<const char*>& names)
{
    juce::Array<LibraryPreset> presets;
    // Ids count up from 1 in list order; each file sits under /library as the name plus .syx.
    int id = 1;

    for (const auto* name : names)
        presets.add ({id++, juce::File ("/library").getChildFile (juce::String (name) + ".syx"), name, -1});

    return presets;
}

juce::StringArray namesOf (const juce::Array<LibraryPreset>& presets)
{
    juce::StringArray names;

    for (const auto& preset : presets)
        names.add (preset.name);

    return names;
}

// Converted to std::vector so EXPECT_EQ compares against braced lists.
std::vector<int> toVector (const juce::Array<int>& numbers)
{
    return {numbers.begin(), numbers.end()};
}

const std::set<int> allFilled{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
} // namespace

// Without prefixes, a free upload offers every empty slot. With prefixes, a preset whose prefix
// names a slot from 1 to numSlots goes there first, even over a filled slot. The rest take the
// remaining free slots in order, and a repeated prefix moves to the end with no slot. One filled
// target gives consecutive slots from it. One empty target gives the empty slots from it, or
// consecutive slots when prefixes are on. Several targets are used as given, followed by the empty
// slots past the last.
TEST (UploadPlanner, PlansEveryCase)
{
    struct Case
    {
        const char* what;
        std::set<int> filled;
        std::vector<int> targets; // empty: a free upload
        std::vector<const char*> presets;
        bool usePrefixes;
        std::vector<const char*> plannedPresets;
        std::vector<int> slots;
        // The empty slots from the first target on, or every empty slot in a free upload.
        std::vector<int> emptySlots;
    };

    const std::vector<Case> cases = {
        // The cases the upload relies on, one per way of planning.
        {"free, no prefixes",
         {2, 3, 7},
         {},
         {"A", "B", "C"},
         false,
         {"A", "B", "C"},
         {1, 4, 5, 6, 8, 9, 10},
         {1, 4, 5, 6, 8, 9, 10}},
        {"free, device full", allFilled, {}, {"A", "B"}, false, {"A", "B"}, {}, {}},
        {"free, prefixes",
         {1, 2},
         {},
         {"005_A", "005_B", "009_C", "D", "E"},
         true,
         {"005_A", "009_C", "D", "E", "005_B"},
         {5, 9, 3, 4},
         {3, 4, 5, 6, 7, 8, 9, 10}},
        {"one target, filled",
         {4},
         {4},
         {"A", "B", "C"},
         false,
         {"A", "B", "C"},
         {4, 5, 6},
         {5, 6, 7, 8, 9, 10}},
        {"one target, empty, no prefixes",
         {5},
         {4},
         {"A", "B", "C"},
         false,
         {"A", "B", "C"},
         {4, 6, 7, 8, 9, 10},
         {4, 6, 7, 8, 9, 10}},
        {"one target near the end",
         {},
         {9},
         {"001_A", "002_B", "003_C"},
         true,
         {"001_A", "002_B", "003_C"},
         {9, 10},
         {9, 10}},
        {"several targets",
         {8},
         {2, 5},
         {"A", "B", "C", "D"},
         false,
         {"A", "B", "C", "D"},
         {2, 5, 6, 7, 9, 10},
         {2, 3, 4, 5, 6, 7, 9, 10}},

        // Around the edges of the rules above.
        {"free, prefix slot not offered again",
         {},
         {},
         {"A", "001_B"},
         true,
         {"001_B", "A"},
         {1, 2},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"free, prefix placed over a filled slot",
         {3},
         {},
         {"003_A"},
         true,
         {"003_A"},
         {3},
         {1, 2, 4, 5, 6, 7, 8, 9, 10}},
        {"free, free slots run out before the duplicates",
         {1, 2, 3, 4, 5, 6, 7, 8},
         {},
         {"003_A", "B", "C", "D", "003_E"},
         true,
         {"003_A", "B", "C", "D", "003_E"},
         {3, 9, 10},
         {9, 10}},
        {"free, prefix beyond the device counts as none",
         {},
         {},
         {"011_A", "000_B", "B"},
         true,
         {"011_A", "000_B", "B"},
         {1, 2, 3},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"free, more presets than empty slots",
         {1, 2, 3, 4, 5, 6, 7, 8},
         {},
         {"A", "B", "C"},
         false,
         {"A", "B", "C"},
         {9, 10},
         {9, 10}},
        {"one empty target with prefixes runs over filled slots",
         {5},
         {4},
         {"001_A", "B", "C"},
         true,
         {"001_A", "B", "C"},
         {4, 5, 6},
         {4, 6, 7, 8, 9, 10}},
        {"one filled last target", allFilled, {10}, {"A", "B"}, false, {"A", "B"}, {10}, {}},
        {"several targets, selected filled slots are used",
         {2, 3},
         {2, 3},
         {"A", "B", "C"},
         false,
         {"A", "B", "C"},
         {2, 3, 4, 5, 6, 7, 8, 9, 10},
         {4, 5, 6, 7, 8, 9, 10}},
        {"several targets, prefixes do not choose",
         {},
         {6, 8},
         {"001_A", "002_B"},
         true,
         {"001_A", "002_B"},
         {6, 8, 9, 10},
         {6, 7, 8, 9, 10}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto device = deviceWithFilled (c.filled);
        const auto presets = presetsNamed (c.presets);
        // An empty target list picks the free planner; otherwise the targets are passed as a
        // juce::Array.
        const auto batch =
            c.targets.empty()
                ? TessaryData::buildFreeUpload (device, presets, c.usePrefixes, numSlots)
                : TessaryData::buildTargetedUpload (
                      device, presets, juce::Array<int> (c.targets.data(), int (c.targets.size())),
                      c.usePrefixes, numSlots);

        juce::StringArray expectedPresets;

        for (const auto* name : c.plannedPresets)
            expectedPresets.add (name);

        EXPECT_EQ (namesOf (batch.presets).joinIntoString (","), expectedPresets.joinIntoString (","));
        EXPECT_EQ (toVector (batch.slots), c.slots);
        EXPECT_EQ (toVector (batch.emptySlots), c.emptySlots);
    }
}

// placePresets keeps the given order, putting the prefixed preset on its slot and the next on the
// first empty slot, here 4 and 1. Unlike the builders, it leaves emptySlots empty.
TEST (UploadPlanner, PlacePresetsLeavesEmptySlotsEmpty)
{
    const auto batch =
        TessaryData::placePresets (deviceWithFilled ({2}), presetsNamed ({"004_A", "B"}), numSlots);

    EXPECT_EQ (namesOf (batch.presets).joinIntoString (","), "004_A,B");
    EXPECT_EQ (toVector (batch.slots), (std::vector<int>{4, 1}));
    EXPECT_TRUE (batch.emptySlots.isEmpty());
}

TEST (UploadPlanner, FreeUploadWithoutPrefixesIgnoresThem)
{
    // When the caller says not to, a prefix does not place the preset.
    const auto batch =
        TessaryData::buildFreeUpload (deviceWithFilled ({1}), presetsNamed ({"005_A"}), false, numSlots);
    EXPECT_EQ (batch.slots.getFirst(), 2);
}

// With no targets the presets are kept, but no slot is planned for them.
TEST (UploadPlanner, EmptyTargetsPlanNoSlots)
{
    const auto batch =
        TessaryData::buildTargetedUpload (deviceWithFilled ({}), presetsNamed ({"A"}), {}, false, numSlots);
    EXPECT_EQ (batch.presets.size(), 1);
    EXPECT_TRUE (batch.slots.isEmpty());
    EXPECT_TRUE (batch.emptySlots.isEmpty());
}

// Only slots 1 to 10 that have a name count as filled. Slot 0, negative numbers and numbers past
// the device never do, and nothing on an empty device does.
TEST (UploadPlanner, SlotFilled)
{
    struct Case
    {
        int slot;
        bool filled;
    };

    const auto device = deviceWithFilled ({1, 5, 10});

    for (const auto& c : {Case{1, true}, Case{5, true}, Case{10, true}, Case{2, false}, Case{9, false},
                          Case{0, false}, Case{-1, false}, Case{11, false}, Case{361, false}})
    {
        SCOPED_TRACE (c.slot);
        EXPECT_EQ (TessaryData::slotFilled (device, c.slot), c.filled);
    }

    EXPECT_FALSE (TessaryData::slotFilled ({}, 1));
}

// An empty start is included, and a start below 1 is raised to 1. A filled start is skipped, and a
// start past the device yields nothing.
TEST (UploadPlanner, EmptySlotsFrom)
{
    struct Case
    {
        int from;
        std::vector<int> empty;
    };

    const auto device = deviceWithFilled ({2, 3, 7, 10});

    for (const auto& c : {Case{1, {1, 4, 5, 6, 8, 9}}, Case{-5, {1, 4, 5, 6, 8, 9}}, Case{4, {4, 5, 6, 8, 9}},
                          Case{7, {8, 9}}, Case{10, {}}, Case{11, {}}})
    {
        SCOPED_TRACE (c.from);
        EXPECT_EQ (toVector (TessaryData::emptySlotsFrom (device, c.from)), c.empty);
    }

    EXPECT_TRUE (TessaryData::emptySlotsFrom ({}, 1).isEmpty());
}

// count caps the result: 2 gives 2 of the three filled targets, 0 or less gives 0, and 9 still
// gives 3. Out-of-range targets never count, and a repeated filled target counts each time.
TEST (UploadPlanner, CountFilled)
{
    struct Case
    {
        std::vector<int> targets;
        int count;
        int filled;
    };

    const auto device = deviceWithFilled ({2, 3, 7});

    for (const auto& c : {Case{{2, 3, 4, 7}, 4, 3}, Case{{2, 3, 4, 7}, 2, 2}, Case{{2, 3, 4, 7}, 9, 3},
                          Case{{2, 3, 4, 7}, 0, 0}, Case{{2, 3}, -1, 0}, Case{{0, 11, 2}, 3, 1},
                          Case{{7, 7}, 2, 2}, Case{{}, 5, 0}})
    {
        SCOPED_TRACE (::testing::PrintToString (c.targets) + " count " + std::to_string (c.count));
        EXPECT_EQ (TessaryData::countFilled (
                       device, juce::Array<int> (c.targets.data(), int (c.targets.size())), c.count),
                   c.filled);
    }
}

// count numbers from start, cut off at the last slot. A start past the end, or a count of zero or
// less, gives none; for example, 9+3 on ten slots gives 9, 10.
TEST (UploadPlanner, ConsecutiveFrom)
{
    struct Case
    {
        int start, count, slots;
        std::vector<int> numbers;
    };

    for (const auto& c :
         {Case{4, 3, 10, {4, 5, 6}}, Case{9, 3, 10, {9, 10}}, Case{10, 1, 10, {10}}, Case{11, 2, 10, {}},
          Case{1, 0, 10, {}}, Case{1, -2, 10, {}}, Case{358, 5, 360, {358, 359, 360}}})
    {
        SCOPED_TRACE (std::to_string (c.start) + "+" + std::to_string (c.count));
        EXPECT_EQ (toVector (TessaryData::consecutiveFrom (c.start, c.count, c.slots)), c.numbers);
    }
}

// splitDamaged keeps list order in both halves. The text is empty for no files and names a single
// file without a count. Beyond three files, it shows the first three and how many more.
TEST (UploadPlanner, DamagedPresetsAreSplitOffAndNamed)
{
    auto presets = presetsNamed ({"A", "B", "C", "D"});
    presets.getReference (1).damaged = true;
    presets.getReference (3).damaged = true;

    const auto split = TessaryData::splitDamaged (presets);
    EXPECT_EQ (namesOf (split.sendable), juce::StringArray ({"A", "C"}));
    EXPECT_EQ (namesOf (split.damaged), juce::StringArray ({"B", "D"}));
    EXPECT_TRUE (TessaryData::splitDamaged (presetsNamed ({"A"})).damaged.isEmpty());

    const struct
    {
        juce::StringArray files;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{"B.syx"}, "Left out damaged file B.syx"},
        {{"B.syx", "D.syx"}, "Left out 2 damaged files: B.syx, D.syx"},
        {{"1.syx", "2.syx", "3.syx", "4.syx", "5.syx"},
         "Left out 5 damaged files: 1.syx, 2.syx, 3.syx and 2 more"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (TessaryData::damagedLeftOutText (c.files), c.text) << c.files.joinIntoString (",");
}
