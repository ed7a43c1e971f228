// The preset pane's rows, filters and selection, driven through its public operations.

#include "PaneTestSupport.h"

#include "core/DumpFixtures.h"
#include "core/TempFolder.h"
#include "core/library/PresetFiles.h"

#include <gtest/gtest.h>

using namespace PaneTest;

namespace
{
struct DevicePane : ::testing::Test
{
    DevicePane()
    {
        pane.setSize (560, 600);
        pane.setCurrentDevice (halvorn());
        pane.setState (DeviceState::connected);
        pane.onSelectionChanged = [this] { ++selectionCallbacks; };
    }

    PresetPane pane{PresetPane::Kind::device};
    int selectionCallbacks = 0;
};

struct LibraryPane : ::testing::Test
{
    LibraryPane()
    {
        pane.setSize (560, 600);
        pane.setCurrentDevice (halvorn());
        pane.onSelectionChanged = [this] { ++selectionCallbacks; };
    }

    PresetPane pane{PresetPane::Kind::library};
    int selectionCallbacks = 0;
};
} // namespace

TEST_F (DevicePane, TextAndCategoryFilters)
{
    pane.setDevice (slots ({{"Warm Pad", 0}, {"", -1}, {"Deep Bass", 1}, {"", -1}, {"pad lead", 0}}));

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
        {"", 0, {"Warm Pad", "pad lead"}},
        {"lead", 0, {"pad lead"}},
        {"bass", 0, {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("text \"") + c.text + "\", category " + juce::String (c.category));
        setSearchText (pane, c.text);
        chooseCategory (pane, c.category);
        EXPECT_EQ (shownNames (pane), c.rows);
        EXPECT_EQ (pane.getNumRows(), c.rows.size());
    }
}

TEST_F (LibraryPane, FiltersSearchPresetNamesAndCategoryHidesUncategorised)
{
    pane.setLibrary ({preset ("Glass Keys", 3), preset ("moody.syx", "Moody Strings", -1),
                      preset ("keys-backup.syx", "Organ", 3), preset ("Soft Keys", -1)});

    struct Case
    {
        const char* text;
        int category;
        juce::StringArray rows;
        const char* countLine;
    };
    const Case cases[] = {
        {"", -1, {"Glass Keys", "Moody Strings", "Organ", "Soft Keys"}, "4 presets for this Device"},
        {"keys", -1, {"Glass Keys", "Soft Keys"}, "2 of 4 presets for this Device"},
        {"", 3, {"Glass Keys", "Organ"}, "2 of 4 presets for this Device"},
        {"soft", 3, {}, "0 of 4 presets for this Device"},
        {"  ", -1, {"Glass Keys", "Moody Strings", "Organ", "Soft Keys"}, "4 of 4 presets for this Device"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("text \"") + c.text + "\", category " + juce::String (c.category));
        setSearchText (pane, c.text);
        chooseCategory (pane, c.category);
        EXPECT_EQ (shownNames (pane), c.rows);
        EXPECT_EQ (pane.getCountLine(), c.countLine);
    }
}

