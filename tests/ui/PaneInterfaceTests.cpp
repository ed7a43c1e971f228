// The preset panes and the widgets as their users reach them: each member and operation by its
// own name, and what it holds or does after a call.

#include "PaneTestSupport.h"

#include "support/SyntheticMouse.h"
#include "ui/CapacityMeter.h"
#include "ui/CategoryFilterLookAndFeel.h"
#include "ui/ConnectionPill.h"
#include "ui/FolderDropdown.h"
#include "ui/IconPaths.h"
#include "ui/StatusBar.h"
#include "ui/TransferRail.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PaneTest;

namespace
{
// One call and what must hold after it; the steps of a table run in order on one object.
struct Step
{
    // Passed to SCOPED_TRACE, so a failed check reports which step it came from.
    const char* name;
    // Left as an empty lambda for steps that only check what construction or earlier steps left
    // behind.
    std::function<void()> act;
    // Evaluated right after act, against the state built up by every earlier step in the same
    // table.
    std::function<bool()> holds;
};

// Runs the steps strictly in list order. It uses EXPECT_TRUE rather than an assertion, so a failed
// step does not stop the table. Later steps then run on whatever state the failed one left.
void runSteps (std::initializer_list<Step> steps)
{
    for (const auto& step : steps)
    {
        // The trace lives only for this loop body, so each label covers just its own act and
        // check.
        SCOPED_TRACE (step.name);
        step.act();
        EXPECT_TRUE (step.holds());
    }
}

// eventWith with only the left-button modifier set; the click and drag calls below use this form.
juce::MouseEvent leftClickOn (juce::Component& component, juce::Point<int> position)
{
    return eventWith (component, position, juce::ModifierKeys::leftButtonModifier);
}

// Linear search that returns the id of the first preset with that name, or -1 when none has it.
int idNamed (const PresetPane& pane, const juce::String& name)
{
    for (const auto& p : pane.library)
        if (p.name == name)
            return p.id;
    return -1;
}
} // namespace

// Every step acts on the same pane, so each check also depends on what the steps before it did.
// The id chain runs like this: setLibrary numbers its three presets 0, 1 and 2. Re-adding "B Bass"
// replaces it under id 3 and moves nextLibraryId to 4. Later steps therefore look ids up with
// idNamed instead of using fixed numbers.
TEST (PresetPaneMembers, LibraryPaneMembersFollowItsOperations)
{
    // The pane is sized so the list lays out rows that the row-based steps can select.
    PresetPane pane (PresetPane::Kind::library);
    pane.setSize (560, 600);
    pane.setCurrentDevice (halvorn());

    runSteps ({
        {"a new pane", [] {},
         [&] {
             // A fresh library pane starts numbering at 0 and holds no presets.
             return pane.kind == PresetPane::Kind::library && pane.nextLibraryId == 0 &&
                    pane.library.isEmpty();
         }},
        {"setLibrary numbers the presets",
         [&] {
             // Three presets get ids 0, 1 and 2, so nextLibraryId becomes 3. With no search text,
             // the filtered list holds all three.
             pane.setLibrary ({preset ("A Pad"), preset ("B Bass"), preset ("C Pad")});
         },
         [&]
         { return pane.library.size() == 3 && pane.nextLibraryId == 3 && pane.filteredLibrary.size() == 3; }},
        {"refilter reads the search field",
         [&]
         {
             // Passing false sends no change notice, so refilter is called by hand. "pad" matches
             // "A Pad" and "C Pad", which shows the match ignores case. The filter leaves library
             // itself at three entries.
             pane.searchField.editor.setText ("pad", false);
             pane.refilter();
         },
         [&] { return pane.filteredLibrary.size() == 2 && pane.library.size() == 3; }},
        {"addOrUpdateLibraryPreset replaces a listed file under a new id",
         [&] { pane.addOrUpdateLibraryPreset (preset ("B Bass")); },
         [&]
         { return pane.library.size() == 3 && pane.nextLibraryId == 4 && idNamed (pane, "B Bass") == 3; }},
        {"removeLibraryPresets", [&] { pane.removeLibraryPresets ({idNamed (pane, "A Pad")}); },
         [&] { return pane.library.size() == 2 && pane.getLibrary().size() == 2; }},
        {"setFolderList",
         [&] {
             // The selected path is mirrored into folderButton, and the third argument lands in
             // numDefaultFolders.
             pane.setFolderList ({"/a", "/b", "/c"}, "/b", 2);
         },
         [&]
         {
             return pane.folders.size() == 3 && pane.numDefaultFolders == 2 && pane.selectedFolder == "/b" &&
                    pane.getSelectedFolder() == "/b" && pane.folderButton.getPath() == "/b";
         }},
        {"setFolderUndoAvailable", [&] { pane.setFolderUndoAvailable (true); },
         [&] { return pane.folderUndoAvailable; }},
        {"the list's selection by library id",
         [&]
         {
             // Clearing the search and refiltering brings back both remaining presets, so row 1
             // exists in the list.
             pane.searchField.editor.setText ("", false);
             pane.refilter();
             pane.list.selectRow (1);
         },
         [&]
         {
             // List rows index filteredLibrary, so the selected id is read through it. A library
             // preset counts as filled, hence numSelectedFilled is 1.
             return pane.getSelectedLibraryIds() == juce::Array<int>{pane.filteredLibrary[1].id} &&
                    pane.numSelected() == 1 && pane.numSelectedFilled() == 1;
         }},
        {"clearSelection", [&] { pane.clearSelection(); }, [&] { return pane.numSelected() == 0; }},
        {"device operations leave a library pane's device members alone",
         [&]
         {
             // On a library pane these device setters change nothing. The check sees an empty
             // device list, the disconnected state and no connecting flag.
             pane.setDevice (slots ({{"Stray", 0}}));
             pane.setState (DeviceState::connected);
             pane.setConnecting (true);
         },
         [&]
         { return pane.device.isEmpty() && pane.state == DeviceState::disconnected && !pane.connecting; }},
    });
}

