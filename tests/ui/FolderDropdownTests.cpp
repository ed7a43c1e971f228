// The library pane's folder dropdown and the category filter's look.

#include "PaneTestSupport.h"

#include "ui/CategoryFilterLookAndFeel.h"
#include "ui/FolderDropdown.h"

#include <gtest/gtest.h>

using namespace PaneTest;

namespace
{
// A library pane whose four folder callbacks each append a line to events, such as "select
// /data/presets", so a test compares what was raised, in order, with a StringArray.
struct FolderFixture : ::testing::Test
{
    FolderFixture()
    {
        pane.setSize (560, 600);
        pane.setCurrentDevice (halvorn());
        pane.onFolderSelected = [this] (const juce::String& path) { events.add ("select " + path); };
        pane.onFolderRemoved = [this] (const juce::String& path) { events.add ("remove " + path); };
        pane.onUndoFolderRemoval = [this] { events.add ("undo"); };
        pane.onAddFolder = [this] { events.add ("add"); };
    }

    // Closes any menu a test left open and pumps until none is counted, so no menu outlives this
    // fixture's pane into the next test.
    ~FolderFixture() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        WidgetTest::pumpUntil ([] { return openMenus() == 0; }, 1000);
    }

    PresetPane pane{PresetPane::Kind::library};
    juce::StringArray events;
};

// Three folder paths used throughout; with 2 defaults the first two count as the program's own
// places.
const juce::StringArray threeFolders{"/home/u/Documents/Tessary", "/home/u/Music/Tessary", "/data/presets"};
} // namespace

TEST_F (FolderFixture, MenuListsFoldersWithSeparatorsAndActions)
{
    struct Case
    {
        int numDefaults;
        bool undo;
        juce::StringArray items;
    };
    // numDefaults decides where the separator between default and other folders falls: 2 puts one
    // after the second folder, while 0 and 3 put none inside the list. "Undo remove" is listed
    // only when undo is available.
    const Case cases[] = {
        {2,
         true,
         {"[LIBRARY FOLDER]", threeFolders[0], threeFolders[1], "---", threeFolders[2], "---", "Undo remove",
          "+ Choose folder...", "---", "All library folders"}},
        {0,
         false,
         {"[LIBRARY FOLDER]", threeFolders[0], threeFolders[1], threeFolders[2], "---", "+ Choose folder...",
          "---", "All library folders"}},
        {3,
         false,
         {"[LIBRARY FOLDER]", threeFolders[0], threeFolders[1], threeFolders[2], "---", "+ Choose folder...",
          "---", "All library folders"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.numDefaults) + (c.undo ? " with undo" : ""));
        pane.setFolderList (threeFolders, threeFolders[1], c.numDefaults);
        pane.setFolderUndoAvailable (c.undo);
        // The items are compared as describe lists them, with "---" for each separator.
        EXPECT_EQ (describe (pane.createFolderDropdown (std::make_shared<FolderDropdownAction>())), c.items);
    }
}

TEST_F (FolderFixture, FolderRowsCarryTheirIdsAndMarkTheFolderInUse)
{
    pane.setFolderList (threeFolders, threeFolders[1], 2);
    const auto menu = pane.createFolderDropdown (std::make_shared<FolderDropdownAction>());

    juce::Array<int> ids;
    juce::Array<bool> builtIn;
    // Keeps only items drawn by a FolderDropdownRow, so the header, separators and actions are
    // skipped.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (auto* row = dynamic_cast<FolderDropdownRow*> (it.getItem().customComponent.get()))
        {
            ids.add (it.getItem().itemID);
            builtIn.add (row->isBuiltIn);
        }

    // Folder rows carry ids from 1 in list order.
    EXPECT_EQ (ids, (juce::Array<int>{1, 2, 3}));
    EXPECT_EQ (builtIn, (juce::Array<bool>{true, true, false}))
        << "the places offered by the program are labelled";
}

TEST_F (FolderFixture, ResultsRaiseTheCallbacks)
{
    pane.setFolderList (threeFolders, threeFolders[0], 2);
    FolderDropdownAction action;

    struct Case
    {
        int result;
        int removeId;
        const char* event;
    };
    // Each case is a menu result and the id the row's remove mark recorded. A result equal to
    // removeId removes that folder and a different removeId selects it; 9998 is undo, 9999 is add,
    // and 0, 4 (past the third folder) and 10000 raise nothing.
    const Case cases[] = {
        {0, 0, nullptr},
        {2, 0, "select /home/u/Music/Tessary"},
        {3, 3, "remove /data/presets"},
        {3, 2, "select /data/presets"},
        {9998, 0, "undo"},
        {9999, 0, "add"},
        {4, 0, nullptr},
        {10000, 0, nullptr},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        events.clear();
        action.removeId = c.removeId;
        // The list is passed with the result so the id is resolved against it: id 3 names
        // threeFolders[2].
        pane.folderDropdownItemChosen (c.result, threeFolders, action);
        EXPECT_EQ (events, c.event != nullptr ? juce::StringArray (c.event) : juce::StringArray());
    }
}

