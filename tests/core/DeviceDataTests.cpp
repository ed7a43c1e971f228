/*
 * Pins down DeviceData's single-threaded rules one operation at a time. setSlotList replaces the
 * whole list, setPreset and setNames patch slots, and clearSlots and clear empty them. Every check
 * goes through expectContents, which reads the full list. It requires slots numbered 1..numSlots,
 * the expected name and category in each listed slot, and an empty name with category -1
 * everywhere else. Most cases start from fillAll, so a slot that was emptied or left alone is
 * visible.
 */
#include "core/device/DeviceData.h"
#include "core/models/HalvornModel.h"
#include "core/models/TessaryData.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// A small model with the real category list keeps the tables readable.
DeviceInfo smallModel()
{
    // Taken as a copy of the shared info, so changing numSlots leaves the catalog's Halvorn at
    // 360.
    auto info = HalvornData::getDeviceInfo();
    info.numSlots = 10;
    return info;
}

juce::Array<DeviceSlot> slotRecords (const std::vector<DeviceSlot>& records)
{
    // Turns a brace-initialised vector into the juce::Array that setSlotList takes.
    return juce::Array<DeviceSlot> (records.data(), int (records.size()));
}

using Contents = std::map<int, std::pair<juce::String, int>>; // slot -> name, category

// Checks the list's shape and invariants, and that exactly `expected` slots are filled.
void expectContents (const juce::Array<DeviceSlot>& list, const DeviceInfo& info, const Contents& expected)
{
    // On a size mismatch the ASSERT returns from this helper only; the calling test carries on.
    ASSERT_EQ (list.size(), info.numSlots);

    for (int i = 0; i < list.size(); ++i)
    {
        const auto& entry = list.getReference (i);
        SCOPED_TRACE ("slot " + std::to_string (i + 1));
        EXPECT_EQ (entry.slot, i + 1);

        // Slots missing from expected must be empty with category -1.
        const auto found = expected.find (entry.slot);

        if (found == expected.end())
        {
            EXPECT_TRUE (entry.name.isEmpty()) << entry.name;
            EXPECT_EQ (entry.category, -1);
        }
        else
        {
            EXPECT_EQ (entry.name, found->second.first);
            EXPECT_EQ (entry.category, found->second.second);
        }
    }
}

// Fills every slot so that a test can see which ones an operation emptied or left alone.
Contents fillAll (DeviceData& data, const DeviceInfo& info)
{
    Contents contents;

    for (int slot = 1; slot <= info.numSlots; ++slot)
    {
        // Every slot gets a distinct name and the valid category slot % 19, so slot 4 holds "Old
        // 4" with 4 and slot 10 holds "Old 10" with 10.
        contents[slot] = {"Old " + juce::String (slot), slot % 19};
        data.setPreset (slot, contents[slot].first, contents[slot].second);
    }

    return contents;
}
} // namespace

TEST (DeviceData, StartsWithEveryDeviceSlotEmpty)
{
    const auto& halvorn = HalvornData::getDeviceInfo();
    DeviceData data (halvorn);
    const auto list = data.getSlotList();

    EXPECT_EQ (list.size(), 360);
    expectContents (list, halvorn, {});
}

TEST (DeviceData, SetSlotListReplacesEverything)
{
    struct Case
    {
        const char* what;
        std::vector<DeviceSlot> records;
        Contents expected;
    };

    // Each case starts from a filled device, so anything absent from expected proves setSlotList
    // emptied it. Slots outside 1..10 are dropped, and categories outside 0..18 become -1. A later
    // record for the same slot wins, even when its name is empty.
    const std::vector<Case> cases = {
        {"slots outside the device ignored",
         {{0, "Zero", 1}, {5, "Five", 2}, {11, "Eleven", 3}, {-1, "Minus", 4}},
         {{5, {"Five", 2}}}},
        {"empty name has no category", {{7, "", 3}}, {}},
        {"invalid categories dropped",
         {{1, "A", 19}, {2, "B", -5}, {3, "C", 255}, {4, "D", 0}, {5, "E", 18}},
         {{1, {"A", -1}}, {2, {"B", -1}}, {3, {"C", -1}}, {4, {"D", 0}}, {5, {"E", 18}}}},
        {"later record wins", {{3, "First", 1}, {3, "Second", 2}}, {{3, {"Second", 2}}}},
        {"later empty record empties", {{3, "First", 1}, {3, "", 2}}, {}},
        {"records in any order", {{10, "Ten", 4}, {1, "One", 5}}, {{1, {"One", 5}}, {10, {"Ten", 4}}}},
        {"no records", {}, {}},
    };

    const auto info = smallModel();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DeviceData data (info);
        fillAll (data, info);
        data.setSlotList (slotRecords (c.records));
        expectContents (data.getSlotList(), info, c.expected);
    }
}