// This table walks a device pane through its slot, state and selection operations in one fixed
// order.
TEST (PresetPaneMembers, DevicePaneMembersFollowItsOperations)
{
    PresetPane pane (PresetPane::Kind::device);
    pane.setSize (560, 600);

    runSteps ({
        {"a new pane", [] {},
         [&]
         {
             // A dropRow of -1 together with a dropCount of 0 is the no-drop-target state. Slot
             // numbers are shown with three digits.
             return pane.kind == PresetPane::Kind::device && pane.state == DeviceState::disconnected &&
                    pane.slotDigits == 3 && pane.dropRow == -1 && pane.dropCount == 0;
         }},
        {"setCurrentDevice", [&] { pane.setCurrentDevice (delva()); },
         [&]
         {
             // For delva(), setCurrentDevice sets 360 total slots. The category box gets one item
             // per category name plus two more.
             return pane.currentDevice.name == "Delva" && pane.getTotalSlots() == 360 &&
                    pane.categoryBox.getNumItems() == delva().categoryNames.size() + 2;
         }},
        {"setDevice",
         [&] {
             // Each pair is a name and a category. An empty name with category -1 is an empty
             // slot, so four of these six slots are used.
             pane.setDevice (slots ({{"Pad", 0}, {"", -1}, {"Bass", 1}, {"Bell", 2}, {"Lead", 3}, {"", -1}}));
         },
         [&]
         { return pane.device.size() == 6 && pane.filteredDevice.size() == 6 && pane.getUsedSlots() == 4; }},
        {"setState", [&] { pane.setState (DeviceState::connected); },
         [&] { return pane.state == DeviceState::connected && pane.list.isVisible(); }},
        {"setConnecting starts the spinner", [&] { pane.setConnecting (true); },
         [&] { return pane.connecting && pane.isTimerRunning() && !pane.list.isVisible(); }},
        {"a spinner tick", [&] { pane.timerCallback(); },
         [&] { return std::abs (pane.spinnerPhase - 0.22f) < 1.0e-6f; }},
        {"setConnecting stops it", [&] { pane.setConnecting (false); },
         [&] { return !pane.connecting && pane.spinnerPhase == 0.0f && pane.list.isVisible(); }},
        {"setDisconnectedMessage", [&] { pane.setDisconnectedMessage ("Unplugged", "Plug it back in."); },
         [&]
         { return pane.disconnectedTitle == "Unplugged" && pane.disconnectedDetail == "Plug it back in."; }},
        {"repaintDeviceSlot", [&] { pane.repaintDeviceSlot (2, "Choir", 4); },
         [&] { return pane.device[1].name == "Choir" && pane.filteredDevice[1].category == 4; }},
        {"selectDeviceSlotRow", [&] { pane.selectDeviceSlotRow (4); },
         [&] { return pane.getSelectedDeviceSlots() == juce::Array<int>{4}; }},
        {"selectDeviceSlotRun stops at the last row", [&] { pane.selectDeviceSlotRun (5, 5); },
         [&] {
             // Slot numbers are 1-based: repaintDeviceSlot(2, ...) changed device[1]. A run of
             // five from slot 5 would reach slot 9, but only six rows exist, so it stops at {5,
             // 6}. The next step's selectAllFilled then finds five filled rows: the four from
             // setDevice plus slot 2, now named "Choir".
             return pane.getSelectedDeviceSlots() == juce::Array<int>{5, 6};
         }},
        {"selectAllFilled", [&] { pane.selectAllFilled(); },
         [&] { return pane.numSelected() == 5 && pane.numSelectedFilled() == 5; }},
        {"followDeviceSlot keeps the selection for a row in view", [&] { pane.followDeviceSlot (1); },
         [&] { return pane.numSelected() == 5; }},
        {"leaving the connected state drops the selection", [&] { pane.setState (DeviceState::noResponse); },
         [&] { return pane.state == DeviceState::noResponse && pane.numSelected() == 0; }},
        {"library operations leave a device pane's library members alone",
         [&]
         {
             // The library setters change nothing here: library, folders and selectedFolder stay
             // empty and nextLibraryId stays 0.
             pane.setLibrary ({preset ("Stray")});
             pane.setFolderList ({"/a"}, "/a", 1);
         },
         [&]
         {
             return pane.library.isEmpty() && pane.nextLibraryId == 0 && pane.folders.isEmpty() &&
                    pane.selectedFolder.isEmpty();
         }},
    });
}