TEST_F (LibraryPane, OnePresetIsCountedInTheSingular)
{
    pane.setLibrary ({preset ("Glass Keys", 3)});

    struct Case
    {
        const char* text;
        const char* countLine;
    };
    const Case cases[] = {{"", "1 preset for this Device"},
                          {"glass", "1 of 1 preset for this Device"},
                          {"organ", "0 of 1 preset for this Device"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        setSearchText (pane, c.text);
        EXPECT_EQ (pane.getCountLine(), c.countLine);
    }

    pane.setLibrary ({});
    setSearchText (pane, "");
    EXPECT_EQ (pane.getCountLine(), "0 presets for this Device");
}

TEST_F (LibraryPane, SelectionSurvivesRefilterWithOneCallback)
{
    pane.setLibrary (
        {preset ("Alpha Pad"), preset ("Bravo Bass"), preset ("Charlie Pad"), preset ("Delta Lead")});
    selectRows (pane, {0, 1, 3});
    const auto alpha = idOf (pane, "Alpha Pad");
    const auto delta = idOf (pane, "Delta Lead");

    selectionCallbacks = 0;
    setSearchText (pane, "a");
    EXPECT_EQ (selectionCallbacks, 1);
    EXPECT_EQ (pane.getSelectedLibraryIds(), (juce::Array<int>{alpha, idOf (pane, "Bravo Bass"), delta}));

    selectionCallbacks = 0;
    setSearchText (pane, "pad");
    EXPECT_EQ (selectionCallbacks, 1);
    EXPECT_EQ (shownNames (pane), juce::StringArray ({"Alpha Pad", "Charlie Pad"}));
    EXPECT_EQ (pane.getSelectedLibraryIds(), juce::Array<int>{alpha});
    EXPECT_TRUE (pane.getList().isRowSelected (0));
    EXPECT_FALSE (pane.getList().isRowSelected (1));

    // Rows hidden by the filter were deselected; they do not come back with it.
    setSearchText (pane, "");
    EXPECT_EQ (pane.getSelectedLibraryIds(), juce::Array<int>{alpha});
}

TEST_F (DevicePane, SelectionSurvivesRefilterBySlotNumber)
{
    pane.setDevice (slots ({{"Warm Pad", 0}, {"", -1}, {"Deep Bass", 1}, {"Pad Two", 0}}));
    selectRows (pane, {1, 2, 3});

    selectionCallbacks = 0;
    chooseCategory (pane, 0);
    EXPECT_EQ (selectionCallbacks, 1);
    EXPECT_EQ (pane.getSelectedDeviceSlots(), juce::Array<int>{4});
    EXPECT_EQ (pane.numSelected(), 1);
    EXPECT_EQ (pane.numSelectedFilled(), 1);
}

TEST_F (DevicePane, ScatteredSelectionOfThousandsSurvivesRefilter)
{
    juce::Array<DeviceSlot> many;
    for (int n = 1; n <= 3000; ++n)
        many.add ({n, (n % 2 == 0 ? "even " : "odd ") + juce::String (n), 0});
    pane.setDevice (many);

    setSearchText (pane, "even");
    pane.selectAllFilled();
    setSearchText (pane, "");

    const auto selected = pane.getSelectedDeviceSlots();
    ASSERT_EQ (selected.size(), 1500);
    for (auto slot : selected)
        EXPECT_EQ (slot % 2, 0);
}

TEST_F (DevicePane, SetCurrentDeviceKeepsCategoryOnlyForSameModel)
{
    struct Case
    {
        const DeviceInfo& next;
        int expectedCategory;
    };
    const Case cases[] = {{halvorn(), 4}, {delva(), -1}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.next.name);
        pane.setCurrentDevice (halvorn());
        chooseCategory (pane, 4);
        ASSERT_EQ (pane.getCategoryBox().getSelectedId(), 6);

        pane.setCurrentDevice (c.next);
        EXPECT_EQ (pane.getCategoryBox().getSelectedId() - 2, c.expectedCategory);
        // "All", "Not in library", then the categories.
        EXPECT_EQ (pane.getCategoryBox().getNumItems(), c.next.categoryNames.size() + 2);
        EXPECT_EQ (pane.getCategoryBox().getItemText (0), "Category: All");
        EXPECT_EQ (pane.getCategoryBox().getItemText (1), "Not in library");
    }
}

TEST_F (LibraryPane, IdsStayUniqueAcrossSetLibrary)
{
    pane.setLibrary ({preset ("One"), preset ("Two")});
    juce::Array<int> seen;
    for (const auto& p : pane.getLibrary())
        seen.add (p.id);

    pane.setLibrary ({preset ("One"), preset ("Three"), preset ("Four")});
    for (const auto& p : pane.getLibrary())
    {
        EXPECT_FALSE (seen.contains (p.id)) << p.name;
        seen.add (p.id);
    }

    pane.addOrUpdateLibraryPreset (preset ("Five"));
    EXPECT_FALSE (seen.contains (idOf (pane, "Five")));
}

