// Clicks, inline rename, context menus, the Delete key and drag and drop between the two panes,
// driven through a real window with synthetic mouse and key events.

#include "PaneTestSupport.h"

#include "support/RealKeys.h"
#include "support/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <optional>

using namespace PaneTest;

namespace
{
// The two panes side by side inside a drag-and-drop container, as the editor holds them.
class TwoPanes : public juce::Component, public juce::DragAndDropContainer
{
public:
    // Sized so that resized() leaves a gap between the panes. The drag tests rely on that gap.
    TwoPanes()
    {
        addAndMakeVisible (library);
        addAndMakeVisible (device);
        setSize (1140, 620);
    }

    // The library covers x 0 to 559 and the device starts at 580. A point at library.getRight() +
    // 10 = 570 is therefore inside the container but over neither pane.
    void resized() override
    {
        library.setBounds (0, 0, 560, getHeight());
        device.setBounds (580, 0, 560, getHeight());
    }

    // Public so that the fixture can bind references to both panes.
    PresetPane library{PresetPane::Kind::library};
    PresetPane device{PresetPane::Kind::device};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TwoPanes)
};

// Keyboard modifiers held during the mouse events sent while this lives (the mouse takes them
// from the keyboard state, not from the event).
class HeldKeys
{
public:
    // The destructor resets the modifiers to none rather than to what was held before, so two
    // instances should not be alive at once.
    explicit HeldKeys (int flags) { juce::ModifierKeys::currentModifiers = juce::ModifierKeys (flags); }
    ~HeldKeys() { juce::ModifierKeys::currentModifiers = {}; }

private:
    JUCE_DECLARE_NON_COPYABLE (HeldKeys)
};

// One onRenameCommitted call. The key is a preset id for the library pane; for the device pane it
// is the 1-based slot, so device row 2 gives key 3.
struct Renamed
{
    int key;
    juce::String name;

    // Lets EXPECT_EQ compare whole vectors of recorded renames.
    bool operator== (const Renamed& other) const { return key == other.key && name == other.name; }
};

struct PanesFixture : ::testing::Test
{
    PanesFixture()
    {
        // Both panes get the same device and report into the same counters. Only the Drop record
        // says which pane a call came from.
        for (auto* pane : {&library, &device})
        {
            pane->setCurrentDevice (halvorn());
            pane->onRenameCommitted = [this] (int key, const juce::String& name) {
                renames.push_back ({key, name});
            };
            pane->onDeleteRequested = [this] { ++deletes; };
            // The pane pointer is captured so that a drop records which pane received it.
            pane->onPresetsDropped = [this, pane] (const juce::String& description, int slot) {
                drops.push_back ({pane, description, slot});
            };
        }

        // Rows keep this order, so row 1 is "Bravo Bass", row 2 "Charlie Keys" and row 3 "Delta
        // Lead".
        library.setLibrary ({preset ("Alpha Pad", 0), preset ("bravo.syx", "Bravo Bass", 1),
                             preset ("Charlie Keys", 2), preset ("Delta Lead", 3), preset ("Echo Choir", 4)});
        // Six slots, numbered 1 to 6. Rows 1 and 5 are empty slots, which the tests use for the
        // cases that refuse a rename or a menu.
        device.setDevice (slots (
            {{"Warm Pad", 0}, {"", -1}, {"Deep Bass", 1}, {"Glass Bell", 2}, {"Wide Strings", 3}, {"", -1}}));
        // The device pane takes library presets only while connected, as
        // PanesAcceptOnlyTheOtherPanesPresets shows.
        device.setState (DeviceState::connected);
        // Lets messages posted while the window and panes were set up run before any test sends
        // events.
        WidgetTest::pump (20);
    }

    ~PanesFixture() override
    {
        // Menus close and go away asynchronously; none may outlive the window's look-and-feel.
        juce::PopupMenu::dismissAllActiveMenus();
        // Waits at most a second. A menu window still counts until it is deleted, not merely
        // closed.
        WidgetTest::pumpUntil ([] { return openMenus() == 0; }, 1000);
    }

    // Clicks through the real window at the row's centre, so the pane sees the same mouse path a
    // user's click takes.
    void clickRow (PresetPane& pane, int row) { WidgetTest::click (pane, rowCentre (pane, row)); }