// Rename starts from a call or from a second click on a sole selection. It ends through commit,
// cancel or a scroll, and each of these steps records what was raised.
TEST (PresetPaneMembers, ClicksAndRenameFollowTheirMembers)
{
    PresetPane pane (PresetPane::Kind::library);
    pane.setSize (560, 600);
    pane.setCurrentDevice (halvorn());
    pane.setLibrary ({preset ("A Pad"), preset ("B Bass"), preset ("C Keys")});
    juce::StringArray raised;
    // Records each commit as "key name", so a check can compare the library id and the new text at
    // once.
    pane.onRenameCommitted = [&] (int key, const juce::String& name)
    { raised.add (juce::String (key) + " " + name); };
    pane.onDeleteRequested = [&] { raised.add ("delete"); };
    // getRowPosition with true gives the row in the list's own coordinates, which is the frame
    // leftClickOn builds events in.
    const auto rowPoint = [&] (int row) { return pane.list.getRowPosition (row, true).getCentre(); };

    runSteps ({
        {"startRename", [&] { pane.startRename (1); },
         [&]
         {
             // startRename(1) targets row 1, "B Bass". renameKey holds its library id (1), not the
             // row, and renameOriginal keeps the old name.
             return pane.renaming && pane.renameKey == idNamed (pane, "B Bass") &&
                    pane.renameOriginal == "B Bass" && pane.renameEditor.isVisible();
         }},
        {"commitRename",
         [&]
         {
             // The editor text, not the original name, is what commitRename passes on, so raised
             // gets "1 Big Bass".
             pane.renameEditor.setText ("Big Bass", false);
             pane.commitRename();
         },
         [&] { return !pane.renaming && raised == juce::StringArray{"1 Big Bass"}; }},
        {"cancelRename",
         [&]
         {
             // Cancelling raises nothing, so raised stays at the one entry from the commit.
             pane.startRename (0);
             pane.cancelRename();
         },
         [&] { return !pane.renaming && !pane.renameEditor.isVisible() && raised.size() == 1; }},
        {"a click on the only selected row",
         [&]
         {
             // Row 2 is made the only selection first. The first click on it only records
             // lastClickedRow.
             pane.list.selectRow (2);
             pane.listBoxItemClicked (2, leftClickOn (pane.list, rowPoint (2)));
         },
         [&] { return pane.lastClickedRow == 2 && !pane.renaming; }},
        {"a second click renames",
         [&] { pane.listBoxItemClicked (2, leftClickOn (pane.list, rowPoint (2))); },
         [&] {
             // The second click on the same row starts the rename and resets lastClickedRow to -1.
             // The rename key is the id of "C Keys", which is 2.
             return pane.lastClickedRow == -1 && pane.renaming && pane.renameKey == idNamed (pane, "C Keys");
         }},
        {"scrollBarMoved commits", [&] { pane.scrollBarMoved (&pane.list.getVerticalScrollBar(), 0.0); },
         [&] { return !pane.renaming && raised.size() == 1; }},
        {"deleteKeyPressed", [&] { pane.deleteKeyPressed (2); }, [&] { return raised[1] == "delete"; }},
        {"a selection change clears the last click",
         [&]
         {
             // A click records row 2, then the selection moves to row 0. That clears
             // lastClickedRow, so a later click on row 2 counts as a first click again.
             pane.listBoxItemClicked (2, leftClickOn (pane.list, rowPoint (2)));
             pane.list.selectRow (0);
         },
         [&] { return pane.lastClickedRow == -1 && !pane.restoringSelection; }},
    });
}