TEST (DeviceData, SetPresetPatchesOneSlot)
{
    struct Case
    {
        const char* what;
        int slot;
        juce::String name;
        int category;
        Contents expected; // added to the empty device
    };

    // Run against the full 360-slot Halvorn, so 360 is the last valid slot and 361 is invalid. A
    // category of 25 or -1 stores -1 but keeps the name, while an empty name leaves the slot
    // empty.
    const std::vector<Case> cases = {
        {"valid", 12, "Warm Pad", 2, {{12, {"Warm Pad", 2}}}},
        {"category out of range", 12, "Warm Pad", 25, {{12, {"Warm Pad", -1}}}},
        {"no category", 12, "Warm Pad", -1, {{12, {"Warm Pad", -1}}}},
        {"first category", 1, "A", 0, {{1, {"A", 0}}}},
        {"last slot, last category", 360, "Z", 18, {{360, {"Z", 18}}}},
        {"empty name", 12, "", 4, {}},
        {"slot 0", 0, "X", 1, {}},
        {"slot beyond the device", 361, "X", 1, {}},
        {"negative slot", -3, "X", 1, {}},
    };

    const auto& info = HalvornData::getDeviceInfo();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DeviceData data (info);
        data.setPreset (c.slot, c.name, c.category);
        expectContents (data.getSlotList(), info, c.expected);
    }
}

TEST (DeviceData, SetPresetOverwritesFilledSlot)
{
    const auto info = smallModel();
    DeviceData data (info);
    auto contents = fillAll (data, info);

    // 30 is out of range, so slot 4 keeps the new name with category -1.
    data.setPreset (4, "New", 30);
    contents[4] = {"New", -1};
    expectContents (data.getSlotList(), info, contents);

    // An empty name empties slot 5 and drops its category, whatever category was passed.
    data.setPreset (5, "", 3);
    contents.erase (5);
    expectContents (data.getSlotList(), info, contents);
}

TEST (DeviceData, SetNamesKeepsCategories)
{
    struct Case
    {
        const char* what;
        juce::Array<int> slotNumbers;
        juce::StringArray names;
        std::map<int, juce::String> renamed;
    };

    // Names pair with slots by position: surplus names or slots are ignored, an invalid slot still
    // uses up its name, and a repeated slot takes the later name. Categories stay as fillAll set
    // them.
    const std::vector<Case> cases = {
        {"more slots than names", {2, 3, 4}, {"Two", "Three"}, {{2, "Two"}, {3, "Three"}}},
        {"more names than slots", {6}, {"Six", "Extra"}, {{6, "Six"}}},
        {"invalid slot keeps the pairing", {0, 3, 11}, {"Zero", "Three", "Eleven"}, {{3, "Three"}}},
        {"same slot twice", {8, 8}, {"Eight", "Acht"}, {{8, "Acht"}}},
        {"nothing", {}, {"Unused"}, {}},
    };

    const auto info = smallModel();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DeviceData data (info);
        auto contents = fillAll (data, info);
        data.setNames (c.slotNumbers, c.names);

        for (const auto& [slot, name] : c.renamed)
            contents[slot].first = name;

        expectContents (data.getSlotList(), info, contents);
    }
}

TEST (DeviceData, NamingAnEmptySlotLeavesItWithoutCategory)
{
    const auto info = smallModel();
    DeviceData data (info);
    // Slot 4 was empty, so naming it leaves category -1 rather than inventing one.
    data.setNames ({4}, {"Fresh"});
    expectContents (data.getSlotList(), info, {{4, {"Fresh", -1}}});
}

TEST (DeviceData, EmptyNameFromSetNamesEmptiesTheSlot)
{
    // An empty slot never carries a category, whichever operation emptied it.
    const auto info = smallModel();
    DeviceData data (info);
    auto contents = fillAll (data, info);

    data.setNames ({3}, {""});
    contents.erase (3);
    expectContents (data.getSlotList(), info, contents);
}

TEST (DeviceData, ClearSlotsEmptiesOnlyValidListedSlots)
{
    const auto info = smallModel();
    DeviceData data (info);
    auto contents = fillAll (data, info);

    // 0, 11 and -4 are outside 1..10 and ignored; 2, listed twice, is simply emptied.
    data.clearSlots ({0, 2, 2, 10, 11, -4});
    contents.erase (2);
    contents.erase (10);
    expectContents (data.getSlotList(), info, contents);

    // An empty list changes nothing.
    data.clearSlots ({});
    expectContents (data.getSlotList(), info, contents);
}

TEST (DeviceData, ClearEmptiesEverythingAfterAnySequence)
{
    const auto info = smallModel();
    DeviceData data (info);

    data.setSlotList (slotRecords ({{1, "A", 1}, {9, "B", 2}}));
    data.setPreset (4, "C", 3);
    data.setNames ({9, 5}, {"B2", "E"});
    data.clearSlots ({1});
    data.clear();
    expectContents (data.getSlotList(), info, {});

    // Clearing a device that is already empty must also leave every slot empty.
    data.clear();
    expectContents (data.getSlotList(), info, {});
}

TEST (DeviceData, ModelWithoutSlotsIgnoresEverything)
{
    // A default DeviceInfo gives a slot list of size 0, so every write below has nowhere to land.
    DeviceInfo none;
    DeviceData data (none);
    data.setPreset (1, "A", 0);
    data.setSlotList (slotRecords ({{1, "A", 0}}));
    data.setNames ({1}, {"A"});
    data.clearSlots ({1});
    EXPECT_TRUE (data.getSlotList().isEmpty());
}
