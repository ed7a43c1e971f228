/*
 * Tests the search field by showing it on the desktop through WidgetTest::OnDesktop, changing its
 * text by typing, by setText or by clicking its clear mark, and then reading the text, the change
 * count and rendered pixels. Each test gets a fresh fixture whose onChange handler counts
 * notifications. Notifications are awaited with pumpUntil instead of being checked at once,
 * because they may arrive only after the message loop runs. editorRightInset is the gap to the
 * right of the inner editor, and it grows while the clear mark needs room.
 */
#include "WidgetTestSupport.h"

#include "ui/SearchField.h"

#include <gtest/gtest.h>

namespace
{
struct SearchFixture : ::testing::Test
{
    SearchFixture()
    {
        field.setPlaceholder ("Filter...");
        field.onChange = [this] { ++changes; };
    }

    // The field's width minus the editor's right edge: the strip kept free on the right, which the
    // clear mark occupies while there is text.
    int editorRightInset() const { return field.getWidth() - field.editor.getRight(); }

    SearchField field;
    // Declared after field, so the field is on the desktop before any test body runs and is taken
    // off again before the field is destroyed.
    WidgetTest::OnDesktop window{field};
    int changes = 0;
};
} // namespace

TEST_F (SearchFixture, TypingNotifiesAndMakesRoomForTheClearMark)
{
    // Measured before any text, so the later inset can be compared with the inset of the empty
    // field.
    const auto emptyInset = editorRightInset();
    field.editor.grabKeyboardFocus();
    WidgetTest::type (field, "pad");
    ASSERT_TRUE (WidgetTest::pumpUntil ([this] { return changes > 0; }, 1000));

    EXPECT_EQ (field.getText(), "pad");
    EXPECT_TRUE (field.hasText());
    EXPECT_GT (editorRightInset(), emptyInset);
    // The editor must not reach into the clear mark's bounds, or a click on the mark would land in
    // the editor.
    EXPECT_FALSE (field.editor.getBounds().intersects (field.clearBounds()));
}

TEST_F (SearchFixture, ClearMarkClearsAndNotifiesOnce)
{
    // Surrounding spaces still count as text, so the clear mark is shown here.
    field.editor.setText (" warm ");
    ASSERT_TRUE (WidgetTest::pumpUntil ([this] { return changes > 0; }, 1000));
    const auto withText = editorRightInset();
    // Reset after the setText notification, so the count below covers only the click.
    changes = 0;

    WidgetTest::click (field, field.clearBounds().getCentre());
    WidgetTest::pumpUntil ([this] { return changes > 0; }, 1000);
    WidgetTest::pump (30); // a second notification would arrive now

    EXPECT_EQ (field.getText(), "");
    EXPECT_FALSE (field.hasText());
    EXPECT_EQ (changes, 1);
    EXPECT_LT (editorRightInset(), withText) << "the editor takes back the clear mark's room";
}

// The mark's area stays in place while the field is empty: a click there changes nothing, and its
// centre pixel only changes once text appears.
TEST_F (SearchFixture, ClearMarkIsNotThereWhileEmpty)
{
    const auto before = WidgetTest::render (field);
    WidgetTest::click (field, field.clearBounds().getCentre());
    WidgetTest::pump (30);
    EXPECT_EQ (changes, 0);

    field.editor.setText ("x");
    ASSERT_TRUE (WidgetTest::pumpUntil ([this] { return changes > 0; }, 1000));
    const auto withText = WidgetTest::render (field);
    const auto mark = field.clearBounds().getCentre();
    // A differing pixel at the mark's centre shows that the mark is drawn only once there is text.
    EXPECT_NE (before.getPixelAt (mark.x, mark.y), withText.getPixelAt (mark.x, mark.y));
}

TEST_F (SearchFixture, FocusShowsInTheFrameAndComesBack)
{
    // A second focusable component on its own window, so focus can be taken away from the field.
    auto other = std::make_unique<juce::Component>();
    other->setWantsKeyboardFocus (true);
    other->setSize (10, 10);
    WidgetTest::OnDesktop otherWindow (*other, {400, 10});

    const auto idle = WidgetTest::render (field);
    field.editor.grabKeyboardFocus();
    ASSERT_TRUE (field.editor.hasKeyboardFocus (true));
    const auto focused = WidgetTest::render (field);

    // The middle of the top edge is taken as a frame pixel, because the editor does not cover it.
    const juce::Point<int> frame (field.getWidth() / 2, 0);
    EXPECT_NE (idle.getPixelAt (frame.x, frame.y), focused.getPixelAt (frame.x, frame.y));

    other->grabKeyboardFocus();
    ASSERT_FALSE (field.editor.hasKeyboardFocus (true));
    // Once the focus leaves, the frame pixel must match the idle render again.
    EXPECT_EQ (WidgetTest::render (field).getPixelAt (frame.x, frame.y), idle.getPixelAt (frame.x, frame.y));
}