// Each case empties raised and then expects exactly its one entry. An event that raises two
// callbacks, or none, fails its case.
TEST (PresetPaneMembers, CallbacksAreRaisedByTheirEvents)
{
    PresetPane pane (PresetPane::Kind::library);
    pane.setCurrentDevice (halvorn());
    pane.setLibrary ({preset ("A Pad"), preset ("B Bass")});
    juce::StringArray raised;
    pane.onSelectionChanged = [&] { raised.add ("selection"); };
    pane.onDeleteRequested = [&] { raised.add ("delete"); };
    pane.onSaveAsRequested = [&] (int id) { raised.add ("save as " + juce::String (id)); };
    pane.onExportRequested = [&] { raised.add ("export"); };
    pane.onPresetsDropped = [&] (const juce::String& description, int slot)
    { raised.add (description + " " + juce::String (slot)); };
    pane.onFolderSelected = [&] (const juce::String& path) { raised.add ("select " + path); };
    pane.onFolderRemoved = [&] (const juce::String& path) { raised.add ("remove " + path); };
    pane.onUndoFolderRemoval = [&] { raised.add ("undo"); };
    pane.onAddFolder = [&] { raised.add ("add"); };
    // removeFirst marks item 1 as hit on its remove mark. With it, choosing item 1 raises
    // onFolderRemoved instead of onFolderSelected.
    FolderDropdownAction choose, removeFirst;
    removeFirst.removeId = 1;

    struct Case
    {
        // The single entry raised must equal this text.
        const char* expected;
        std::function<void()> raise;
    };
    // Context menu item 1 raises delete, 3 raises save-as with the third argument as the id (7),
    // and 4 raises export.
    const Case cases[] = {
        {"selection", [&] { pane.list.selectRow (0); }},
        {"delete", [&] { pane.contextMenuItemChosen (1, 0, 0); }},
        {"save as 7", [&] { pane.contextMenuItemChosen (3, 0, 7); }},
        {"export", [&] { pane.contextMenuItemChosen (4, 0, 0); }},
        {"preset:device -1",
         [&] {
             // A "preset:device" description dropped on the library pane is passed on with slot
             // -1.
             pane.itemDropped ({juce::var ("preset:device"), nullptr, {10, 200}});
         }},
        {"select /b",
         [&] {
             // Folder item ids are 1-based into the path list, so item 2 with no remove mark
             // selects "/b".
             pane.folderDropdownItemChosen (2, {"/a", "/b"}, choose);
         }},
        {"remove /a",
         [&] {
             // With removeId 1 set, item 1 removes its own path, "/a".
             pane.folderDropdownItemChosen (1, {"/a", "/b"}, removeFirst);
         }},
        {"undo", [&] { pane.folderDropdownItemChosen (FolderDropdownIds::undoRemove, {"/a"}, choose); }},
        {"add", [&] { pane.folderDropdownItemChosen (FolderDropdownIds::chooseFolder, {"/a"}, choose); }},
    };

    // Each case is checked separately, with its expected text as the trace label.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        raised.clear();
        c.raise();
        EXPECT_EQ (raised, juce::StringArray (c.expected));
    }
}

namespace
{
// The two panes side by side in a drag-and-drop container, as the editor holds them.
class TwoPanes : public juce::Component, public juce::DragAndDropContainer
{
public:
    // Library on the left (0 to 560), device on the right (580 to 1140), with a 20-pixel gap
    // between them that the drags below cross.
    TwoPanes()
    {
        addAndMakeVisible (library);
        addAndMakeVisible (device);
        setSize (1140, 620);
        library.setBounds (0, 0, 560, 620);
        device.setBounds (580, 0, 560, 620);
    }

    // The panes are members, so their lifetime matches the container that owns the drag.
    PresetPane library{PresetPane::Kind::library};
    PresetPane device{PresetPane::Kind::device};
};
} // namespace