    struct Drop
    {
        PresetPane* pane;
        juce::String description;
        int slot;
    };

    // Declared before the window so that it is built first and destroyed last. The window holds it
    // by reference.
    TwoPanes panes;
    WidgetTest::OnDesktop window{panes};
    PresetPane& library = panes.library;
    PresetPane& device = panes.device;
    std::vector<Renamed> renames;
    std::vector<Drop> drops;
    int deletes = 0;
};
} // namespace

// The first click only selects. A second click on the same sole selected row opens the editor with
// the current name and gives it focus.
TEST_F (PanesFixture, SecondClickOnTheOnlySelectedRowStartsRename)
{
    clickRow (library, 1);
    EXPECT_EQ (library.getSelectedLibraryIds(), juce::Array<int>{idOf (library, "Bravo Bass")});
    EXPECT_FALSE (library.isRenaming());

    clickRow (library, 1);
    ASSERT_TRUE (library.isRenaming());
    EXPECT_TRUE (library.getRenameEditor().isVisible());
    EXPECT_EQ (library.getRenameEditor().getText(), "Bravo Bass");
    EXPECT_TRUE (library.getRenameEditor().hasKeyboardFocus (true));

    // The edited text starts where the name is drawn: editor border 1 and indent 4.
    EXPECT_EQ (library.getRenameEditor().getX() + 5, library.getList().getX() + 14);
    // Closes the editor so that no rename is left open when the fixture tears down.
    library.cancelRename();
}

TEST_F (PanesFixture, AChangedSelectionBetweenClicksOnlySelects)
{
    // Rows 1, 2 and then 1 again: the selection changed between the two clicks on row 1, so the
    // last click is a first click and only selects.
    clickRow (library, 1);
    clickRow (library, 2);
    clickRow (library, 1);
    EXPECT_FALSE (library.isRenaming());

    // Shift-click extends; the next plain click on one of the rows narrows again, and only
    // a further click renames.
    clickRow (library, 3);
    {
        // Shift is held only for this click, giving the two-row selection 3 and 4 that the next
        // line checks.
        const HeldKeys shift (juce::ModifierKeys::shiftModifier);
        clickRow (library, 4);
    }
    EXPECT_EQ (library.numSelected(), 2);
    // The first plain click narrows the selection to row 4 without renaming. Only the click after
    // it, on an unchanged single selection, renames.
    clickRow (library, 4);
    EXPECT_FALSE (library.isRenaming());
    clickRow (library, 4);
    EXPECT_TRUE (library.isRenaming());
    library.cancelRename();
}

TEST_F (PanesFixture, EmptySlotsNeverStartARename)
{
    // Row 1 is an empty slot, so even a repeated click never renames it.
    clickRow (device, 1);
    clickRow (device, 1);
    EXPECT_FALSE (device.isRenaming());

    clickRow (device, 2);
    clickRow (device, 2);
    EXPECT_TRUE (device.isRenaming());
    // Device rows draw the name 41 pixels further right than library rows, and the editor has to
    // follow.
    EXPECT_EQ (device.getRenameEditor().getX() + 5, device.getList().getX() + 14 + 41);
    device.cancelRename();
}

