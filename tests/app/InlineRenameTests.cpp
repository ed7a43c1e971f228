// An inline rename owns the keyboard from whichever way it was opened, and a drag never leaves
// one behind.
#include "TransferTestSupport.h"

#include "support/SyntheticMouse.h"
#include "ui/WidgetTestSupport.h"

namespace
{
class InlineRenameTest : public TransferTest
{
protected:
    void typeKeys (juce::Component& window, const juce::String& text)
    {
        for (auto c : text)
            PaneTest::pressKey (window, juce::KeyPress (static_cast<int> (c), {}, c));
    }

    // Opens the row's right-click menu and chooses "Rename" from it.
    void renameFromMenu (PresetPane& pane, int row)
    {
        const auto at = PaneTest::rowCentre (pane, row);
        SyntheticMouse::send (pane, at, juce::ModifierKeys::rightButtonModifier);
        SyntheticMouse::send (pane, at, {});
        ASSERT_TRUE (AppTest::chooseOpenMenuItem ("Rename"));
        ASSERT_TRUE (pane.isRenaming());
    }
};
} // namespace

TEST_F (InlineRenameTest, ARenameFromTheRowMenuTakesTheKeysAndDeletesNothing)
{
    const struct
    {
        PresetPane::Kind kind;
        const char* question; // what the rename asks before it acts
    } cases[] = {{PresetPane::Kind::device, "Rename sound"}, {PresetPane::Kind::library, nullptr}};

    AppTest::writePreset (library(), SimulatedModel::halvorn(), "Old Name");
    open();
    AppTest::WrapperWindow window (editor());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind == PresetPane::Kind::device ? "device" : "library");
        auto& pane =
            c.kind == PresetPane::Kind::device ? editor().getDevicePane() : editor().getLibraryPane();
        PaneTest::selectRows (pane, {0});
        renameFromMenu (pane, 0);

        // The window hands the keyboard back to the list when it is activated again after the
        // menu, as a window manager does.
        pane.getList().grabKeyboardFocus();

        // Select all, clear, type, confirm: the keys edit the name, never the selection.
        PaneTest::pressKey (window, juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
        PaneTest::pressKey (window, juce::KeyPress (juce::KeyPress::backspaceKey));
        EXPECT_EQ (pane.getRenameEditor().getText(), "");
        EXPECT_EQ (pane.numSelected(), 1) << "the selection stays as it was";
        typeKeys (window, "New");
        EXPECT_EQ (pane.getRenameEditor().getText(), "New");
        EXPECT_EQ (EditorHarness::findAlert(), nullptr) << "no delete question";
        PaneTest::pressKey (window, juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (WidgetTest::pumpUntil ([&pane] { return !pane.isRenaming(); }, 2000));

        if (c.question != nullptr)
        {
            ASSERT_TRUE (waitForAlert (c.question));
            EXPECT_EQ (AppTest::alertMessage(),
                       "Rename \"" + halvorn->getSlotName (1).trimEnd() + "\" to \"New\"?");
            ASSERT_TRUE (EditorHarness::pressAlertButton ("Rename"));
            ASSERT_TRUE (waitForEnd ("Renamed"));
            EXPECT_EQ (halvorn->getSlotName (1).trimEnd(), "New");
        }
        else
        {
            EXPECT_EQ (harness->status(), "Renamed preset to New");
            EXPECT_TRUE (library().getChildFile ("New.syx").existsAsFile());
            EXPECT_FALSE (library().getChildFile ("Old Name.syx").existsAsFile());
        }
    }
    EXPECT_EQ (halvorn->getPreset (1).has_value(), true) << "slot 1 was renamed, not deleted";
}

TEST_F (InlineRenameTest, EscapeClosesTheBoxWhereverTheKeyboardIs)
{
    open();
    AppTest::WrapperWindow window (editor());
    auto& pane = editor().getDevicePane();
    PaneTest::selectRows (pane, {2});
    renameFromMenu (pane, 2);
    juce::Component::unfocusAllComponents();

    PaneTest::pressKey (window, juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (WidgetTest::pumpUntil ([&pane] { return !pane.isRenaming(); }, 2000));
    EXPECT_FALSE (pane.getRenameEditor().isVisible());
    EXPECT_EQ (pane.numSelected(), 1) << "Escape closed the box; a second one clears the selection";
}

TEST_F (InlineRenameTest, ARowClickedThenDraggedAwayIsNotRenamed)
{
    open();
    WidgetTest::OnDesktop shown (editor());
    editor().setSize (1280, 780);
    auto& devicePane = editor().getDevicePane();
    auto& libraryPane = editor().getLibraryPane();
    auto& window = editor();
    const auto from = window.getLocalPoint (&devicePane, PaneTest::rowCentre (devicePane, 1));
    const auto to = window.getLocalPoint (&libraryPane, libraryPane.getLocalBounds().getCentre());

    // A click selects the row; a second press on it, dragged to the library, is a drag and not
    // the second click of a rename.
    WidgetTest::press (window, from);
    WidgetTest::release (window, from);
    WidgetTest::press (window, from);
    WidgetTest::dragTo (window, from + juce::Point<int> (20, 0));
    WidgetTest::dragTo (window, from + juce::Point<int> (60, 0));
    WidgetTest::dragTo (window, to);
    WidgetTest::release (window, to);
    ASSERT_TRUE (waitForEnd ("Downloaded 1 preset"));
    ASSERT_TRUE (WidgetTest::pumpUntil ([&window] { return !window.isDragAndDropActive(); }, 2000));

    EXPECT_FALSE (devicePane.isRenaming());
    EXPECT_FALSE (devicePane.getRenameEditor().isVisible());
}