// Real mouse events drag rows between the two panes, checking what each side records at the start,
// while hovering and after the drop.
TEST (PresetPaneMembers, DragsKeepTheirSelectionAndDropState)
{
    TwoPanes panes;
    // Putting the container on the desktop lets the press, drag and release calls reach the panes
    // as mouse input.
    WidgetTest::OnDesktop window{panes};
    auto& library = panes.library;
    auto& device = panes.device;
    juce::StringArray drops;

    // Both panes write into one drops list, so a case can tell which pane raised a drop.
    for (auto* pane : {&library, &device})
    {
        pane->setCurrentDevice (halvorn());
        pane->onPresetsDropped = [&drops] (const juce::String& description, int slot)
        { drops.add (description + " " + juce::String (slot)); };
    }
    library.setLibrary ({preset ("A Pad"), preset ("B Bass"), preset ("C Keys"), preset ("D Lead")});
    // Device slots 1 to 5, with slot 2 empty.
    device.setDevice (slots ({{"Pad", 0}, {"", -1}, {"Bass", 1}, {"Bell", 2}, {"Lead", 3}}));
    // Connected, so the device list is visible and its rows can be hit.
    device.setState (DeviceState::connected);

    // Each case describes one drag and everything it should record.
    struct Case
    {
        const char* name;
        PresetPane& from;
        PresetPane& to;
        // List rows selected before the drag; the first one is where the press starts.
        std::vector<int> rows;
        // The target row the pointer rests on.
        int overRow;
        // For a drop on the device pane this equals the number of dragged presets, 3. The library
        // pane keeps 0.
        int expectedDropCount;
        const char* expectedDrop;
        // Library rows 0, 1 and 2 carry ids 0, 1 and 2.
        juce::Array<int> expectedLibraryIds;
        // Device rows 0 and 2 are slots 1 and 3 (row plus one).
        juce::Array<int> expectedDeviceSlots;
    };
    // Resting over device row 3 means slot 4, hence "preset:library 4". A drop on the library has
    // no slot, hence -1.
    const Case cases[] = {
        {"library to device", library, device, {0, 1, 2}, 3, 3, "preset:library 4", {0, 1, 2}, {}},
        {"device to library", device, library, {0, 2}, 1, 0, "preset:device -1", {}, {1, 3}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        drops.clear();
        // selectRow with true and false selects without scrolling and keeps the earlier rows,
        // which builds the multi-row selection.
        c.from.list.deselectAllRows();
        for (auto row : c.rows)
            c.from.list.selectRow (row, true, false);
        // Positions are turned into container coordinates because the press and drag calls go to
        // the container.
        const auto start = panes.getLocalPoint (&c.from, rowCentre (c.from, c.rows.front()));
        // A point 10 pixels outside the source pane, in the gap, toward the target.
        const auto sideways = &c.from == &library ? library.getRight() + 10 : device.getX() - 10;
        const auto over = panes.getLocalPoint (&c.to, rowCentre (c.to, c.overRow));

        // The first 20-pixel move and the sideways move come before the check, which requires the
        // drag to be running by then.
        WidgetTest::press (panes, start);
        WidgetTest::dragTo (panes, start + juce::Point<int> (20, 0));
        WidgetTest::dragTo (panes, {sideways, start.y});
        ASSERT_TRUE (panes.isDragAndDropActive());
        // The dragged ids and slots are taken from the selection when the drag starts.
        EXPECT_EQ (c.from.dragLibraryIds, c.expectedLibraryIds);
        EXPECT_EQ (c.from.dragDeviceSlots, c.expectedDeviceSlots);

        // Two moves over the target, the second one pixel further, leave the hover state on the
        // target row.
        WidgetTest::dragTo (panes, over);
        WidgetTest::dragTo (panes, over + juce::Point<int> (1, 1));
        EXPECT_EQ (c.to.dropCount, c.expectedDropCount);
        EXPECT_EQ (c.to.dropRow, c.expectedDropCount > 0 ? c.overRow : -1);

        // The drop reaches onPresetsDropped later, so events are pumped for up to 2000 ms.
        WidgetTest::release (panes, over + juce::Point<int> (1, 1));
        ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return !drops.isEmpty(); }, 2000));
        EXPECT_EQ (drops, juce::StringArray (c.expectedDrop));
        // Once dropped, the target's drop row and count go back to their idle values.
        EXPECT_EQ (c.to.dropRow, -1);
        EXPECT_EQ (c.to.dropCount, 0);

        // What was dragged is selected again on request.
        c.from.clearSelection();
        // restoreDragSelection reselects the rows recorded at drag start even after the selection
        // was cleared.
        c.from.restoreDragSelection();
        EXPECT_EQ (c.from.numSelected(), static_cast<int> (c.rows.size()));

        // The drag image goes away by itself before the next drag can start.
        ASSERT_TRUE (WidgetTest::pumpUntil (
            [&] {
                // The next case waits until no drag is active and the desktop animator is idle.
                return !panes.isDragAndDropActive() &&
                       !juce::Desktop::getInstance().getAnimator().isAnimating();
            },
            2000));
    }
}

// One shared action object ties the row's mouse handling to its remove mark.
TEST (FolderDropdownMembers, RowFieldsAndSharedActionFollowTheMouse)
{
    auto action = std::make_shared<FolderDropdownAction>();
    // Arguments: the path, the selected flag, the item id (3) and the shared action the row writes
    // into.
    FolderDropdownRow row ("/home/u/presets", true, 3, action);
    row.setSize (300, 28);
    // x=285 falls inside the remove area (268 to 300); x=200 does not.
    const juce::Point<int> onMark (285, 14), offMark (200, 14);

    runSteps ({
        {"construction", [] {},
         [&]
         {
             // The remove area is a 32-pixel strip at the right edge, full height: 300 - 32 = 268.
             // Pressing on the mark writes item id 3 into the shared action, and dragging off the
             // mark sets it back to 0.
             return row.path == "/home/u/presets" && row.isSelected && row.itemId == 3 &&
                    row.action == action && action->removeId == 0 &&
                    row.removeArea() == juce::Rectangle<int> (268, 0, 32, 28);
         }},
        {"mouseMove onto the mark", [&] { row.mouseMove (eventWith (row, onMark, {})); },
         [&] { return row.removeHovered; }},
        {"mouseDown on the mark", [&] { row.mouseDown (leftClickOn (row, onMark)); },
         [&] { return row.removePressed && action->removeId == 3; }},
        {"mouseDrag off the mark", [&] { row.mouseDrag (leftClickOn (row, offMark)); },
         [&] { return !row.removeHovered && action->removeId == 0; }},
        {"setRemoveHovered", [&] { row.setRemoveHovered (true); }, [&] { return row.removeHovered; }},
        {"mouseExit", [&] { row.mouseExit (eventWith (row, offMark, {})); },
         [&] { return !row.removeHovered; }},
    });
}

