// The Device pane's slots, filters, marks, selection, state texts and counts, without a window.

#include "PaneFixtures.h"

#include <gtest/gtest.h>

using namespace PaneFixtures;

namespace
{
// Each test starts with the Halvorn as the current device and the model connected. This matters
// because setting any other state drops the selection.
struct DevicePaneData : ::testing::Test
{
    DevicePaneData()
    {
        model.setCurrentDevice (halvorn());
        model.setState (DeviceState::connected);
    }

    DevicePaneModel model;
};

using Mark = SoundIdentity::Mark;
} // namespace

// The cases expect the text filter to be trimmed and case-insensitive, and a blank text to show
// every row. Empty slots show as "<empty>" and drop out under any text or category. A category of
// -1 applies no category filter.
TEST_F (DevicePaneData, TextAndCategoryFilters)
{
    // The two empty slots carry categories 0 and -1, which lets the category cases show that
    // neither counts as category 0.
    model.setSlots (slots ({{"Warm Pad", 0}, {"", 0}, {"Deep Bass", 1}, {"", -1}, {"pad lead", 0}}));

    struct Case
    {
        const char* text;
        int category;
        juce::StringArray rows;
    };
    const Case cases[] = {
        {"", -1, {"Warm Pad", "<empty>", "Deep Bass", "<empty>", "pad lead"}},
        {"   ", -1, {"Warm Pad", "<empty>", "Deep Bass", "<empty>", "pad lead"}},
        {"a", -1, {"Warm Pad", "Deep Bass", "pad lead"}},
        {" PAD ", -1, {"Warm Pad", "pad lead"}},
        // An empty slot is never of a category, whatever it was left with.
        {"", 0, {"Warm Pad", "pad lead"}},
        {"lead", 0, {"pad lead"}},
        {"bass", 0, {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("text \"") + c.text + "\", category " + juce::String (c.category));
        model.setFilter (c.text, c.category);
        EXPECT_EQ (shownNames (model), c.rows);
        EXPECT_EQ (model.getNumRows(), c.rows.size());
    }
}

// With notInLibraryOnly set, only slots marked notInLibrary pass and the category is ignored. The
// text still narrows the rows: "5" leaves only slot 5.
TEST_F (DevicePaneData, NotInLibraryFilterShowsTheSlotsMarkedSo)
{
    model.setSlots (numberedSlots (6));
    model.setMarks (
        {{1, Mark::saved}, {2, Mark::notInLibrary}, {4, Mark::savedUnderOtherName}, {5, Mark::notInLibrary}});
    EXPECT_EQ (model.getMark (2), Mark::notInLibrary);
    EXPECT_EQ (model.getMark (3), Mark::none);
    EXPECT_TRUE (model.anyNotInLibrary());

    struct Case
    {
        const char* text;
        int category;
        bool notInLibraryOnly;
        juce::Array<int> slots;
    };
    const Case cases[] = {
        {"", -1, true, {2, 5}},
        // The choice takes the category's place in the box.
        {"", 4, true, {2, 5}},
        {"5", -1, true, {5}},
        {"", -1, false, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + " " + juce::String (c.category) +
                      (c.notInLibraryOnly ? " not in library" : ""));
        model.setFilter (c.text, c.category, c.notInLibraryOnly);
        juce::Array<int> shown;
        for (const auto& slot : model.getShownSlots())
            shown.add (slot.slot);
        EXPECT_EQ (shown, c.slots);
        EXPECT_EQ (model.isNotInLibraryOnly(), c.notInLibraryOnly);
    }

    // The marks going away take the filter with them, and every slot is shown again; it is
    // reported so the box can follow.
    model.showNotInLibraryOnly (true);
    ASSERT_EQ (shownNames (model), juce::StringArray ({"Preset 2", "Preset 5"}));
    ChangeLog log (model);
    // Clearing the marks reports two changes, one for the marks and one for the filter that was
    // turned off with them.
    model.setMarks ({});
    EXPECT_FALSE (model.isNotInLibraryOnly());
    EXPECT_EQ (model.getNumRows(), 6);
    EXPECT_FALSE (model.hasMarks());
    EXPECT_EQ (log.count (PaneChange::What::marks), 1);
    EXPECT_EQ (log.count (PaneChange::What::filter), 1);
}

TEST_F (DevicePaneData, SelectionByTheSlotNumberSurvivesRefilterAndSlotChanges)
{
    // Rows 1, 2 and 3 are slots 2, 3 and 4. Slot 2 is empty, so three are selected but only two
    // are filled.
    model.setSlots (slots ({{"Warm Pad", 0}, {"", -1}, {"Deep Bass", 1}, {"Pad Two", 0}}));
    model.setSelectedRows (rows ({1, 2, 3}));
    EXPECT_EQ (model.numSelected(), 3);
    EXPECT_EQ (model.numSelectedFilled(), 2);

    // Category 0 shows slots 1 and 4. The selection keeps slot 4, now at row 1, and drops the
    // empty slot 2 and slot 3, which no longer shows.
    model.setFilter ("", 0);
    EXPECT_EQ (model.getSelectedSlots(), juce::Array<int>{4});
    EXPECT_TRUE (model.getSelectedRows().contains (1));
    EXPECT_EQ (model.numSelected(), 1);
    EXPECT_EQ (model.numSelectedFilled(), 1);

    // A slot that starts matching comes in above the selected one, which keeps its selection.
    model.updateSlot (1, "Other", 1);
    // Slot 1 moving to category 1 takes it out of the rows, so slot 3 entering still leaves slot 4
    // at row 1.
    model.updateSlot (3, "Bass Pad", 0);
    EXPECT_EQ (shownNames (model), juce::StringArray ({"Bass Pad", "Pad Two"}));
    EXPECT_EQ (model.getSelectedSlots(), juce::Array<int>{4});
    EXPECT_TRUE (model.getSelectedRows().contains (1));

    // A whole new slot list keeps the selection on the same slot numbers.
    model.setFilter ("", -1);
    // numberedSlots leaves every third slot empty, so slot 4 is filled in the new list and stays
    // selected.
    model.setSlots (numberedSlots (4));
    EXPECT_EQ (model.getSelectedSlots(), juce::Array<int>{4});
}

// Selecting the 1500 even slots under a filter and then clearing the filter must keep exactly
// those slots, which the parity check confirms.
TEST_F (DevicePaneData, ScatteredSelectionOfThousandsSurvivesRefilter)
{
    juce::Array<DeviceSlot> many;
    for (int n = 1; n <= 3000; ++n)
        many.add ({n, (n % 2 == 0 ? "even " : "odd ") + juce::String (n), 0});
    model.setSlots (many);

    model.setFilter ("even", -1);
    // selectAllFilled acts only on the shown rows, so the odd slots hidden by the filter are not
    // selected.
    model.selectAllFilled();
    model.setFilter ("", -1);

    const auto selected = model.getSelectedSlots();
    ASSERT_EQ (selected.size(), 1500);
    for (auto slot : selected)
        EXPECT_EQ (slot % 2, 0);
}

TEST_F (DevicePaneData, SelectAllFilledAndSelectKeysReportOneChange)
{
    model.setSlots (numberedSlots (9));
    ChangeLog log (model);

    // Slots 3, 6 and 9 are the empty ones in numberedSlots (9), so they are skipped.
    model.selectAllFilled();
    EXPECT_EQ (model.getSelectedSlots(), (juce::Array<int>{1, 2, 4, 5, 7, 8}));
    EXPECT_EQ (model.numSelectedFilled(), 6);

    // selectKeys replaces the selection, ignores slot 99, which does not exist, and returns slots
    // in order. Slot 3 is empty, so one of the two is filled. Each call reports a single selection
    // change.
    model.selectKeys ({8, 3, 99});
    EXPECT_EQ (model.getSelectedSlots(), (juce::Array<int>{3, 8}));
    EXPECT_EQ (model.numSelectedFilled(), 1);
    EXPECT_EQ (log.changes,
               (std::vector<PaneChange::What>{PaneChange::What::selection, PaneChange::What::selection}));
}

// runOfRows starts at the row showing the given slot and takes up to count shown rows, returning
// row indexes. It returns nothing for a slot that is not shown or for a count of 0. Example: slot
// 359 is row 358, and five rows from there run past row 359, the last of 360, so only two come
// back.
TEST_F (DevicePaneData, RunOfRowsStopsAtTheLastRowAndCountsShownRows)
{
    model.setSlots (numberedSlots (360));

    struct Case
    {
        const char* text;
        int slot, count;
        juce::Array<int> rows;
    };
    const Case cases[] = {
        {"", 359, 5, {358, 359}},
        {"", 10, 3, {9, 10, 11}},
        {"", 360, 1, {359}},
        {"", 361, 2, {}},
        {"", 10, 0, {}},
        // Slots 3, 6, 9 are empty and hidden by the filter: the run takes the rows as shown.
        {"Preset", 2, 3, {1, 2, 3}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + " " + juce::String (c.slot) + " x " + juce::String (c.count));
        model.setFilter (c.text, -1);
        const auto run = model.runOfRows (c.slot, c.count);
        juce::Array<int> got;
        for (int i = 0; i < run.size(); ++i)
            got.add (run[i]);
        EXPECT_EQ (got, c.rows);
    }

    model.setFilter ("Preset", -1);
    // With slots 3, 6 and 9 hidden, rows 1 to 3 hold slots 2, 4 and 5.
    model.setSelectedRows (model.runOfRows (2, 3));
    EXPECT_EQ (model.getSelectedSlots(), (juce::Array<int>{2, 4, 5}));
}

// updateSlot changes one slot by its number and reports a single row change when the shown rows
// stay the same. Filling an empty slot lowers the free count by one. An unknown slot number
// changes nothing and reports nothing.
TEST_F (DevicePaneData, UpdateSlotChangesTheRowInPlaceOrRefilters)
{
    model.setSlots (slots ({{"Warm Pad", 0}, {"", -1}, {"Deep Bass", 1}}));
    const auto freeBefore = model.getTotalSlots() - model.getUsedSlots();
    ChangeLog log (model);

    model.updateSlot (2, "Sub Bass", 1);
    EXPECT_EQ (shownNames (model), juce::StringArray ({"Warm Pad", "Sub Bass", "Deep Bass"}));
    EXPECT_EQ (model.getSlots()[1].name, "Sub Bass");
    EXPECT_EQ (model.getCountLine(), juce::String (freeBefore - 1) + " free");
    EXPECT_EQ (log.changes, std::vector<PaneChange::What>{PaneChange::What::row});

    // With a filter on, a slot that starts or stops matching enters or leaves the rows.
    model.setFilter ("bass", -1);
    // Under "bass", slot 1 renamed "Bass Pad" enters the rows and slot 3, emptied, leaves them.
    model.updateSlot (1, "Bass Pad", 0);
    model.updateSlot (3, "", -1);
    EXPECT_EQ (shownNames (model), juce::StringArray ({"Bass Pad", "Sub Bass"}));

    log.changes.clear();
    model.updateSlot (99, "Nowhere", 0);
    EXPECT_EQ (model.getSlots().size(), 3);
    EXPECT_TRUE (log.changes.empty());
}

// The headline given to setDisconnectedMessage is used in the connected and disconnected states,
// while noResponse gets its own. The count line and whether the selection stays follow the state.
TEST_F (DevicePaneData, StatesDecideTheTextsAndDropTheSelection)
{
    model.setSlots (numberedSlots (5));
    model.setDisconnectedMessage ("Halvorn is in use", "Another window drives it.");

    struct Case
    {
        DeviceState state;
        juce::String countLine, headline;
    };
    // "356 free" is the device's slot total less the four filled slots among the five.
    const Case cases[] = {
        {DeviceState::connected, "356 free", "Halvorn is in use"},
        {DeviceState::noResponse, "not responding", "Halvorn not responding"},
        {DeviceState::connected, "356 free", "Halvorn is in use"},
        {DeviceState::disconnected, "offline", "Halvorn is in use"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (static_cast<int> (c.state));
        model.setSelectedRows (rows ({0}));
        model.setState (c.state);
        EXPECT_EQ (model.getState(), c.state);
        EXPECT_EQ (model.getCountLine(), c.countLine);
        EXPECT_EQ (model.getDisconnectedHeadline(), c.headline);
        // Only the connected state keeps the selection made just before setState.
        EXPECT_EQ (model.numSelected(), c.state == DeviceState::connected ? 1 : 0);
    }

    EXPECT_EQ (model.getDisconnectedDetail(), "Another window drives it.");
    // Empty texts fall back to the default headline and detail. noResponse then has its own detail
    // text.
    model.setDisconnectedMessage ({}, {});
    EXPECT_EQ (model.getDisconnectedHeadline(), "No device connected");
    EXPECT_EQ (model.getDisconnectedDetail(), "Plug your device in to browse and transfer presets.");
    model.setState (DeviceState::noResponse);
    EXPECT_EQ (model.getDisconnectedDetail(),
               "The device isn't answering. Try reconnecting or updating its firmware.");
}

// Setting a value the model already holds reports nothing; each setter given a different value
// reports one change.
TEST_F (DevicePaneData, ReportsOnlyRealChanges)
{
    ChangeLog log (model);
    model.setState (DeviceState::connected);
    model.setConnecting (false);
    model.setDisconnectedMessage ({}, {});
    model.setMarks ({});
    model.showNotInLibraryOnly (false);
    EXPECT_TRUE (log.changes.empty());

    model.setConnecting (true);
    model.setDisconnectedMessage ("In use", "");
    EXPECT_TRUE (model.isConnecting());
    EXPECT_EQ (log.changes,
               (std::vector<PaneChange::What>{PaneChange::What::connecting, PaneChange::What::texts}));
}

// The category filter survives a switch only to an instrument of the same model, and only when the
// not-in-library filter was off. The not-in-library filter is dropped in all three cases, and each
// switch reports a device change followed by a rows change.
TEST_F (DevicePaneData, CategoryStaysOnlyForAnotherInstrumentOfTheSameModel)
{
    struct Case
    {
        const DeviceInfo& next;
        bool notInLibraryBefore;
        int category;
    };
    // The third case sets category 4 together with notInLibraryOnly, and the category is still
    // reset to -1.
    const Case cases[] = {{halvorn(), false, 4}, {delva(), false, -1}, {halvorn(), true, -1}};
    model.setMarks ({{1, Mark::notInLibrary}});

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.next.name + (c.notInLibraryBefore ? " from not in library" : ""));
        model.setCurrentDevice (halvorn());
        model.setFilter ("", 4, c.notInLibraryBefore);
        ChangeLog log (model);
        model.setCurrentDevice (c.next);
        EXPECT_EQ (model.getFilter().category, c.category);
        EXPECT_FALSE (model.isNotInLibraryOnly());
        EXPECT_EQ (model.getTotalSlots(), c.next.numSlots);
        EXPECT_EQ (log.changes,
                   (std::vector<PaneChange::What>{PaneChange::What::device, PaneChange::What::rows}));
    }
}
