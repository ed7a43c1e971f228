/*
 * Drives a DragSelectListBox on the desktop with mouse events sent through its window and checks
 * the selection, the auto-scroll timer and the onDragOut callback. The fixture gives the list a
 * 40-row model with 36-pixel rows in a 300 by 360 box with multiple selection on, and counts
 * drag-outs. inRow aims at a row and selected reads the selection as an array. The list and its
 * selection last across the cases of a test, so each table-driven test resets the selection before
 * every case.
 */
#include "WidgetTestSupport.h"

#include "ui/DragSelectListBox.h"

#include <gtest/gtest.h>

namespace
{
// A model whose row count a test can change; it draws nothing and counts selection changes.
class Rows : public juce::ListBoxModel
{
public:
    int getNumRows() override { return count; }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    void selectedRowsChanged (int) override { ++selectionChanges; }

    int count = 40;
    int selectionChanges = 0;
};

struct ListFixture : ::testing::Test
{
    ListFixture()
    {
        list.setModel (&rows);
        list.setRowHeight (rowHeight);
        list.setMultipleSelectionEnabled (true);
        list.setSize (300, 360);
        // Counted so each test can check how many times a press was handed over by leaving the
        // list sideways.
        list.onDragOut = [this] (const juce::MouseEvent&) { ++dragOuts; };
    }

    ~ListFixture() override { list.setModel (nullptr); }

    // The centre of the row's rectangle in the list's coordinates, moved 50 pixels left and dy
    // down: with no scrolling, row 2's centre is at y = 2 × 36 + 18 = 90.
    juce::Point<int> inRow (int row, int dy = 0)
    {
        return list.getRowPosition (row, true).getCentre().translated (-50, dy);
    }

    juce::Array<int> selected() const
    {
        juce::Array<int> result;
        const auto rowsSelected = list.getSelectedRows();
        for (int i = 0; i < rowsSelected.size(); ++i)
            result.add (rowsSelected[i]);
        return result;
    }

    // Inclusive at both ends: range (2, 6) gives 2, 3, 4, 5, 6, and first above last gives an
    // empty array.
    static juce::Array<int> range (int first, int last)
    {
        juce::Array<int> result;
        for (int row = first; row <= last; ++row)
            result.add (row);
        return result;
    }

    static constexpr int rowHeight = 36;
    Rows rows;
    DragSelectListBox list;
    // Declared after list, so the list exists when it is put on the desktop, and the window is
    // destroyed before the list.
    WidgetTest::OnDesktop window{list};
    int dragOuts = 0;
};
} // namespace

TEST_F (ListFixture, DraggingAcrossRowsSelectsTheRunFromTheAnchor)
{
    struct Case
    {
        const char* name;
        int pressRow;
        std::vector<int> path;
        juce::Array<int> expected;
    };
    // The run always goes from the pressed row to the row the drag ended on: "down then back"
    // shrinks from 2–8 to 2–4, and "across the anchor" ends at 3, above the pressed row 5, giving
    // 3 to 5.
    const Case cases[] = {{"down", 2, {4, 6}, range (2, 6)},
                          {"up", 6, {3, 1}, range (1, 6)},
                          {"down then back towards the anchor", 2, {8, 4}, range (2, 4)},
                          {"across the anchor", 5, {8, 3}, range (3, 5)}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        list.deselectAllRows();
        WidgetTest::press (list, inRow (c.pressRow));
        for (auto row : c.path)
            WidgetTest::dragTo (list, inRow (row));

        EXPECT_EQ (selected(), c.expected) << "while dragging";
        WidgetTest::release (list, inRow (c.path.back()));
        EXPECT_EQ (selected(), c.expected) << "after the release";
        // Once the button is released the auto-scroll timer must be stopped.
        EXPECT_FALSE (list.isTimerRunning());
    }
    EXPECT_EQ (dragOuts, 0);
}

TEST_F (ListFixture, MovingARowOfAMultipleSelectionDragsTheSelection)
{
    struct Case
    {
        const char* name;
        juce::Array<int> before;
        int pressRow;
        std::vector<int> path;
        int expectedDragOuts;
        juce::Array<int> after;
    };
    // Pressing a row of a selection of two or more and moving hands the press over once through
    // onDragOut and leaves the selection unchanged; pressing the only selected row or an
    // unselected one starts a new run from that row.
    const Case cases[] = {
        {"down from a row of a run", range (1, 8), 4, {6, 9}, 1, range (1, 8)},
        {"up from a row of a scattered selection", {2, 5, 7}, 5, {3, 1}, 1, {2, 5, 7}},
        {"down from the only selected row", {4}, 4, {6}, 0, range (4, 6)},
        {"down from a row beside a multiple selection", {1, 2}, 4, {6}, 0, range (4, 6)},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dragOuts = 0;
        list.deselectAllRows();
        for (auto row : c.before)
            list.selectRow (row, true, false);

        WidgetTest::press (list, inRow (c.pressRow));
        for (auto row : c.path)
            WidgetTest::dragTo (list, inRow (row));

        EXPECT_EQ (dragOuts, c.expectedDragOuts);
        EXPECT_EQ (selected(), c.after) << "while dragging";
        WidgetTest::release (list, inRow (c.path.back()));
        EXPECT_EQ (selected(), c.after) << "after the release";
        EXPECT_FALSE (list.isTimerRunning());
    }
}