TEST (CategoryFilterLookAndFeelMembers, BoxTextSitsLeftOfTheChevronInItsFont)
{
    CategoryFilterLookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.setSize (150, 30);
    juce::Label label;
    // The label is placed within a 150 by 30 box.
    lookAndFeel.positionComboBoxText (box, label);

    // There is a 1-pixel inset at the top and bottom (30 - 2 = 28). A width of 127 leaves 150 - 1
    // - 127 = 22 pixels on the right for the chevron.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, 127, 28));
    // Only the heights are compared, against the 13-point regular UI font.
    EXPECT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(),
               Theme::uiFont (13.0f, Theme::Weight::regular).getHeight());
}

TEST (SearchFieldMembers, TextOperationsAndFocusNotices)
{
    SearchField field;
    // On the desktop, the asynchronous change notice from typing can be delivered while events are
    // pumped.
    WidgetTest::OnDesktop window{field};
    int changes = 0;
    field.onChange = [&] { ++changes; };
    // A separate editor outside any field, so its focus handlers can be called directly.
    SearchField::InnerEditor loose;
    int focusChanges = 0;
    loose.onFocusChange = [&] { ++focusChanges; };

    runSteps ({
        {"a new field", [] {},
         [&] { return field.getWidth() == 220 && field.getHeight() == 30 && !field.hasText(); }},
        {"setPlaceholder", [&] { field.setPlaceholder ("Filter..."); },
         [&] { return field.editor.getTextToShowWhenEmpty() == "Filter..."; }},
        {"typing raises onChange",
         [&]
         {
             // Passing true sends a change notice, which arrives later; the pump waits for the
             // first onChange.
             field.editor.setText ("pad", true);
             WidgetTest::pumpUntil ([&] { return changes == 1; }, 2000);
         },
         [&] { return changes == 1 && field.getText() == "pad" && field.hasText(); }},
        {"clearBounds", [] {},
         [&] { return field.clearBounds() == juce::Rectangle<int> (220 - 21, 9, 12, 12); }},
        {"clearText raises onChange once", [&] { field.clearText(); },
         [&] { return changes == 2 && field.getText().isEmpty(); }},
        {"InnerEditor reports focus both ways",
         [&]
         {
             // One gain and one loss should each raise onFocusChange, giving a count of 2.
             loose.focusGained (juce::Component::focusChangedDirectly);
             loose.focusLost (juce::Component::focusChangedDirectly);
         },
         [&] { return focusChanges == 2; }},
    });
}

TEST (DragSelectListBoxMembers, ADragSelectionMovesThroughItsMembers)
{
    // A 30-row model that paints nothing, enough to give the list rows to hit.
    struct Rows : juce::ListBoxModel
    {
        int getNumRows() override { return 30; }
        void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    } rows;
    DragSelectListBox list;
    list.setModel (&rows);
    // 36-pixel rows in a 360-pixel height show ten of the thirty rows.
    list.setRowHeight (36);
    list.setMultipleSelectionEnabled (true);
    list.setSize (300, 360);
    WidgetTest::OnDesktop window{list};
    const auto inRow = [&] (int row) { return list.getRowPosition (row, true).getCentre(); };
    // An event at row 3, kept for the direct calls to isFromRows, rowAt, onDown and onUp.
    const auto event = leftClickOn (list, inRow (3));

    runSteps ({
        {"a new list", [] {},
         [&] {
             // -1 for both rows means no press is armed.
             return list.anchorRow == -1 && list.currentRow == -1 && !list.dragging &&
                    list.onDragOut == nullptr;
         }},
        {"isFromRows and rowAt", [] {}, [&] { return list.isFromRows (event) && list.rowAt (event) == 3; }},
        {"a press on a row arms it", [&] { WidgetTest::press (list, inRow (2)); },
         [&] { return list.anchorRow == 2 && list.currentRow == 2 && !list.dragging; }},
        {"a drag down selects the run", [&] { WidgetTest::dragTo (list, inRow (5)); },
         [&]
         {
             // Dragging from row 2 to row 5 selects rows 2 to 5, which is four rows. A timer runs
             // while the drag lasts, and lastPosition keeps the latest pointer position.
             return list.dragging && list.currentRow == 5 && list.lastPosition == inRow (5) &&
                    list.getNumSelectedRows() == 4 && list.isTimerRunning();
         }},
        {"extendSelection reads lastPosition",
         [&]
         {
             // Setting lastPosition to row 7 by hand makes extendSelection grow the run to rows 2
             // to 7, which is six rows.
             list.lastPosition = inRow (7);
             list.extendSelection();
         },
         [&] { return list.currentRow == 7 && list.getNumSelectedRows() == 6; }},
        {"the release ends it", [&] { WidgetTest::release (list, inRow (7)); },
         [&] { return list.anchorRow == -1 && !list.dragging && !list.isTimerRunning(); }},
        {"onDown from the grabber's side", [&] { list.onDown (event); }, [&] { return list.anchorRow == 3; }},
        {"onUp", [&] { list.onUp (event); }, [&] { return list.anchorRow == -1; }},
    });

    // Detaches the local model before the list and model go out of scope.
    list.setModel (nullptr);
}