TEST_F (FolderFixture, RemoveMarkPressAndReleaseRemovesSlidingOffChooses)
{
    pane.setFolderList (threeFolders, threeFolders[0], 2);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    struct Case
    {
        int pressX, releaseX;
        juce::ModifierKeys buttons;
        const char* event;
    };
    // Positions along a 300-pixel row: 290 is on the remove mark, 120 is not. Only a left press
    // and release both on the mark removes; sliding onto or off the mark, or using the right
    // button, chooses the folder.
    const Case cases[] = {
        {290, 292, left, "remove /data/presets"},
        {290, 120, left, "select /data/presets"},
        {120, 290, left, "select /data/presets"},
        {290, 290, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), "select /data/presets"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pressX) + " -> " + juce::String (c.releaseX));
        events.clear();
        auto action = std::make_shared<FolderDropdownAction>();
        FolderDropdownRow row (threeFolders[2], false, 3, action);
        row.setSize (300, 28);

        // The drag gives the release position; what the row recorded in the shared action alone
        // decides whether result 3 removes or selects.
        row.mouseDown (eventWith (row, {c.pressX, 14}, c.buttons));
        row.mouseDrag (eventWith (row, {c.releaseX, 14}, c.buttons));
        pane.folderDropdownItemChosen (3, threeFolders, *action);
        EXPECT_EQ (events, juce::StringArray (c.event));
    }
}

TEST_F (FolderFixture, RemoveMarkHoverFollowsTheMouse)
{
    FolderDropdownRow row (threeFolders[0], true, 1, std::make_shared<FolderDropdownAction>());
    row.setSize (300, 28);

    // On the 300-pixel row x 280 is on the remove mark and 260 is not; leaving the row clears the
    // hover, wherever the last move was.
    row.mouseMove (eventWith (row, {280, 10}, {}));
    EXPECT_TRUE (row.isRemoveHovered());
    row.mouseMove (eventWith (row, {260, 10}, {}));
    EXPECT_FALSE (row.isRemoveHovered());
    row.mouseMove (eventWith (row, {299, 27}, {}));
    row.mouseExit (eventWith (row, {299, 27}, {}));
    EXPECT_FALSE (row.isRemoveHovered());
}

TEST_F (FolderFixture, RowWidthStaysWithinLimits)
{
    TessaryLookAndFeel lookAndFeel;

    struct Case
    {
        juce::String path;
        int width;
    };
    // The ideal width is expected at 240 for a two-character path and at 720 for a path over 880
    // characters long, and the height at least 28.
    const Case cases[] = {{"/a", 240},
                          {"/" + juce::String::repeatedString ("very-long-folder-name/", 40), 720}};

    for (const auto& c : cases)
    {
        FolderDropdownRow row (c.path, false, 1, std::make_shared<FolderDropdownAction>());
        // The row is measured with the program's look and feel, which is detached again before the
        // row goes out of scope.
        row.setLookAndFeel (&lookAndFeel);
        int width = 0, height = 0;
        row.getIdealSize (width, height);
        EXPECT_EQ (width, c.width);
        EXPECT_GE (height, 28);
        row.setLookAndFeel (nullptr);
    }
}

TEST_F (FolderFixture, RemovalAndUndoReopenTheDropdown)
{
    WidgetTest::OnDesktop window (pane);
    pane.setFolderList (threeFolders, threeFolders[0], 2);
    // The owner of the folder list takes the folder away and offers undo, as the editor does.
    pane.onFolderRemoved = [this] (const juce::String& path)
    {
        // The folder list's owner removes the folder and offers undo, so the reopened menu must
        // show the changed list.
        auto rest = threeFolders;
        rest.removeString (path);
        pane.setFolderList (rest, rest[0], 2);
        pane.setFolderUndoAvailable (true);
    };

    // Clicking the folder button must open exactly one menu before removal is tried.
    WidgetTest::click (pane, pane.getFolderButton().getBounds().getCentre());
    ASSERT_TRUE (WidgetTest::pumpUntil ([] { return openMenus() == 1; }, 2000));

    // The menu is closed first so that the next one counted can only be the menu reopened after
    // the removal.
    juce::PopupMenu::dismissAllActiveMenus();
    WidgetTest::pumpUntil ([] { return openMenus() == 0; }, 1000);
    FolderDropdownAction removing;
    removing.removeId = 3;
    // Result 3 with removeId 3 removes /data/presets through onFolderRemoved, which rebuilds the
    // list; the pane must then reopen the dropdown.
    pane.folderDropdownItemChosen (3, threeFolders, removing);
    ASSERT_TRUE (WidgetTest::pumpUntil ([] { return openMenus() == 1; }, 1000));

    // The menu that reopened shows the list as the callback left it.
    const auto reopened = WidgetTest::openMenuItemTexts();
    EXPECT_FALSE (reopened.contains (threeFolders[2])) << reopened.joinIntoString (" | ").toStdString();
    EXPECT_TRUE (reopened.contains (threeFolders[0]));
    EXPECT_TRUE (reopened.contains ("Undo remove"));

    juce::PopupMenu::dismissAllActiveMenus();
    WidgetTest::pumpUntil ([] { return openMenus() == 0; }, 1000);
    // Result 9998 is undo, which must reopen the menu too; onUndoFolderRemoval is still the
    // fixture's recording callback here.
    pane.folderDropdownItemChosen (9998, threeFolders, removing);
    EXPECT_TRUE (WidgetTest::pumpUntil ([] { return openMenus() == 1; }, 1000));

    juce::PopupMenu::dismissAllActiveMenus();
    WidgetTest::pumpUntil ([] { return openMenus() == 0; }, 1000);
}