TEST_F (LibraryPane, AddOrUpdateReplacesByFileAtSortedPlace)
{
    pane.setLibrary ({preset ("002_Bass.syx", "Bass", 1), preset ("010_Keys.syx", "Keys", 2),
                      preset ("Apple"), preset ("Zebra")});
    const auto oldKeys = idOf (pane, "Keys");

    // The same file with another name: one entry, with a fresh id, still in its slot's place.
    pane.addOrUpdateLibraryPreset (preset ("010_Keys.syx", "Aardvark Keys", 2));
    EXPECT_EQ (shownNames (pane), juce::StringArray ({"Bass", "Aardvark Keys", "Apple", "Zebra"}));
    EXPECT_NE (idOf (pane, "Aardvark Keys"), oldKeys);
    EXPECT_EQ (pane.getLibrary().size(), 4);

    // New files go to their sorted places: by slot prefix first, then by name ignoring case.
    pane.addOrUpdateLibraryPreset (preset ("001_First.syx", "First"));
    pane.addOrUpdateLibraryPreset (preset ("mango"));
    pane.addOrUpdateLibraryPreset (preset ("zz_last.syx", "Zz"));
    EXPECT_EQ (shownNames (pane),
               juce::StringArray ({"First", "Bass", "Aardvark Keys", "Apple", "mango", "Zebra", "Zz"}));
}

TEST_F (LibraryPane, ABatchIsMergedInOnePass)
{
    pane.setLibrary ({preset ("002_Bass.syx", "Bass", 1), preset ("Apple"), preset ("Zebra")});
    selectRows (pane, {2});

    // Out of order, one file twice (the later entry wins) and one replacing a row.
    pane.addOrUpdateLibraryPresets ({preset ("mango"), preset ("001_First.syx", "First"),
                                     preset ("002_Bass.syx", "Bass Two", 1),
                                     preset ("mango.syx", "Mango Two"), preset ("zz_last.syx", "Zz")});
    EXPECT_EQ (shownNames (pane),
               juce::StringArray ({"First", "Bass Two", "Apple", "Mango Two", "Zebra", "Zz"}));
    EXPECT_EQ (pane.getSelectedLibraryIds(), juce::Array<int>{idOf (pane, "Zebra")}) << "the selection stays";
}

TEST_F (LibraryPane, RemoveLibraryPresetsKeepsTheRestSelected)
{
    pane.setLibrary ({preset ("A"), preset ("B"), preset ("C")});
    selectRows (pane, {0, 2});

    pane.removeLibraryPresets ({idOf (pane, "A")});
    EXPECT_EQ (shownNames (pane), juce::StringArray ({"B", "C"}));
    EXPECT_EQ (pane.getSelectedLibraryIds(), juce::Array<int>{idOf (pane, "C")});
}

TEST (PresetPaneKinds, LibraryOperationsAreIgnoredOnTheDevicePaneAndViceVersa)
{
    PresetPane device (PresetPane::Kind::device);
    device.setCurrentDevice (halvorn());
    device.addOrUpdateLibraryPreset (preset ("Stray"));
    EXPECT_TRUE (device.getLibrary().isEmpty());
    EXPECT_EQ (device.getNumRows(), 0);

    PresetPane library (PresetPane::Kind::library);
    library.setCurrentDevice (halvorn());
    library.setDevice (slots ({{"Slot One", 0}}));
    library.repaintDeviceSlot (1, "Changed", 1);
    EXPECT_EQ (library.getDevice()[0].name, "Slot One");
    EXPECT_EQ (library.getNumRows(), 0);
    EXPECT_TRUE (library.getSelectedDeviceSlots().isEmpty());
}

TEST_F (DevicePane, SelectDeviceSlotRunStopsAtTheLastRow)
{
    pane.setDevice (numberedSlots (360));

    struct Case
    {
        int slot, count;
        juce::Array<int> selected;
    };
    const Case cases[] = {
        {359, 5, {359, 360}},
        {10, 3, {10, 11, 12}},
        {360, 1, {360}},
        {361, 2, {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.slot) + " x " + juce::String (c.count));
        pane.selectDeviceSlotRun (c.slot, c.count);
        EXPECT_EQ (pane.getSelectedDeviceSlots(), c.selected);
    }
}

TEST_F (DevicePane, SelectDeviceSlotRunCountsVisibleRows)
{
    pane.setDevice (numberedSlots (20));
    setSearchText (pane, "Preset");

    // Slots 3, 6, 9 are empty and hidden by the filter: the run takes the rows as shown.
    pane.selectDeviceSlotRun (2, 3);
    EXPECT_EQ (pane.getSelectedDeviceSlots(), (juce::Array<int>{2, 4, 5}));
}