TEST (ThemeMembers, PaletteIdentifierAndWeights)
{
    struct Case
    {
        const char* name;
        juce::Colour colour;
        juce::uint32 argb;
    };
    // Each colour is compared as a packed ARGB value. The translucent ones are built the same way
    // the expectation is.
    const Case cases[] = {
        {"bg", Theme::bg, 0xff0b0c0e},
        {"panel", Theme::panel, 0xff131519},
        {"panel2", Theme::panel2, 0xff181b20},
        {"topbar", Theme::topbar, 0xff272b32},
        {"text", Theme::text, 0xffe8e9ec},
        {"dim", Theme::dim, 0xffc6cad1},
        {"faint", Theme::faint, 0xff9aa0aa},
        {"halvornAccent", Theme::halvornAccent, 0xff0089b6},
        {"delvaAccent", Theme::delvaAccent, 0xff998a78},
        {"warn", Theme::warn, 0xffe8a437},
        {"line", Theme::line, juce::Colours::white.withAlpha (0.07f).getARGB()},
        {"line2", Theme::line2, juce::Colours::white.withAlpha (0.13f).getARGB()},
        {"paneBorder", Theme::paneBorder, juce::Colours::white.withAlpha (0.22f).getARGB()},
        {"inset", Theme::inset, juce::Colours::black.withAlpha (0.25f).getARGB()},
        {"rowHover", Theme::rowHover, juce::Colours::white.withAlpha (0.04f).getARGB()},
        {"warnSoft", Theme::warnSoft, juce::Colour (0xffd8a24a).withAlpha (0.10f).getARGB()},
        {"defaultAccent", Theme::defaultAccent, 0xff0089b6},
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.colour.getARGB(), c.argb) << c.name;

    // The accent colour id is pinned to a fixed value.
    EXPECT_EQ (Theme::accentColourId, 0x2340000);
    // The weights must keep this order and these values.
    EXPECT_EQ ((std::vector<int>{
                   static_cast<int> (Theme::Weight::regular), static_cast<int> (Theme::Weight::medium),
                   static_cast<int> (Theme::Weight::semibold), static_cast<int> (Theme::Weight::bold)}),
               (std::vector<int>{0, 1, 2, 3}));
}

TEST (StatusWidgetMembers, SettersFillTheNamedMembers)
{
    StatusBar bar;
    ConnectionPill pill;
    // setValues(5, 0) reads back a total of 1, so a zero total is stored as 1.
    CapacityMeter meter;
    // A copy of halvorn() with picture 7. Pictures 1 and 2 load an image and 7 gives an invalid
    // one, which is what the pill checks expect.
    auto unknownPicture = halvorn();
    unknownPicture.picture = 7;

    runSteps ({
        {"a new status bar", [] {},
         [&] {
             // A new bar reads "Ready", with no progress text, no stop area and no hover.
             return bar.status == "Ready" && bar.progress.isEmpty() && bar.stopArea.isEmpty() &&
                    !bar.stopHover;
         }},
        {"StatusBar::setStatus", [&] { bar.setStatus ("Downloaded 3 presets"); },
         [&] { return bar.status == "Downloaded 3 presets" && bar.getStatus() == bar.status; }},
        {"StatusBar::setProgress", [&] { bar.setProgress ("3 / 10"); },
         [&] { return bar.progress == "3 / 10"; }},
        {"StatusBar::setDeviceState", [&] { bar.setDeviceState (DeviceState::noResponse); },
         [&] { return bar.deviceState == DeviceState::noResponse; }},
        {"StatusBar::setCounts", [&] { bar.setCounts (2, 3, 4); },
         [&] { return bar.librarySelected == 2 && bar.deviceSelected == 3 && bar.freeSlots == 4; }},
        {"ConnectionPill::setState", [&] { pill.setState (DeviceState::connected); },
         [&] { return pill.state == DeviceState::connected; }},
        {"ConnectionPill::setFirmware", [&] { pill.setFirmware ("1.4.2"); },
         [&] { return pill.firmware == "1.4.2"; }},
        {"ConnectionPill::setDevice with the Halvorn", [&] { pill.setDevice (halvorn()); },
         [&]
         { return pill.deviceName == "Halvorn" && pill.pictureNumber == 1 && pill.pictureImage.isValid(); }},
        {"ConnectionPill::setDevice with the Delva", [&] { pill.setDevice (delva()); },
         [&] { return pill.pictureNumber == 2 && pill.pictureImage.isValid(); }},
        {"ConnectionPill::setDevice with an unknown picture", [&] { pill.setDevice (unknownPicture); },
         [&] { return pill.pictureNumber == 7 && !pill.pictureImage.isValid(); }},
        {"ConnectionPill::preferredWidth",
         [&] { pill.setFirmware (juce::String::repeatedString ("1.4.2 ", 10)); },
         [&] { return pill.preferredWidth() > 218; }},
        {"CapacityMeter::setValues", [&] { meter.setValues (5, 0); },
         [&] { return meter.getUsed() == 5 && meter.getTotal() == 1; }},
    });
}