TEST_F (PanesFixture, RenameCommitsOrCancelsAsTheUserEndsIt)
{
    // The five ways a user can leave the rename editor.
    enum class End
    {
        returnKey,
        escapeKey,
        focusElsewhere,
        tabKey,
        scroll
    };

    struct Case
    {
        const char* typed;
        End end;
        // Empty means no commit is expected at all. The name is what onRenameCommitted should
        // receive once trimmed.
        std::optional<juce::String> committed;
    };
    // Surrounding spaces are trimmed before committing. Text that trims to the current name, or to
    // nothing, commits nothing. Escape cancels, while focus loss, Tab and scrolling all commit.
    const Case cases[] = {
        {"New Name", End::returnKey, juce::String ("New Name")},
        {"  Spaced Out  ", End::returnKey, juce::String ("Spaced Out")},
        {"Deep Bass", End::returnKey, std::nullopt},
        {"Deep Bass   ", End::returnKey, std::nullopt},
        {"   ", End::returnKey, std::nullopt},
        {"Other", End::escapeKey, std::nullopt},
        {"Other", End::focusElsewhere, juce::String ("Other")},
        {"Tabbed", End::tabKey, juce::String ("Tabbed")},
        {"Scrolled", End::scroll, juce::String ("Scrolled")},
    };

    // Enough rows that the list can scroll.
    auto many = device.getDevice();
    // Starts at slot 7, after the six fixture slots, and stops at 60 rows so that the scroll case
    // has room to move.
    for (int n = many.size() + 1; n <= 60; ++n)
        many.add ({n, "Filler " + juce::String (n), 0});
    device.setDevice (many);

    for (const auto& c : cases)
    {
        // The end is printed as its enum number.
        SCOPED_TRACE (juce::String ("\"") + c.typed + "\" ended by " +
                      juce::String (static_cast<int> (c.end)));
        renames.clear();
        // Brings row 2 back into view, since the scroll case and earlier cases may leave the list
        // moved.
        device.getList().scrollToEnsureRowIsOnscreen (0);
        // Row 2 is "Deep Bass" in slot 3, which is why a commit is expected under key 3.
        device.startRename (2);
        ASSERT_TRUE (device.isRenaming());

        WidgetTest::type (device, c.typed);

        switch (c.end)
        {
            case End::returnKey:
                pressKey (device, juce::KeyPress (juce::KeyPress::returnKey));
                break;
            case End::escapeKey:
                pressKey (device, juce::KeyPress (juce::KeyPress::escapeKey));
                break;
            case End::focusElsewhere:
            {
                // A click in the search field.
                auto& field = device.getSearchField().editor;
                // A real press and release in the search field moves keyboard focus away from the
                // editor.
                SyntheticMouse::press (field, field.getLocalBounds().getCentre());
                SyntheticMouse::release (field, field.getLocalBounds().getCentre());
                break;
            }
            case End::tabKey:
                pressKey (device, juce::KeyPress (juce::KeyPress::tabKey));
                break;
            case End::scroll:
                // Moving the scroll bar scrolls the rows under the editor, which must end the
                // rename.
                device.getList().getVerticalScrollBar().setCurrentRangeStart (200.0);
                break;
        }

        // The editor reports Return, Escape and focus loss through posted messages.
        WidgetTest::pumpUntil ([this] { return !device.isRenaming(); }, 2000);
        // Checked again because pumpUntil simply gives up after its time limit.
        EXPECT_FALSE (device.isRenaming());
        EXPECT_FALSE (device.getRenameEditor().isVisible());

        if (c.committed)
            EXPECT_EQ (renames, (std::vector<Renamed>{{3, *c.committed}}));
        else
            EXPECT_TRUE (renames.empty());
    }
}

TEST_F (PanesFixture, LibraryRenameIsKeyedByPresetId)
{
    // Row 3 is "Delta Lead". The commit must carry that preset's id, not the row number.
    library.startRename (3);
    WidgetTest::type (library, "Delta Two");
    pressKey (library, juce::KeyPress (juce::KeyPress::returnKey));
    WidgetTest::pumpUntil ([this] { return !renames.empty(); }, 2000);
    EXPECT_EQ (renames, (std::vector<Renamed>{{idOf (library, "Delta Lead"), "Delta Two"}}));
}

TEST_F (PanesFixture, RenameFieldTakesOnlyTheModelsNameCharacters)
{
    device.startRename (0);
    // Mixes characters the device name cannot hold with 40 extra characters, testing the filter
    // and the length limit together.
    WidgetTest::type (device,
                      juce::String::fromUTF8 ("Caf\xc3\xa9 ~{}") + juce::String::repeatedString ("x", 40));

    const auto text = device.getRenameEditor().getText();
    // The run of x's is cut at the device's name length.
    EXPECT_EQ (text.length(), halvorn().nameLength);
    // The character encoded after "Caf" does not appear in the expected text, while the space,
    // tilde and braces do.
    EXPECT_TRUE (text.startsWith ("Caf ~{}x"));
    device.cancelRename();
}