TEST_F (DevicePane, SelectAllFilledSelectsFilledRowsWithOneCallback)
{
    pane.setDevice (numberedSlots (9));
    selectionCallbacks = 0;
    pane.selectAllFilled();

    EXPECT_EQ (selectionCallbacks, 1);
    EXPECT_EQ (pane.getSelectedDeviceSlots(), (juce::Array<int>{1, 2, 4, 5, 7, 8}));
    EXPECT_EQ (pane.numSelectedFilled(), 6);
}

TEST_F (DevicePane, FollowDeviceSlotOnlyMovesToRowsOutOfView)
{
    pane.setDevice (numberedSlots (360));
    pane.selectDeviceSlotRow (2);
    ASSERT_EQ (pane.getSelectedDeviceSlots(), juce::Array<int>{2});

    pane.followDeviceSlot (5);
    EXPECT_EQ (pane.getSelectedDeviceSlots(), juce::Array<int>{2});

    pane.followDeviceSlot (300);
    EXPECT_EQ (pane.getSelectedDeviceSlots(), juce::Array<int>{300});
    const auto position = pane.getList().getRowPosition (299, true);
    EXPECT_GE (position.getY(), 0);
    EXPECT_LE (position.getBottom(), pane.getList().getHeight());
}

TEST_F (DevicePane, RepaintDeviceSlotUpdatesInPlaceOrRefilters)
{
    pane.setDevice (slots ({{"Warm Pad", 0}, {"", -1}, {"Deep Bass", 1}}));
    const auto freeBefore = pane.getTotalSlots() - pane.getUsedSlots();

    pane.repaintDeviceSlot (2, "Sub Bass", 1);
    EXPECT_EQ (shownNames (pane), juce::StringArray ({"Warm Pad", "Sub Bass", "Deep Bass"}));
    EXPECT_EQ (pane.getDevice()[1].name, "Sub Bass");
    EXPECT_EQ (pane.getCountLine(), juce::String (freeBefore - 1) + " free");

    // With a filter on, a slot that starts or stops matching enters or leaves the rows.
    setSearchText (pane, "bass");
    pane.repaintDeviceSlot (1, "Bass Pad", 0);
    pane.repaintDeviceSlot (3, "", -1);
    EXPECT_EQ (shownNames (pane), juce::StringArray ({"Bass Pad", "Sub Bass"}));

    pane.repaintDeviceSlot (99, "Nowhere", 0);
    EXPECT_EQ (pane.getDevice().size(), 3);
}

TEST_F (DevicePane, StatesDecideListVisibilityAndTexts)
{
    pane.setDevice (numberedSlots (5));
    pane.setCurrentDevice (halvorn());
    selectRows (pane, {0});
    pane.setDisconnectedMessage ("Halvorn is in use", "Another window drives it.");

    struct Case
    {
        DeviceState state;
        bool connecting;
        bool listVisible;
        juce::String countLine, headline;
    };
    const Case cases[] = {
        {DeviceState::connected, false, true, "356 free", "Halvorn is in use"},
        {DeviceState::connected, true, false, "356 free", "Halvorn is in use"},
        {DeviceState::noResponse, false, false, "not responding", "Halvorn not responding"},
        {DeviceState::disconnected, false, false, "offline", "Halvorn is in use"},
        {DeviceState::disconnected, true, false, "offline", "Halvorn is in use"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (static_cast<int> (c.state)) + (c.connecting ? " connecting" : ""));
        pane.setState (c.state);
        pane.setConnecting (c.connecting);
        EXPECT_EQ (pane.getList().isVisible(), c.listVisible);
        EXPECT_EQ (pane.getCountLine(), c.countLine);
        EXPECT_EQ (pane.getDisconnectedHeadline(), c.headline);

        if (c.state != DeviceState::connected)
        {
            EXPECT_EQ (pane.numSelected(), 0);
        }
    }

    EXPECT_EQ (pane.getDisconnectedDetail(), "Another window drives it.");
    pane.setDisconnectedMessage ({}, {});
    EXPECT_EQ (pane.getDisconnectedHeadline(), "No device connected");
    EXPECT_EQ (pane.getDisconnectedDetail(), "Plug your device in to browse and transfer presets.");
    pane.setState (DeviceState::noResponse);
    EXPECT_EQ (pane.getDisconnectedDetail(),
               "The device isn't answering. Try reconnecting or updating its firmware.");
}

