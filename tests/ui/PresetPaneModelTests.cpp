// The preset pane as the window drives it: its controls and list handed to its model, and what the
// model changes shown in the list (the rows' data alone is checked on the models in tests/core).

#include "PaneTestSupport.h"

#include <gtest/gtest.h>

#include <map>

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

TEST (PresetPaneKinds, LibraryOperationsAreIgnoredOnTheDevicePaneAndViceVersa)
{
    PresetPane device (PresetPane::Kind::device);
    device.setCurrentDevice (halvorn());
    device.addOrUpdateLibraryPreset (preset ("Stray"));
    EXPECT_TRUE (device.getLibrary().isEmpty());
    EXPECT_EQ (device.getNumRows(), 0);

    EXPECT_EQ (device.getLibraryModel(), nullptr);
    ASSERT_NE (device.getDeviceModel(), nullptr);

    PresetPane library (PresetPane::Kind::library);
    library.setCurrentDevice (halvorn());
    library.setDevice (slots ({{"Slot One", 0}}));
    library.repaintDeviceSlot (1, "Changed", 1);
    library.selectAllFilled();
    EXPECT_TRUE (library.getDevice().isEmpty());
    EXPECT_EQ (library.getNumRows(), 0);
    EXPECT_TRUE (library.getSelectedDeviceSlots().isEmpty());
    EXPECT_EQ (library.getDeviceModel(), nullptr);
    ASSERT_NE (library.getLibraryModel(), nullptr);
}

TEST_F (DevicePane, FilterControlsAndTheModelAgree)
{
    pane.setDevice (numberedSlots (6));
    auto& model = *pane.getDeviceModel();
    auto& box = pane.getCategoryBox();
    const auto notInLibraryId = box.getItemId (1);
    EXPECT_FALSE (box.isItemEnabled (notInLibraryId)) << "nothing compared yet";

    // What the user types and chooses reaches the model.
    setSearchText (pane, " Preset 1");
    chooseCategory (pane, 1);
    EXPECT_EQ (model.getFilter().getText(), " Preset 1");
    EXPECT_EQ (model.getFilter().category, 1);
    EXPECT_EQ (shownNames (pane), juce::StringArray ({"Preset 1"}));

    pane.getDeviceModel()->setMarks ({{2, SoundIdentity::Mark::notInLibrary}});
    EXPECT_TRUE (box.isItemEnabled (notInLibraryId));
    setSearchText (pane, "");
    box.setSelectedId (notInLibraryId, juce::sendNotificationSync);
    EXPECT_TRUE (model.isNotInLibraryOnly());
    EXPECT_EQ (shownSlots (pane), juce::Array<int>{2});

    // What the model changes on its own shows in the controls.
    pane.getDeviceModel()->setMarks ({});
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_FALSE (box.isItemEnabled (notInLibraryId));

    model.setFilter ("Preset 4", 4);
    EXPECT_EQ (pane.getSearchField().getText(), "Preset 4");
    EXPECT_EQ (box.getSelectedId(), 4 + 2);
    EXPECT_EQ (shownNames (pane), juce::StringArray ({"Preset 4"}));
}

TEST_F (DevicePane, NotInLibraryWithEverySoundSavedSaysSoAndAFilterStartsAtTheTop)
{
    pane.setDevice (numberedSlots (60));
    std::map<int, SoundIdentity::Mark> marks;
    for (int slot = 1; slot <= 60; ++slot)
        marks[slot] = SoundIdentity::Mark::saved;
    pane.getDeviceModel()->setMarks (marks);
    pane.getList().scrollToEnsureRowIsOnscreen (55);
    ASSERT_GT (pane.getList().getViewport()->getViewPositionY(), 0);
    EXPECT_EQ (pane.getAllInLibraryMessage(), "") << "rows are shown";

    auto& box = pane.getCategoryBox();
    box.setSelectedId (box.getItemId (1), juce::sendNotificationSync);
    EXPECT_EQ (pane.getNumRows(), 0);
    EXPECT_EQ (pane.getAllInLibraryMessage(), "Every preset on Halvorn is in the library");

    box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (pane.getNumRows(), 60);
    EXPECT_EQ (pane.getList().getViewport()->getViewPositionY(), 0) << "another filter starts at the top";
    EXPECT_EQ (pane.getAllInLibraryMessage(), "");
}