TEST_F (PanesFixture, RefilterAndStateChangesCancelARenameSilently)
{
    device.startRename (0);
    WidgetTest::type (device, "Changed");
    // A changed search refilters the rows. Waiting for the change to be delivered makes the check
    // that follows meaningful.
    setSearchText (device, "a");
    EXPECT_FALSE (device.isRenaming());

    device.startRename (0);
    WidgetTest::type (device, "Changed");
    // A change of device state also closes the editor. Neither change may commit the typed text,
    // as the empty renames list shows.
    device.setState (DeviceState::noResponse);
    EXPECT_FALSE (device.isRenaming());
    EXPECT_TRUE (renames.empty());
}

TEST_F (PanesFixture, ContextMenuItemsFollowTheSelection)
{
    struct Case
    {
        PresetPane* pane;
        std::initializer_list<int> rows;
        juce::StringArray items;
    };
    // Empty slots are not counted. Device rows {0, 1} hold one preset, so Rename stays enabled and
    // Delete is singular. Rows {0, 2, 3, 5} hold three presets.
    const Case cases[] = {
        // Find Duplicates stays disabled until the window plugs it in.
        {&library,
         {1},
         {"Rename", "Save as...", "[Export as a bank...]", "---", "Delete file", "---", "[Find Duplicates]"}},
        {&library,
         {1, 3},
         {"[Rename]", "[Save as...]", "Export as a bank...", "---", "Delete 2 files", "---",
          "[Find Duplicates]"}},
        {&device, {0, 1}, {"Rename", "---", "Delete preset", "---", "[Select Unsaved]"}},
        {&device, {0, 2, 3, 5}, {"[Rename]", "---", "Delete 3 presets", "---", "[Select Unsaved]"}},
    };

    for (const auto& c : cases)
    {
        // Names the case by its first row's preset and how many further rows it selects.
        SCOPED_TRACE (shownNames (*c.pane)[*c.rows.begin()] + " and " + juce::String (c.rows.size() - 1) +
                      " more");
        selectRows (*c.pane, c.rows);
        // Builds the menu directly, without showing it, so the test checks only the menu's
        // contents.
        EXPECT_EQ (describe (c.pane->createContextMenu()), c.items);
    }
}

TEST_F (PanesFixture, RightClickShowsTheMenuOnlyForFilledRows)
{
    const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    struct Case
    {
        int row;
        int menus;
    };
    // Row 1 is an empty slot and expects no menu. Row 0 is filled and expects one.
    const Case cases[] = {{1, 0}, {0, 1}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        WidgetTest::press (device, rowCentre (device, c.row), rightButton);
        WidgetTest::release (device, rowCentre (device, c.row));
        // A menu opens asynchronously; give it time to appear (or not) before counting.
        WidgetTest::pumpUntil ([&c] { return openMenus() == c.menus && c.menus > 0; }, 1000);
        // A right-click selects the row under it, even an empty slot. The slot is the row plus
        // one.
        EXPECT_EQ (device.getSelectedDeviceSlots(), juce::Array<int>{c.row + 1});
        EXPECT_EQ (openMenus(), c.menus);
        juce::PopupMenu::dismissAllActiveMenus();
        // Each case starts with no menu on screen.
        WidgetTest::pumpUntil ([] { return openMenus() == 0; }, 1000);
    }
}