TEST_F (DevicePane, ConnectingAnimationTurnsAndStops)
{
    pane.setConnecting (true);
    EXPECT_TRUE (WidgetTest::pumpUntil ([this] { return pane.getSpinnerPhase() > 1.0f; }, 2000));

    // Keeps turning past a full circle, always within one turn.
    EXPECT_TRUE (WidgetTest::pumpUntil ([this] { return pane.getSpinnerPhase() < 1.0f; }, 3000));
    EXPECT_LT (pane.getSpinnerPhase(), 6.2831855f);

    pane.setConnecting (false);
    EXPECT_EQ (pane.getSpinnerPhase(), 0.0f);
    WidgetTest::pump (100);
    EXPECT_EQ (pane.getSpinnerPhase(), 0.0f);
}

TEST (PresetPaneLibraryFolder, ScannedFolderFillsTheRows)
{
    TempFolder folder;
    const auto& model = halvorn();
    DumpFixtures::writeBytes (folder / "Glass Keys.syx",
                              DumpFixtures::concat (DumpFixtures::makeDump (model, "Glass Keys", 3)));
    DumpFixtures::writeBytes (folder / "012_Deep Bass.syx",
                              DumpFixtures::concat (DumpFixtures::makeDump (model, "Deep Bass", 1)));
    DumpFixtures::writeBytes (folder / "renamed.syx",
                              DumpFixtures::concat (DumpFixtures::makeDump (model, "Airy Pad", 3)));
    DumpFixtures::writeBytes (folder / "broken.syx", {0xf0, 0x00, 0xf7});

    PresetPane pane (PresetPane::Kind::library);
    pane.setSize (560, 600);
    pane.setCurrentDevice (model);
    pane.setLibrary (PresetFiles::scanLibrary (model, folder.get()));

    EXPECT_EQ (shownNames (pane), juce::StringArray ({"Deep Bass", "Airy Pad", "Glass Keys"}));
    chooseCategory (pane, 3);
    EXPECT_EQ (shownNames (pane), juce::StringArray ({"Airy Pad", "Glass Keys"}));
    EXPECT_EQ (pane.getCountLine(), "2 of 3 presets for this Device");
}

TEST (PresetPaneLayout, CategoryColumnFollowsContentWidth)
{
    PresetPane pane (PresetPane::Kind::device);

    struct Case
    {
        int width, column;
    };
    const Case cases[] = {{200, 110}, {394, 110}, {400, 112}, {500, 140}, {569, 159}, {570, 160}, {900, 160}};

    for (const auto& c : cases)
        EXPECT_EQ (pane.categoryColumnWidth (c.width), c.column) << c.width;
}

TEST (PresetPaneLayout, FilterRowKeepsItsPlaceWhetherOrNotTheScrollBarShows)
{
    PresetPane pane (PresetPane::Kind::device);
    pane.setCurrentDevice (halvorn());
    pane.setState (DeviceState::connected);
    pane.setSize (560, 600);

    pane.setDevice (numberedSlots (3));
    pane.resized();
    ASSERT_FALSE (pane.getList().getVerticalScrollBar().isVisible());
    const auto boxWithoutBar = pane.getCategoryBox().getBounds();
    const auto fieldWithoutBar = pane.getSearchField().getBounds();

    pane.setDevice (numberedSlots (360));
    pane.resized();
    ASSERT_TRUE (pane.getList().getVerticalScrollBar().isVisible());
    EXPECT_EQ (pane.getCategoryBox().getBounds(), boxWithoutBar);
    EXPECT_EQ (pane.getSearchField().getBounds(), fieldWithoutBar);

    // The box sits exactly above the rows' category column, which ends 14 pixels before the
    // content's right edge.
    const auto contentRight = pane.getList().getX() + pane.presetContentWidth();
    EXPECT_EQ (boxWithoutBar.getRight(), contentRight - 14);
    EXPECT_EQ (boxWithoutBar.getWidth(), pane.categoryColumnWidth (pane.presetContentWidth()));
}