TEST_F (LibraryPane, TheListFollowsItsModel)
{
    auto& model = *pane.getLibraryModel();
    model.setPresets ({preset ("Alpha"), preset ("Charlie")});
    EXPECT_EQ (pane.getList().getModel()->getNumRows(), 2);

    // The user's selection reaches the model ...
    selectRows (pane, {1});
    const auto charlie = PaneFixtures::idOf (model.getPresets(), "Charlie");
    EXPECT_EQ (model.getSelectedIds(), juce::Array<int>{charlie});

    // ... and the model's rows and selection reach the list, with one callback each time.
    selectionCallbacks = 0;
    model.addOrUpdatePresets ({preset ("Bravo")});
    EXPECT_EQ (pane.getList().getModel()->getNumRows(), 3);
    EXPECT_TRUE (pane.getList().isRowSelected (2));
    EXPECT_EQ (pane.getList().getNumSelectedRows(), 1);
    EXPECT_EQ (selectionCallbacks, 1);

    model.selectKeys ({PaneFixtures::idOf (model.getPresets(), "Alpha")});
    EXPECT_TRUE (pane.getList().isRowSelected (0));
    EXPECT_EQ (pane.getList().getNumSelectedRows(), 1);
    EXPECT_EQ (selectionCallbacks, 2);

    model.setFolderList ({"/tmp/one", "/tmp/two"}, "/tmp/two", 1);
    EXPECT_EQ (pane.getSelectedFolder(), "/tmp/two");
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

TEST_F (DevicePane, StatesDecideListVisibilityAndSelection)
{
    pane.setDevice (numberedSlots (5));
    pane.setCurrentDevice (halvorn());
    selectRows (pane, {0});

    struct Case
    {
        DeviceState state;
        bool connecting;
        bool listVisible;
    };
    const Case cases[] = {
        {DeviceState::connected, false, true},    {DeviceState::connected, true, false},
        {DeviceState::noResponse, false, false},  {DeviceState::disconnected, false, false},
        {DeviceState::disconnected, true, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (static_cast<int> (c.state)) + (c.connecting ? " connecting" : ""));
        pane.setState (c.state);
        pane.setConnecting (c.connecting);
        EXPECT_EQ (pane.getList().isVisible(), c.listVisible);

        if (c.state == DeviceState::connected)
            EXPECT_EQ (pane.getList().getNumSelectedRows(), 1) << "waiting keeps the selection";
        else
            EXPECT_EQ (pane.getList().getNumSelectedRows(), 0);
    }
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

TEST_F (DevicePane, WhatOperationsSelectOnTheModelTheListShows)
{
    auto& model = *pane.getDeviceModel();
    pane.setDevice (numberedSlots (360));

    // Selected and scrolled to, as an upload shows its first slot.
    selectionCallbacks = 0;
    model.selectAndRevealKey (301);
    EXPECT_TRUE (pane.getList().isRowSelected (300));
    EXPECT_EQ (pane.getList().getNumSelectedRows(), 1);
    EXPECT_EQ (selectionCallbacks, 1);
    const auto position = pane.getList().getRowPosition (300, true);
    EXPECT_GE (position.getY(), 0);
    EXPECT_LE (position.getBottom(), pane.getList().getHeight());

    // A rename open on a row ends when the model picks other rows.
    pane.startRename (300);
    ASSERT_TRUE (pane.isRenaming());
    model.selectRunOfRows (10, 3);
    EXPECT_FALSE (pane.isRenaming());
    EXPECT_EQ (pane.getList().getNumSelectedRows(), 3);
    EXPECT_TRUE (pane.getList().isRowSelected (9));

    model.clearSelection();
    EXPECT_EQ (pane.getList().getNumSelectedRows(), 0);
    EXPECT_EQ (selectionCallbacks, 3);
}