TEST_F (PanesFixture, ShiftF10AndTheMenuKeyOpenTheSelectionsMenu)
{
    // Zero is the text character: the key is identified by its code and modifiers alone.
    const juce::KeyPress shiftF10 (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0);
    struct Case
    {
        const char* name;
        PresetPane* pane;
        std::initializer_list<int> rows;
        std::function<void()> press;
        juce::StringArray items; // the items that can be chosen
    };
    // Only items that can be chosen are listed, so disabled entries such as "Export as a bank..."
    // are absent. With two device presets, only Delete remains.
    const Case cases[] = {
        {"Shift+F10 on a library preset",
         &library,
         {1},
         [&] { pressKey (panes, shiftF10); },
         {"Rename", "Save as...", "Delete file"}},
        {"the menu key on two device presets",
         &device,
         {0, 2},
         [] { ASSERT_TRUE (RealKeys::type ("Menu")); },
         {"Delete 2 presets"}},
        {"Shift+F10 on an empty slot", &device, {1}, [&] { pressKey (panes, shiftF10); }, {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Keyboard events only reach the pane when its window is the active one.
        ASSERT_TRUE (WidgetTest::makeActiveWindow (panes));
        selectRows (*c.pane, c.rows);
        // The menu keys act on the list that has the focus.
        c.pane->getList().grabKeyboardFocus();
        c.press();
        // A menu opens asynchronously; give it time to appear (or not) before reading it.
        WidgetTest::pumpUntil ([&c] { return !c.items.isEmpty() && openMenus() == 1; }, 1000);
        EXPECT_EQ (WidgetTest::openMenuItemTexts(), c.items);
        juce::PopupMenu::dismissAllActiveMenus();
        WidgetTest::pumpUntil ([] { return openMenus() == 0; }, 1000);
    }
}

TEST_F (PanesFixture, ChosenSaveAsNamesTheRightClickedPreset)
{
    // Starts at -2 because -1 is a value onSaveAsRequested can itself pass, as the next test
    // shows.
    int savedId = -2;
    library.onSaveAsRequested = [&savedId] (int id) { savedId = id; };

    // Row 2 is "Charlie Keys", the preset whose id Save as... must report.
    WidgetTest::press (library, rowCentre (library, 2),
                       juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    WidgetTest::release (library, rowCentre (library, 2));
    ASSERT_TRUE (WidgetTest::pumpUntil ([] { return openMenus() == 1; }, 2000));

    // The menu is the newest window; keys go to it: Rename, then Save as..., chosen.
    auto& desktop = juce::Desktop::getInstance();
    // The newest desktop component is taken to be the menu. The check after it confirms it is not
    // the panes window.
    auto* menu = desktop.getComponent (desktop.getNumComponents() - 1);
    ASSERT_NE (menu, &panes);
    // The first Down highlights Rename and the second Save as...; Return chooses it.
    pressKey (*menu, juce::KeyPress (juce::KeyPress::downKey));
    pressKey (*menu, juce::KeyPress (juce::KeyPress::downKey));
    pressKey (*menu, juce::KeyPress (juce::KeyPress::returnKey));

    EXPECT_TRUE (WidgetTest::pumpUntil ([&savedId] { return savedId != -2; }, 1000));
    EXPECT_EQ (savedId, idOf (library, "Charlie Keys"));
}

TEST_F (PanesFixture, ChosenMenuItemsRaiseTheirRequests)
{
    int exports = 0;
    juce::Array<int> saveAs;
    library.onExportRequested = [&exports] { ++exports; };
    library.onSaveAsRequested = [&saveAs] (int id) { saveAs.add (id); };
    const auto charlie = idOf (library, "Charlie Keys");

    // The first argument picks the item and the second the row. Row 9 does not exist in the
    // five-row list.
    library.contextMenuItemChosen (0, 2, charlie);
    library.contextMenuItemChosen (1, 2, charlie);
    // Both calls with item 3 reach onSaveAsRequested, which receives the id as given, -1 included.
    library.contextMenuItemChosen (3, 2, charlie);
    library.contextMenuItemChosen (3, 9, -1);
    library.contextMenuItemChosen (4, 2, charlie);
    EXPECT_EQ (deletes, 1);
    EXPECT_EQ (saveAs, (juce::Array<int>{charlie, -1}));
    EXPECT_EQ (exports, 1);
    EXPECT_FALSE (library.isRenaming());

    // Rename of a row that no longer exists does nothing; of an existing one opens the field.
    library.contextMenuItemChosen (2, 9, -1);
    EXPECT_FALSE (library.isRenaming());
    // Opens the editor on row 2 with that row's current name.
    library.contextMenuItemChosen (2, 2, charlie);
    EXPECT_TRUE (library.isRenaming());
    EXPECT_EQ (library.getRenameEditor().getText(), "Charlie Keys");
    library.cancelRename();
}

TEST_F (PanesFixture, DeleteKeysRequestDeletionOfASelection)
{
    struct Case
    {
        int keyCode;
        bool selected;
        int requests;
    };
    // Delete and Backspace both request a deletion. With nothing selected, no request is made.
    const Case cases[] = {{juce::KeyPress::deleteKey, true, 1},
                          {juce::KeyPress::backspaceKey, true, 1},
                          {juce::KeyPress::deleteKey, false, 0}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.keyCode);
        // Resets per case because the fixture counter is shared.
        deletes = 0;
        library.clearSelection();
        if (c.selected)
            clickRow (library, 1);

        // The key must reach the list, which handles Delete only while it has focus.
        library.getList().grabKeyboardFocus();
        pressKey (library, juce::KeyPress (c.keyCode));
        EXPECT_EQ (deletes, c.requests);
    }
}

TEST_F (PanesFixture, DraggingLibraryPresetsOntoADeviceRow)
{
    // Three presets are selected, so the device pane shows a drop count of 3.
    selectRows (library, {0, 1, 2});
    const auto start = panes.getLocalPoint (&library, rowCentre (library, 1));
    const auto over = panes.getLocalPoint (&device, rowCentre (device, 3));

    WidgetTest::press (panes, start);
    // A small move starts the gesture. Leaving the pane sideways into the gap is what turns it
    // into a drag.
    WidgetTest::dragTo (panes, start + juce::Point<int> (20, 0));
    WidgetTest::dragTo (panes, {library.getRight() + 10, start.y});
    ASSERT_TRUE (panes.isDragAndDropActive());
    EXPECT_EQ (panes.getCurrentDragDescription().toString(), "preset:library");

    WidgetTest::dragTo (panes, over);
    // A second move over the same row gives the target a move after its enter, so it can mark the
    // drop row.
    WidgetTest::dragTo (panes, over + juce::Point<int> (1, 1));
    EXPECT_EQ (device.getDropRow(), 3);
    EXPECT_EQ (device.getDropCount(), 3);

    WidgetTest::release (panes, over + juce::Point<int> (1, 1));
    WidgetTest::pumpUntil ([this] { return !drops.empty(); }, 1000);

    ASSERT_EQ (drops.size(), 1u);
    EXPECT_EQ (drops[0].pane, &device);
    EXPECT_EQ (drops[0].description, "preset:library");
    // Dropped on row 3, the request names slot 4, the row plus one.
    EXPECT_EQ (drops[0].slot, 4);
    // After the drop, the drop mark clears to row -1 and count 0.
    EXPECT_EQ (device.getDropRow(), -1);
    EXPECT_EQ (device.getDropCount(), 0);

    // The drag image fades out and goes away by itself.
    EXPECT_TRUE (WidgetTest::pumpUntil (
        [this]
        { return !panes.isDragAndDropActive() && !juce::Desktop::getInstance().getAnimator().isAnimating(); },
        2000));

    // The editor re-selects what was dragged before starting the upload.
    library.clearSelection();
    // The pane keeps the dragged set apart from the live selection, so the set survives the clear
    // just before it.
    library.restoreDragSelection();
    EXPECT_EQ (library.getSelectedLibraryIds(),
               (juce::Array<int>{idOf (library, "Alpha Pad"), idOf (library, "Bravo Bass"),
                                 idOf (library, "Charlie Keys")}));
}

TEST_F (PanesFixture, MovingDownFromAMultipleSelectionDragsItOntoTheOtherPane)
{
    struct Case
    {
        const char* name;
        PresetPane* from;
        PresetPane* to;
        std::initializer_list<int> clickedRows;
        int pressRow;
        int moveDownToRow;
        const char* description;
        juce::Array<int> dragged;
    };
    // Library rows 0 and 3 drag two preset ids. Device rows 0 and 2 drag slots 1 and 3.
    const Case cases[] = {
        {"library to device",
         &library,
         &device,
         {0, 3},
         3,
         4,
         "preset:library",
         {idOf (library, "Alpha Pad"), idOf (library, "Delta Lead")}},
        {"device to library", &device, &library, {0, 2}, 2, 4, "preset:device", {1, 3}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        drops.clear();
        c.from->clearSelection();
        {
            // Command toggles each clicked row into the selection, giving two separate rows
            // instead of a range.
            const HeldKeys command (juce::ModifierKeys::commandModifier);
            for (auto row : c.clickedRows)
                clickRow (*c.from, row);
        }
        const auto selectedBefore = c.from->getList().getSelectedRows();
        ASSERT_EQ (selectedBefore.size(), 2);

        const auto start = panes.getLocalPoint (c.from, rowCentre (*c.from, c.pressRow));
        const auto below = panes.getLocalPoint (c.from, rowCentre (*c.from, c.moveDownToRow));
        const auto over = panes.getLocalPoint (c.to, rowCentre (*c.to, 1));

        WidgetTest::press (panes, start);
        // The press starts on a selected row and moves straight down. The test expects a drag
        // rather than a selection stretched to the lower row.
        WidgetTest::dragTo (panes, start + juce::Point<int> (0, 8));
        WidgetTest::dragTo (panes, below);
        ASSERT_TRUE (panes.isDragAndDropActive()) << "the move down drags, it selects no run";
        // Starting the drag must leave the two-row selection exactly as it was.
        EXPECT_EQ (c.from->getList().getSelectedRows(), selectedBefore);

        WidgetTest::dragTo (panes, over);
        WidgetTest::dragTo (panes, over + juce::Point<int> (1, 1));
        // Only the device pane marks a drop row and count. The library takes its drops without a
        // slot.
        if (c.to == &device)
        {
            EXPECT_EQ (device.getDropCount(), 2);
        }
        WidgetTest::release (panes, over + juce::Point<int> (1, 1));
        WidgetTest::pumpUntil ([this] { return !drops.empty(); }, 1000);

        ASSERT_EQ (drops.size(), 1u);
        EXPECT_EQ (drops[0].pane, c.to);
        EXPECT_EQ (drops[0].description, c.description);
        // The pane's own record of what was dragged, which is ids for the library and slots for
        // the device.
        EXPECT_EQ (c.from == &library ? library.dragLibraryIds : device.dragDeviceSlots, c.dragged);
        EXPECT_EQ (c.from->getList().getSelectedRows(), selectedBefore) << "after the release";

        EXPECT_TRUE (WidgetTest::pumpUntil (
            [this] {
                return !panes.isDragAndDropActive() &&
                       !juce::Desktop::getInstance().getAnimator().isAnimating();
            },
            2000));
    }
}

TEST_F (PanesFixture, DropSlotDependsOnWhereTheDropLands)
{
    struct Case
    {
        const char* where;
        std::function<juce::Point<int>()> position;
        int slot;
    };
    // Positions are in the device pane's coordinates. A drop on row n names slot n + 1. Below the
    // last row, or in the header above the rows, it names no slot, which is -1.
    const Case cases[] = {
        {"on row 4", [this] { return rowCentre (device, 4); }, 5},
        {"on row 0", [this] { return rowCentre (device, 0); }, 1},
        {"below the last row", [this] { return rowCentre (device, 5) + juce::Point<int> (0, 60); }, -1},
        {"beside the rows, in the header", [] { return juce::Point<int> (100, 60); }, -1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        drops.clear();
        // Calls the target methods directly with a drag from the library list, without any mouse
        // events.
        const juce::DragAndDropTarget::SourceDetails details ("preset:library", &library.getList(),
                                                              c.position());

        ASSERT_TRUE (device.isInterestedInDragSource (details));
        device.itemDragEnter (details);
        // The move between enter and drop mirrors the order a real drag uses.
        device.itemDragMove (details);
        device.itemDropped (details);

        ASSERT_EQ (drops.size(), 1u);
        EXPECT_EQ (drops[0].description, "preset:library");
        EXPECT_EQ (drops[0].slot, c.slot);
    }

    // The library pane takes device presets anywhere, without a slot.
    drops.clear();
    // A drag from the device lands on library row 2, yet the slot is still -1.
    const juce::DragAndDropTarget::SourceDetails fromDevice ("preset:device", &device,
                                                             rowCentre (library, 2));
    library.itemDragEnter (fromDevice);
    library.itemDragMove (fromDevice);
    library.itemDropped (fromDevice);
    ASSERT_EQ (drops.size(), 1u);
    EXPECT_EQ (drops[0].pane, &library);
    EXPECT_EQ (drops[0].slot, -1);
}

TEST_F (PanesFixture, PanesAcceptOnlyTheOtherPanesPresets)
{
    struct Case
    {
        PresetPane* pane;
        const char* description;
        DeviceState state;
        bool accepted;
    };
    // Each pane accepts only the other pane's description. The device also needs to be connected,
    // while the library accepts even with the device disconnected. Unknown descriptions are
    // refused.
    const Case cases[] = {
        {&library, "preset:device", DeviceState::disconnected, true},
        {&library, "preset:library", DeviceState::connected, false},
        {&device, "preset:library", DeviceState::connected, true},
        {&device, "preset:library", DeviceState::disconnected, false},
        {&device, "preset:library", DeviceState::noResponse, false},
        {&device, "preset:device", DeviceState::connected, false},
        {&device, "files", DeviceState::connected, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pane == &library ? "library <- " : "device <- ") + c.description);
        // The state is set on the device pane in every case, including the library cases, to show
        // that the library's answer does not depend on it.
        device.setState (c.state);
        // No source component and an arbitrary position, since acceptance here rests on the
        // description and the state.
        const juce::DragAndDropTarget::SourceDetails details (c.description, nullptr, {10, 200});
        EXPECT_EQ (c.pane->isInterestedInDragSource (details), c.accepted);
    }
}

TEST_F (PanesFixture, DragOutWithNothingSelectedStartsNoDrag)
{
    selectRows (library, {1});
    const auto start = panes.getLocalPoint (&library, rowCentre (library, 1));
    // The selection can go away during a press, for example when the editor clears it after a
    // transfer; leaving sideways then has nothing to drag.
    WidgetTest::press (panes, start);
    // The selection is cleared while the button is still down.
    library.clearSelection();
    WidgetTest::dragTo (panes, {library.getRight() + 10, start.y});
    // With nothing selected, leaving the pane sideways starts no drag.
    EXPECT_FALSE (panes.isDragAndDropActive());
    // Releases the button so that the press does not outlive the test.
    WidgetTest::release (panes, {library.getRight() + 10, start.y});
}

TEST_F (PanesFixture, ReturnInAListSendsItsSelectionOnOnlyWhenThereIsOne)
{
    // Counts Return presses, first for the library and second for the device.
    int returns[2] = {0, 0};
    library.onReturnPressed = [&] { ++returns[0]; };
    device.onReturnPressed = [&] { ++returns[1]; };

    const struct
    {
        PresetPane* pane;
        int row; // -1: nothing selected
        int libraryReturns, deviceReturns;
    } cases[] = {{&library, 1, 1, 0}, {&library, -1, 0, 0}, {&device, 0, 0, 1}, {&device, -1, 0, 0}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pane == &library ? "library " : "device ") + juce::String (c.row));
        returns[0] = returns[1] = 0;
        c.pane->clearSelection();
        // A row of -1 leaves the cleared selection empty, so Return must not be passed on.
        if (c.row >= 0)
            clickRow (*c.pane, c.row);
        c.pane->getList().grabKeyboardFocus();
        pressKey (*c.pane, juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_EQ (returns[0], c.libraryReturns);
        EXPECT_EQ (returns[1], c.deviceReturns);
    }
}

TEST_F (PanesFixture, AListWithTheKeyboardFocusDrawsARing)
{
    auto& list = library.getList();
    // The accent is set to pure red so that the ring shows up as a red-heavy pixel.
    list.setColour (Theme::accentColourId, juce::Colours::red);
    // A point on the list's top edge, halfway across, where the ring is drawn.
    const auto edge = juce::Point<int> (list.getWidth() / 2, 1);

    // No component has focus, so this gives the edge's colour without a ring.
    juce::Component::unfocusAllComponents();
    const auto unfocused = WidgetTest::render (list).getPixelAt (edge.x, edge.y);
    list.grabKeyboardFocus();
    // Renders again only once the list really holds the focus.
    ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return list.hasKeyboardFocus (false); }, 2000));
    const auto focused = WidgetTest::render (list).getPixelAt (edge.x, edge.y);

    EXPECT_NE (focused, unfocused);
    EXPECT_GT (focused.getRed(), focused.getBlue()) << "drawn in the accent";
}