TEST (RailWidgetMembers, OperationsConstructorsAndIconHelpers)
{
    TransferRail rail;
    juce::StringArray raised;
    rail.onUpload = [&] { raised.add ("upload"); };
    rail.onDownload = [&] { raised.add ("download"); };
    rail.onSlotPrefixChanged = [&] (bool on) { raised.add (on ? "prefix on" : "prefix off"); };
    // Finds the rail's child transfer button by its direction, or nullptr when there is none.
    const auto button = [&] (XferButton::Direction direction) -> XferButton*
    {
        for (auto* child : rail.getChildren())
            if (auto* b = dynamic_cast<XferButton*> (child); b != nullptr && b->getDirection() == direction)
                return b;
        return nullptr;
    };
    // A standalone button, checked for the direction it reports (1 for download) and its label.
    XferButton download (XferButton::Direction::download, "DOWNLOAD");
    DirButton folder;
    // Reports type 2 for close.
    WindowButton closeButton (WindowButton::Type::close);
    // A cleared 24 by 24 ARGB image, so any pixel the stroke misses stays transparent.
    juce::Image stroked (juce::Image::ARGB, 24, 24, true);

    runSteps ({
        {"TransferRail::setUploadEnabled", [&] { rail.setUploadEnabled (false); },
         [&]
         { return !button (XferButton::upload)->isEnabled() && button (XferButton::download)->isEnabled(); }},
        {"TransferRail::setDownloadEnabled", [&] { rail.setDownloadEnabled (false); },
         [&] { return !button (XferButton::download)->isEnabled(); }},
        {"TransferRail::setSlotPrefix is silent", [&] { rail.setSlotPrefix (true); },
         [&] { return rail.getSlotPrefix() && raised.isEmpty(); }},
        {"the rail's buttons raise onUpload and onDownload",
         [&]
         {
             // The buttons are enabled again first, after the earlier steps disabled them.
             rail.setUploadEnabled (true);
             rail.setDownloadEnabled (true);
             button (XferButton::upload)->triggerClick();
             button (XferButton::download)->triggerClick();
             // The clicks are handled later, so events are pumped until both callbacks have fired.
             WidgetTest::pumpUntil ([&] { return raised.size() == 2; }, 2000);
         },
         [&] {
             return raised == juce::StringArray{"upload", "download"};
         }},
        {"XferButton's constructor", [] {},
         [&] { return download.getDirection() == 1 && download.getLabel() == "DOWNLOAD"; }},
        {"DirButton::setPath", [&] { folder.setPath ("/home/u/presets"); },
         [&] { return folder.getPath() == "/home/u/presets"; }},
        {"WindowButton's constructor", [] {}, [&] { return closeButton.getType() == 2; }},
        {"vb maps the 24-unit grid into the box", [] {},
         [] {
             // Grid point (12, 6) in the box at (10, 20) sized 48 by 24 must land on (34, 26).
             return vb ({10.0f, 20.0f, 48.0f, 24.0f}, 12.0f, 6.0f) == juce::Point<float> (34.0f, 26.0f);
         }},
        {"strokeIcon strokes in the current colour",
         [&]
         {
             // A 2-pixel red line along y=12 from x=4 to x=20. strokeIcon is given no colour, so
             // it uses the one already set.
             juce::Graphics g (stroked);
             g.setColour (juce::Colours::red);
             juce::Path line;
             line.startNewSubPath (4.0f, 12.0f);
             line.lineTo (20.0f, 12.0f);
             strokeIcon (g, line, 2.0f);
         },
         [&] {
             // Pixel (12, 12) lies on the line and (12, 4) lies well off it.
             return stroked.getPixelAt (12, 12) == juce::Colours::red &&
                    stroked.getPixelAt (12, 4).isTransparent();
         }},
    });
}