TEST_F (ListFixture, SmallOrSidewaysMovementsChangeNothing)
{
    struct Case
    {
        const char* name;
        juce::ModifierKeys buttons;
        juce::Point<int> press;
        juce::Point<int> to;
    };
    // 16 pixels below row 2's centre, which is 2 pixels above its bottom edge, so little movement
    // crosses into row 3: 5 pixels down should stay under the threshold, and 60 right with 20 down
    // is more sideways than down.
    const auto bottomOfRow2 = inRow (2, rowHeight / 2 - 2);
    const Case cases[] = {
        {"under the threshold into the next row", juce::ModifierKeys::leftButtonModifier, bottomOfRow2,
         bottomOfRow2.translated (0, 5)},
        {"mostly sideways into the next row", juce::ModifierKeys::leftButtonModifier, bottomOfRow2,
         bottomOfRow2.translated (60, 20)},
        {"right button", juce::ModifierKeys::rightButtonModifier, inRow (2), inRow (6)},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        list.selectRow (2);
        WidgetTest::press (list, c.press, c.buttons);
        WidgetTest::dragTo (list, c.to, c.buttons);
        WidgetTest::release (list, c.to);
        // Every case must leave only row 2 selected: none starts a run.
        EXPECT_EQ (selected(), juce::Array<int> ({2}));
    }
}

TEST_F (ListFixture, HoldingBelowTheListScrollsAndExtendsToTheLastRow)
{
    WidgetTest::press (list, inRow (1));
    // Two pixels above the bottom edge, still inside the list; the press then stays held there
    // while the list scrolls.
    WidgetTest::dragTo (list, {100, list.getHeight() - 2});
    const auto lastRow = rows.count - 1;

    // The scrolling runs on a timer, so the message loop is pumped until the last row is selected,
    // with 5000 as the limit.
    ASSERT_TRUE (WidgetTest::pumpUntil ([this, lastRow] { return list.isRowSelected (lastRow); }, 5000));
    EXPECT_GT (list.getViewport()->getViewPositionY(), 0);
    EXPECT_EQ (selected(), range (1, lastRow));

    WidgetTest::release (list, {100, list.getHeight() - 2});
    EXPECT_FALSE (list.isTimerRunning());
}

TEST_F (ListFixture, HoldingAboveTheListScrollsBackUpToRowZero)
{
    // Scrolled to the end first so the press lands on a row past 20 and the drag above the list
    // has rows to scroll back through.
    list.scrollToEnsureRowIsOnscreen (rows.count - 1);
    const auto from = list.getRowContainingPosition (100, list.getHeight() - 20);
    ASSERT_GT (from, 20);

    WidgetTest::press (list, {100, list.getHeight() - 20});
    // Thirty pixels above the list's top edge, outside it.
    WidgetTest::dragTo (list, {100, -30});

    ASSERT_TRUE (WidgetTest::pumpUntil ([this] { return list.isRowSelected (0); }, 5000));
    EXPECT_EQ (list.getViewport()->getViewPositionY(), 0);
    EXPECT_EQ (selected(), range (0, from));
    WidgetTest::release (list, {100, -30});
}

TEST_F (ListFixture, DragOutFiresOnceOnASidewaysExitDuringAPress)
{
    struct Case
    {
        const char* name;
        juce::Point<int> press;
        std::vector<juce::Point<int>> path;
        int expectedDragOuts;
    };
    const auto row3 = inRow (3);
    // Only a press on a row followed by leaving through the left or right side hands over, and
    // only once however the mouse moves afterwards. Leaving through the bottom does not, nor does
    // a press at y 1450, past the 1440 pixels the 40 rows take, nor a press on the scroll bar.
    const Case cases[] = {
        {"left, before the threshold", row3, {{-2, row3.y}}, 1},
        {"right, then further movement",
         row3,
         {{list.getWidth() + 40, row3.y}, {list.getWidth() + 80, row3.y + 100}, row3},
         1},
        {"out of the bottom", row3, {{row3.x, list.getHeight() + 40}}, 0},
        {"press below the last row", {100, 40 * rowHeight + 10}, {{-20, 40 * rowHeight + 10}}, 0},
        {"press on the scroll bar", {list.getWidth() - 3, 100}, {{list.getWidth() + 30, 100}}, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dragOuts = 0;
        list.selectRow (3);
        WidgetTest::press (list, c.press);
        for (auto p : c.path)
            WidgetTest::dragTo (list, p);
        WidgetTest::release (list, c.path.back());

        EXPECT_EQ (dragOuts, c.expectedDragOuts);
        // Checked only when a hand-over happened: the handed-over press must not have added rows
        // beyond row 3.
        if (c.expectedDragOuts > 0)
        {
            EXPECT_EQ (selected(), juce::Array<int> ({3})) << "the handed-over press selects nothing more";
        }
    }
}

TEST_F (ListFixture, EmptyListSelectsNothing)
{
    // updateContent makes the list pick up the new count of 0 before the press.
    rows.count = 0;
    list.updateContent();
    WidgetTest::press (list, {100, 10});
    WidgetTest::dragTo (list, {100, 200});
    WidgetTest::release (list, {100, 200});
    EXPECT_EQ (list.getNumSelectedRows(), 0);
    EXPECT_EQ (dragOuts, 0);
}