TEST (FolderDropdownLifetime, AChoiceAfterThePaneIsGoneIsIgnored)
{
    juce::StringArray events;
    juce::Component holder;
    holder.setSize (600, 600);
    // The pane sits in a holder on the desktop and is owned by a unique_ptr, so it can be
    // destroyed while its menu stays open.
    auto pane = std::make_unique<PresetPane> (PresetPane::Kind::library);
    pane->setBounds (0, 0, 560, 600);
    holder.addAndMakeVisible (*pane);
    WidgetTest::OnDesktop window (holder);

    pane->onFolderSelected = [&events] (const juce::String& path) { events.add (path); };
    pane->onAddFolder = [&events] { events.add ("add"); };
    pane->setFolderList (threeFolders, threeFolders[0], 2);
    pane->openFolderDropdown();
    ASSERT_TRUE (WidgetTest::pumpUntil ([] { return openMenus() == 1; }, 2000));

    // Destroys the pane with its menu still open; the choice made next must raise none of its
    // callbacks.
    pane.reset();

    // The user still picks the first folder in the open menu.
    auto& desktop = juce::Desktop::getInstance();
    // The newest desktop component is taken as the open menu; it must at least not be the holder.
    auto* menu = desktop.getComponent (desktop.getNumComponents() - 1);
    ASSERT_NE (menu, &holder);
    // Down then Return picks the menu's first folder row, as a user with the keyboard would.
    pressKey (*menu, juce::KeyPress (juce::KeyPress::downKey));
    pressKey (*menu, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (WidgetTest::pumpUntil ([] { return openMenus() == 0; }, 1000));
    EXPECT_TRUE (events.isEmpty());
}

TEST (PresetPaneFolderButton, ShowsTheFolderInUseOrAnInvitation)
{
    PresetPane pane (PresetPane::Kind::library);
    // With an empty selected path the button shows the invitation text instead of a folder.
    pane.setFolderList (threeFolders, {}, 2);
    EXPECT_EQ (pane.getFolderButton().getPath(), "Choose folder...");
    pane.setFolderList (threeFolders, threeFolders[2], 2);
    EXPECT_EQ (pane.getFolderButton().getPath(), threeFolders[2]);
    EXPECT_EQ (pane.getSelectedFolder(), threeFolders[2]);

    // A device pane does not show the folder button.
    PresetPane device (PresetPane::Kind::device);
    EXPECT_FALSE (device.getFolderButton().isVisible());
}

TEST (CategoryFilterLook, ChosenCategoryIsDrawnLikeEveryOtherItem)
{
    CategoryFilterLookAndFeel look;
    look.setDeviceAccent (Theme::delvaAccent);

    // Draws one active item "Pad" with no submenu on a transparent 200 by 28 image; only ticked
    // and highlighted vary between calls.
    const auto draw = [&look] (bool ticked, bool highlighted)
    {
        juce::Image image (juce::Image::ARGB, 200, 28, true);
        juce::Graphics g (image);
        look.drawPopupMenuItem (g, image.getBounds(), false, true, highlighted, ticked, false, "Pad", {},
                                nullptr, nullptr);
        return image;
    };

    for (const auto highlighted : {false, true})
    {
        const auto plain = draw (false, highlighted);
        const auto ticked = draw (true, highlighted);
        int differing = 0;

        // Counts every differing pixel, so a tick mark or any other styling of the ticked item
        // makes the count non-zero.
        for (int y = 0; y < plain.getHeight(); ++y)
            for (int x = 0; x < plain.getWidth(); ++x)
                differing += plain.getPixelAt (x, y) != ticked.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0) << (highlighted ? "highlighted" : "plain");
    }
}

TEST (CategoryFilterLook, PaneAccentReachesTheCategoryBox)
{
    PresetPane pane (PresetPane::Kind::device);
    pane.setCurrentDevice (delva());
    // The accent reaches both the category box and the rename editor's outline.
    EXPECT_EQ (Theme::getAccent (pane.getCategoryBox()), Theme::delvaAccent);
    EXPECT_EQ (pane.getRenameEditor().findColour (juce::TextEditor::outlineColourId), Theme::delvaAccent);

    // Changing the device changes the accent as well.
    pane.setCurrentDevice (halvorn());
    EXPECT_EQ (Theme::getAccent (pane.getCategoryBox()), Theme::halvornAccent);
}
