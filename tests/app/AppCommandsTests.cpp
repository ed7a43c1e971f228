// The application menu, the window's keys and the About text.
#include "AppTestSupport.h"

#include "app/window/AboutText.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{
class AppCommandsTest : public ::testing::Test
{
protected:
    // The destructor runs after every test body, so open menus and any alert still in its modal
    // state are dismissed before the members go away. Otherwise an alert left over from one test
    // could take the keys of the next. The pump lets those dismissals finish.
    ~AppCommandsTest() override
    {
        AppTest::closeMenus();
        // findAlert is asked again after each dismissal because closing one alert may leave
        // another one showing. The loop ends only when no alert is found.
        while (EditorHarness::findAlert() != nullptr)
            EditorHarness::findAlert()->exitModalState (0);
        WidgetTest::pump (20);
    }

    // Adds a simulated instrument to the fixture's shared ports and fills it with ten presets.
    // Later checks depend on that count, such as Select All on Device reporting 10 and Refresh
    // Device restoring 10 used slots.
    std::shared_ptr<InstrumentSimulator> addHalvorn()
    {
        auto instrument = ports.addInstrument (SimulatedModel::halvorn());
        instrument->fillWithPresets (10);
        return instrument;
    }

    // Writes count presets into the temporary home's library folder, named from "Preset 0" upward,
    // so the library list shows that many rows once it loads.
    void writeLibrary (int count)
    {
        for (int i = 0; i < count; ++i)
            AppTest::writePreset (home.libraryFolder(), SimulatedModel::halvorn(),
                                  "Preset " + juce::String (i));
    }

    // Every hook plugged in, each counting its calls.
    void plugAllHooks (AppCommands& commands)
    {
        // Each operation hook appends its own label to calls, so a test can tell which operation a
        // menu item or key reached by comparing the array. The compare, download, upload and
        // unlisted-files predicates return true unconditionally. The undo and redo predicates both
        // read canUndo, so that one flag switches both.
        auto& a = commands.actions();
        a.doImportPresets = [this] { calls.add ("import"); };
        a.doExportPresets = [this] { calls.add ("export"); };
        a.doDelete = [this] { calls.add ("delete on device"); };
        a.doLibraryDelete = [this] { calls.add ("delete in library"); };
        a.undoLastDeviceChange = [this] { calls.add ("undo"); };
        a.canUndoDeviceChange = [this] { return canUndo; };
        a.redoLastDeviceChange = [this] { calls.add ("redo"); };
        a.canRedoDeviceChange = [this] { return canUndo; };
        a.backUpDevice = [this] { calls.add ("back up"); };
        a.compareWithLibrary = [this] { calls.add ("compare"); };
        a.canCompareWithLibrary = [] { return true; };
        a.openDeviceHistory = [this] { calls.add ("history"); };
        a.doDownload = [this] { calls.add ("download"); };
        a.canDownload = [] { return true; };
        a.doUpload = [this] { calls.add ("upload"); };
        a.canUpload = [] { return true; };
        a.showUnlistedFiles = [this] { calls.add ("files not listed"); };
        a.hasUnlistedFiles = [] { return true; };
    }

    // Members are built in declaration order and destroyed in reverse. The port system is
    // therefore installed over ports that already exist, and that installation is undone before
    // those ports are destroyed.
    TempHome home;
    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
    // Labels appended by the plugged-in hooks, in the order the hooks were called.
    juce::StringArray calls;
    // Read by both the undo and the redo predicate; tests flip it to say whether there is
    // something to do.
    bool canUndo = true;
};

using Id = AppCommands::ItemId;
} // namespace

TEST_F (AppCommandsTest, TheMenuListsEveryCommandInOrder)
{
    addHalvorn();
    writeLibrary (3);
    // The harness is created only after the instrument and the library files exist, so its first
    // load already sees them.
    EditorHarness app (ports);
    ASSERT_TRUE (app.waitUntilReady());
    auto& commands = app.editor().getAppCommands();
    plugAllHooks (commands);
    // Two library rows are selected before the menu is described, so the description reflects a
    // state with a library selection.
    app.editor().getLibraryPane().getList().selectRangeOfRows (0, 1);

    const auto menu = commands.describeAppMenu();
    // The menu's first commands in their groups, then the safety net and the line's settings.
    EXPECT_EQ (AppTest::describe (menu),
               juce::StringArray ({"Disconnect Device", "Refresh Device", "Select All on Device", "---",
                                   "Refresh Library", "Import Presets into Library...",
                                   "Export Selected from Library...", "Find Duplicates",
                                   // Only while the groups are shown.
                                   "[Select All But One in Each Group]", "[Show All Presets]", "---",
                                   "Clear Selection", "---", "Brannoc Website", "Open Manual", "---",
                                   "About Tessary", "---", "Download Selected", "Upload Selected",
                                   "Undo Last Device Change", "Redo Last Device Change", "Back Up Device",
                                   "Device History...", "Compare Device with Library", "Verify Device Writes",
                                   "Pause Between Messages", "MIDI Log", "Files Not Listed in Library..."}));

    // Separators are left out, so this list lines up one to one with the 24 non-separator texts
    // above.
    juce::Array<int> ids;
    for (const auto& entry : menu)
        if (!entry.separator)
            ids.add (entry.id);
    // The ids are not in ascending order. Because the test pins each row's id to its position,
    // moving a row in the menu changes this list even when the row keeps its id.
    EXPECT_EQ (ids, (juce::Array<int>{1, 2,  4,  3,  7,  8,  26, 27, 28, 5,  9,  10,
                                      6, 22, 23, 11, 24, 12, 15, 14, 13, 17, 16, 25}));
}

// The menu is its own table of commands: every row that can be chosen says what it does, and a
// sub-menu's row only opens its rows.
TEST_F (AppCommandsTest, EveryRowThatCanBeChosenCarriesItsCommand)
{
    addHalvorn();
    EditorHarness app (ports);
    ASSERT_TRUE (app.waitUntilReady());
    auto& commands = app.editor().getAppCommands();
    plugAllHooks (commands);

    // check is a std::function so that the lambda can call itself on each sub-menu. A row must
    // carry a run action exactly when its sub-menu is empty: a row with a sub-menu has no action
    // of its own, and a row without one has an action.
    std::function<void (const MenuModel&)> check = [&] (const MenuModel& menu)
    {
        for (const auto& entry : menu)
        {
            if (entry.separator)
                continue;
            // The trace names the row's text in any failure, including failures found while
            // checking its sub-menu.
            SCOPED_TRACE (entry.text);
            EXPECT_EQ (entry.run == nullptr, !entry.subMenu.empty());
            check (entry.subMenu);
        }
    };
    check (commands.describeAppMenu());

    // Choosing the 20 ms row changes the stored setting and reports the new pause in the status
    // line.
    commands.appMenuItemChosen (Id::messagePause20);
    EXPECT_EQ (app.processor().getSettings().getPauseBetweenMessagesMs(), 20);
    EXPECT_EQ (app.status(), "Messages go to the device 20 ms apart");
    // The pause sub-menu's own row is chosen directly. The setting staying at 20 shows that this
    // row carries no action.
    commands.appMenuItemChosen (Id::messagePause);
    EXPECT_EQ (app.processor().getSettings().getPauseBetweenMessagesMs(), 20)
        << "the sub-menu's row does nothing";
    // The no-pause row sets the pause back to zero.
    commands.appMenuItemChosen (Id::noMessagePause);
    EXPECT_EQ (app.processor().getSettings().getPauseBetweenMessagesMs(), 0);
}

TEST_F (AppCommandsTest, ItemsAreEnabledByStateSelectionAndPluggedInOperations)
{
    // Each case builds its own device state, says whether hooks are plugged in and how many
    // library rows to select, and gives the connection item's expected text. It also gives
    // expected enabled flags for some ids; ids not listed in the map are not checked.
    struct Case
    {
        const char* name;
        std::function<void (EditorHarness&, InstrumentSimulator&)> bringAbout;
        bool hooks;
        int librarySelected;
        juce::String connectionText;
        std::map<int, bool> enabled;
    };

    // The plain state: wait until the editor has connected and finished loading.
    auto ready = [] (EditorHarness& app, InstrumentSimulator&) { ASSERT_TRUE (app.waitUntilReady()); };

    const Case cases[] = {
        {"connected, one library row, nothing plugged in",
         ready,
         false,
         1,
         "Disconnect Device",
         {{Id::connectionItem, true},
          {Id::refreshDevice, true},
          {Id::selectAllOnDevice, true},
          {Id::importPresets, false},
          {Id::exportPresets, false},
          {Id::undoDeviceChange, false},
          {Id::backUpDevice, false},
          {Id::compareWithLibrary, false},
          {Id::deviceHistory, false},
          {Id::refreshLibrary, true},
          {Id::clearSelection, true},
          {Id::about, true}}},
        {"connected, one library row",
         ready,
         true,
         1,
         "Disconnect Device",
         {{Id::importPresets, true},
          {Id::exportPresets, false},
          {Id::undoDeviceChange, true},
          {Id::backUpDevice, true}}},
        {"connected, two library rows", ready, true, 2, "Disconnect Device", {{Id::exportPresets, true}}},
        {"names loading",
         [] (EditorHarness& app, InstrumentSimulator& halvorn)
         {
             // One command is silenced on the simulated instrument and the editor is ticked twice.
             // The assertion confirms that preset names are still pending before the menu is
             // inspected.
             auto faults = halvorn.getFaults();
             faults.silentCommands = {0x20};
             halvorn.setFaults (faults);
             app.tick (2);
             ASSERT_TRUE (app.connection().isNamesPending());
         },
         true,
         0,
         "Disconnect Device",
         {{Id::connectionItem, false}, {Id::refreshDevice, true}}},
        {"not responding",
         [] (EditorHarness& app, InstrumentSimulator& halvorn)
         {
             auto faults = halvorn.getFaults();
             faults.silentCommands = {0x40};
             halvorn.setFaults (faults);
             // With a different command silenced, ticking one past firmwareTickLimit must leave
             // the connection in the noResponse state, as asserted below.
             app.tick (ConnectionManager::firmwareTickLimit + 1);
             ASSERT_EQ (app.connection().getDeviceState(), DeviceState::noResponse);
         },
         true,
         0,
         "Disconnect Device",
         {{Id::connectionItem, true},
          {Id::refreshDevice, true},
          {Id::selectAllOnDevice, false},
          {Id::backUpDevice, false}}},
        {"disconnected",
         [] (EditorHarness& app, InstrumentSimulator&)
         {
             ASSERT_TRUE (app.waitUntilReady());
             // After a manual disconnect the connection item reads "Reconnect Device".
             // Device-bound items turn off, while library import and device history stay on.
             app.editor().disconnectDevice();
         },
         true,
         0,
         "Reconnect Device",
         {{Id::connectionItem, true},
          {Id::refreshDevice, false},
          {Id::selectAllOnDevice, false},
          {Id::backUpDevice, false},
          {Id::deviceHistory, true},
          {Id::importPresets, true}}},
        {"probing",
         [] (EditorHarness& app, InstrumentSimulator&)
         {
             // Every case puts two instruments on the ports, so exactly one other pair can be
             // picked. Starting a probe on it makes the connection item read "Choose Device..."
             // and disables it.
             auto other = app.editor().getDeviceMenu().pickablePairs();
             ASSERT_EQ (other.size(), 1u);
             app.editor().startDeviceProbe (other[0]);
         },
         true,
         0,
         "Choose Device...",
         {{Id::connectionItem, false}, {Id::refreshDevice, false}}},
    };

    // The library is written once into the shared home. Each case then gets its own ports,
    // installed only for that iteration, so no device state carries over from one case to the
    // next.
    writeLibrary (2);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VirtualMidiPorts own;
        ScopedMidiPortSystem ownInstalled (own);
        auto halvorn = own.addInstrument (SimulatedModel::halvorn());
        // A second instrument on another port gives the probing case a pair to pick.
        own.addInstrument (SimulatedModel::delva(), "USB MIDI");
        EditorHarness app (own);
        c.bringAbout (app, *halvorn);
        auto& commands = app.editor().getAppCommands();
        // Hooks are plugged in or cleared after bringAbout, so the state-building step runs with
        // the editor's own actions in place.
        if (c.hooks)
            plugAllHooks (commands);
        else
            commands.actions() = {}; // operations that are not there: their items are disabled
        // Rows 0 through librarySelected - 1 are selected; for 2 that is rows 0 and 1.
        if (c.librarySelected > 0)
            app.editor().getLibraryPane().getList().selectRangeOfRows (0, c.librarySelected - 1);

        const auto menu = commands.describeAppMenu();
        // textOf reads the row's label, which changes with the connection state.
        EXPECT_EQ (AppTest::textOf (menu, Id::connectionItem), c.connectionText);
        for (const auto& [id, on] : c.enabled)
            EXPECT_EQ (AppTest::isEnabled (menu, id), on) << "item " << id;
    }
}

TEST_F (AppCommandsTest, UndoAndRedoNeedBothTheirOperationAndSomethingToDo)
{
    // The members are pointers to AppActions members, so one loop body tests both undo and redo;
    // a.*c.operation reaches whichever hook the case names.
    struct Case
    {
        int id;
        std::function<void()> AppActions::*operation;
        std::function<bool()> AppActions::*allowed;
        juce::KeyPress key;
        const char* call;
        const char* nothingText;
    };
    const Case cases[] = {
        {Id::undoDeviceChange, &AppActions::undoLastDeviceChange, &AppActions::canUndoDeviceChange,
         AppCommands::undoKey(), "undo", "Nothing to undo - no instrument connected"},
        {Id::redoDeviceChange, &AppActions::redoLastDeviceChange, &AppActions::canRedoDeviceChange,
         AppCommands::redoKey(), "redo", "Nothing to redo - no instrument connected"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.call);
        EditorHarness app (ports);
        auto& commands = app.editor().getAppCommands();
        auto& a = commands.actions();
        // The operation and its predicate are both cleared, so the item starts with neither.
        a.*c.operation = nullptr;
        a.*c.allowed = nullptr;
        calls.clear();
        canUndo = true;

        EXPECT_FALSE (AppTest::isEnabled (commands.describeAppMenu(), c.id));
        a.*c.operation = [this, &c] { calls.add (c.call); };
        // An operation without its predicate still leaves the item disabled.
        EXPECT_FALSE (AppTest::isEnabled (commands.describeAppMenu(), c.id)) << "no predicate";
        a.*c.allowed = [this] { return canUndo; };
        // With both in place the item follows the predicate: on while canUndo is true, off once it
        // is false.
        EXPECT_TRUE (AppTest::isEnabled (commands.describeAppMenu(), c.id));
        canUndo = false;
        EXPECT_FALSE (AppTest::isEnabled (commands.describeAppMenu(), c.id));

        // The shortcut follows the same rule, and says when there is nothing to do.
        app.editor().setStatus ("Ready");
        // With nothing to do, the key is still consumed (keyPressed returns true). No hook runs,
        // and the status changes from "Ready" to the case's message.
        EXPECT_TRUE (app.editor().keyPressed (c.key, &app.editor()));
        EXPECT_TRUE (calls.isEmpty());
        EXPECT_EQ (app.status(), c.nothingText);
        canUndo = true;
        // With canUndo true again, the same key reaches the hook exactly once.
        EXPECT_TRUE (app.editor().keyPressed (c.key, &app.editor()));
        EXPECT_EQ (calls, juce::StringArray (c.call));
    }
}

// No hooks are replaced here, so the undo key goes to what the editor itself wired. With nothing
// kept, it answers in the status line and opens no alert.
TEST_F (AppCommandsTest, UndoWithNothingKeptSaysSo)
{
    addHalvorn();
    EditorHarness app (ports);
    ASSERT_TRUE (app.waitUntilReady());
    EXPECT_TRUE (app.editor().keyPressed (AppCommands::undoKey(), &app.editor()));
    EXPECT_EQ (app.status(), "Nothing to undo on Halvorn");
    EXPECT_EQ (EditorHarness::findAlert(), nullptr) << "no question";
}

// "Download Selected", "Upload Selected" and their shortcuts can be used exactly when the rail's
// buttons can be pressed, and do what the buttons do.
TEST_F (AppCommandsTest, TransferItemsAndShortcutsFollowTheRail)
{
    addHalvorn();
    writeLibrary (2);
    EditorHarness app (ports);
    ASSERT_TRUE (app.waitUntilReady());
    auto& editor = app.editor();
    auto& rail = editor.getTransferRail();
    auto& commands = editor.getAppCommands();
    auto& libraryList = editor.getLibraryPane().getList();
    auto& devicePane = editor.getDevicePane();

    struct Case
    {
        const char* name;
        std::function<void()> select;
        bool download;
        bool upload;
    };
    // Each case makes a selection and gives the expected download and upload flags. Row 3 holds
    // one of the ten filled presets; row 40 is past the filled rows.
    const Case cases[] = {
        {"nothing selected", [] {}, false, false},
        {"a device preset", [&] { devicePane.selectDeviceSlotRow (3); }, true, false},
        {"an empty slot", [&] { devicePane.selectDeviceSlotRow (40); }, false, false},
        {"a library preset", [&] { libraryList.selectRow (0); }, false, true},
        {"both",
         [&]
         {
             libraryList.selectRow (1);
             devicePane.selectDeviceSlotRow (2);
         },
         true, true},
        {"both, disconnected",
         [&]
         {
             libraryList.selectRow (1);
             devicePane.selectDeviceSlotRow (2);
             editor.disconnectDevice();
         },
         false, false},
    };

    // Both selections are cleared first, so each case starts from nothing. The rail is asserted
    // before the menu, so a mismatch shows up first as a wrong state rather than a wrong menu.
    // Only disabled shortcuts are pressed, and the last check confirms that none of them started a
    // transfer.
    const auto checkAgainstTheRail = [&] (const Case& c)
    {
        SCOPED_TRACE (c.name);
        libraryList.deselectAllRows();
        devicePane.clearSelection();
        c.select();
        ASSERT_EQ (rail.isDownloadEnabled(), c.download);
        ASSERT_EQ (rail.isUploadEnabled(), c.upload);

        const auto menu = commands.describeAppMenu();
        EXPECT_EQ (AppTest::isEnabled (menu, Id::downloadSelected), c.download);
        EXPECT_EQ (AppTest::isEnabled (menu, Id::uploadSelected), c.upload);
        if (!c.download)
        {
            EXPECT_FALSE (editor.keyPressed (AppCommands::downloadKey(), &editor));
        }
        if (!c.upload)
        {
            EXPECT_FALSE (editor.keyPressed (AppCommands::uploadKey(), &editor));
        }
        EXPECT_FALSE (editor.getTransfers().transferRunning());
    };
    // The last case disconnects: it comes after the transfers below.
    for (size_t i = 0; i + 1 < std::size (cases); ++i)
        checkAgainstTheRail (cases[i]);

    // Typed into the window with a list focused, each shortcut runs its transfer.
    AppTest::ShownOnDesktop shown (editor);
    // The window is shown on the desktop so focus and key dispatch work as they do for a user. The
    // device list takes the focus with row 3 selected.
    libraryList.deselectAllRows();
    devicePane.selectDeviceSlotRow (3);
    devicePane.getList().grabKeyboardFocus();
    // The key goes through the focused component. The wait allows up to 8000 ms for the transfer
    // to finish and report.
    PaneTest::pressKey (editor, AppCommands::downloadKey());
    EXPECT_TRUE (app.pumpUntil ([&] { return app.status() == "Downloaded 1 preset to library"; }, 8000))
        << app.status();

    devicePane.clearSelection();
    libraryList.selectRow (0);
    libraryList.grabKeyboardFocus();
    PaneTest::pressKey (editor, AppCommands::uploadKey());
    // Both conditions must hold: the transfer has stopped and the status reports the upload. This
    // keeps the disconnecting case below from running while the upload is still in progress.
    EXPECT_TRUE (app.pumpUntil (
        [&]
        { return !editor.getTransfers().transferRunning() && app.status().startsWith ("Uploaded 1 preset"); },
        10000))
        << app.status();

    // The disconnecting case runs last because it leaves the device disconnected.
    checkAgainstTheRail (cases[std::size (cases) - 1]);
}

// Tab goes through the header's buttons, then the panes and the rail between them from left to
// right, and from the last control straight back to the first; whatever has the focus shows a
// ring in the accent.
TEST_F (AppCommandsTest, TabReachesTheHeaderAndTheRailWithAVisibleRing)
{
    addHalvorn();
    writeLibrary (2);
    EditorHarness app (ports);
    ASSERT_TRUE (app.waitUntilReady());
    auto& editor = app.editor();
    // In a window with controls of its own, as a host's: Tab stays among the editor's.
    AppTest::WrapperWindow window (editor);
    editor.getLibraryPane().getList().selectRow (0);
    editor.getDevicePane().selectDeviceSlotRow (2);

    juce::Component* upload = nullptr;
    juce::Component* download = nullptr;
    // The upload and download buttons are found among the rail's children by their direction; the
    // assertion fails if either one is missing.
    for (auto* child : editor.getTransferRail().getChildren())
        if (auto* button = dynamic_cast<XferButton*> (child))
            (button->getDirection() == XferButton::upload ? upload : download) = button;
    ASSERT_TRUE (upload != nullptr && download != nullptr);
    ASSERT_TRUE (upload->isEnabled() && download->isEnabled());

    auto& pill = editor.getConnectionPill();
    pill.grabKeyboardFocus();
    ASSERT_TRUE (pill.hasKeyboardFocus (false));
    std::vector<juce::Component*> reached{&pill};
    // The loop presses Tab up to 40 times, recording each newly focused component in order, and
    // stops when focus comes back to the pill. If the cycle never returns, reached simply ends
    // with the pill plus 40 entries.
    for (int i = 0; i < 40; ++i)
    {
        PaneTest::pressKey (editor, juce::KeyPress (juce::KeyPress::tabKey));
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_TRUE (editor.isParentOf (focused)) << "Tab " << i << " left the editor's controls";
        if (focused == &pill)
            break;
        reached.push_back (focused);
    }

    // position gives a component's index in reached, or reached.size() when the component was
    // never reached. So "less than size" means reached, and "equal to size" means skipped.
    const auto position = [&reached] (juce::Component* c)
    { return static_cast<int> (std::find (reached.begin(), reached.end(), c) - reached.begin()); };
    const std::vector<juce::Component*> expectedOrder = {
        &pill,    &editor.getMenuButton(),          &editor.getLibraryPane().getList(), upload,
        download, &editor.getDevicePane().getList()};
    for (size_t i = 0; i < expectedOrder.size(); ++i)
    {
        SCOPED_TRACE (i);
        ASSERT_LT (position (expectedOrder[i]), static_cast<int> (reached.size())) << "reached";
        if (i > 0)
        {
            EXPECT_LT (position (expectedOrder[i - 1]), position (expectedOrder[i])) << "in order";
        }
    }
    // The window's own buttons must be absent from the Tab cycle, so their position must equal the
    // size.
    for (auto type : {WindowButton::minimise, WindowButton::maximise, WindowButton::close})
        EXPECT_EQ (position (&editor.getWindowButton (type)), static_cast<int> (reached.size()));

    // The ring: the accent along the left edge while focused, not otherwise.
    const auto accent = Theme::getAccent (editor);
    for (auto* control : {static_cast<juce::Component*> (&pill),
                          static_cast<juce::Component*> (&editor.getMenuButton()), upload, download})
    {
        SCOPED_TRACE (control->getName());
        // A fresh render is sampled at x = 1, halfway down the control. Focus is first moved to
        // the library list so the control starts unfocused; only after it grabs focus must that
        // pixel match the accent.
        const auto edge = [control]
        { return WidgetTest::render (*control).getPixelAt (1, control->getHeight() / 2); };
        editor.getLibraryPane().getList().grabKeyboardFocus();
        EXPECT_NE (edge(), accent);
        control->grabKeyboardFocus();
        EXPECT_EQ (edge(), accent);
    }
}

TEST_F (AppCommandsTest, ChosenItemsRunTheirOperations)
{
    struct Case
    {
        int id;
        const char* call;
    };
    // Each id is paired with the label its hook or the address opener should record. Ids 0 and 99
    // match no row and must record nothing.
    const Case cases[] = {{Id::importPresets, "import"},
                          {Id::exportPresets, "export"},
                          {Id::downloadSelected, "download"},
                          {Id::uploadSelected, "upload"},
                          {Id::undoDeviceChange, "undo"},
                          {Id::redoDeviceChange, "redo"},
                          {Id::backUpDevice, "back up"},
                          {Id::compareWithLibrary, "compare"},
                          {Id::unlistedFiles, "files not listed"},
                          {Id::website, "open https://www.brannoc.com/"},
                          {Id::manual, "open https://www.brannoc.com/downloads/tessary-manual.pdf"},
                          {0, nullptr},
                          {99, nullptr}};

    EditorHarness app (ports);
    auto& commands = app.editor().getAppCommands();
    // The opener records the address instead of launching anything; returning true reports that
    // the address was opened.
    commands.setAddressOpener (
        [this] (const juce::URL& url)
        {
            calls.add ("open " + url.toString (true));
            return true;
        });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        calls.clear();
        commands.actions() = {};
        commands.appMenuItemChosen (c.id);
        // With the actions cleared, only the website and manual rows may record something, because
        // they go through the address opener rather than a hook.
        EXPECT_TRUE (c.id == Id::website || c.id == Id::manual || calls.isEmpty()) << "nothing plugged in";

        calls.clear();
        plugAllHooks (commands);
        commands.appMenuItemChosen (c.id);
        EXPECT_EQ (calls, c.call != nullptr ? juce::StringArray (c.call) : juce::StringArray());
    }

    // Ids 0 and 99 were chosen after the manual row, and the status still names the manual's
    // address, so choosing an unknown id leaves the status alone.
    EXPECT_EQ (app.status(), "Opening https://www.brannoc.com/downloads/tessary-manual.pdf");

    // A desktop with nothing to open web pages: the user is told, and given the address.
    commands.setAddressOpener ([] (const juce::URL&) { return false; });
    commands.appMenuItemChosen (Id::website);
    EXPECT_EQ (app.status(), "Couldn't open a web browser - the address is https://www.brannoc.com/");

    // Addresses are settings; only web pages are handed to the desktop.
    calls.clear();
    commands.setAddressOpener (
        [this] (const juce::URL& url)
        {
            calls.add ("open " + url.toString (true));
            return true;
        });
    // The website address is replaced by a file address while the manual address is kept. Choosing
    // the website row then hands nothing to the opener.
    app.processor().getSettings().setWebAddresses ("file:///etc/passwd",
                                                   app.processor().getSettings().getManualAddress());
    commands.appMenuItemChosen (Id::website);
    EXPECT_TRUE (calls.isEmpty());
}

TEST_F (AppCommandsTest, DeviceAndLibraryCommands)
{
    auto halvorn = addHalvorn();
    writeLibrary (3);
    EditorHarness app (ports);
    ASSERT_TRUE (app.waitUntilReady());
    auto& commands = app.editor().getAppCommands();
    auto& devicePane = app.editor().getDevicePane();
    auto& libraryPane = app.editor().getLibraryPane();

    // All ten filled slots are selected, and the status counts them along with the Esc hint.
    commands.appMenuItemChosen (Id::selectAllOnDevice);
    EXPECT_EQ (devicePane.numSelectedFilled(), 10);
    EXPECT_EQ (app.status(), "10 selected - press Esc to clear");

    // The third argument false keeps the device selection, so both panes have a selection when
    // Clear Selection runs.
    libraryPane.getList().selectRow (1, false, false);
    commands.appMenuItemChosen (Id::clearSelection);
    EXPECT_EQ (app.status(), "Selection cleared");
    EXPECT_EQ (devicePane.numSelected() + libraryPane.numSelected(), 0);
    // The status is set to something else first, so the second clear must visibly overwrite it.
    app.editor().setStatus ("Halvorn connected");
    commands.appMenuItemChosen (Id::clearSelection);
    EXPECT_EQ (app.status(), "Selection cleared") << "said even when nothing was selected";

    // Refresh Device forgets the slots and asks for everything again.
    halvorn->resetCounters();
    commands.appMenuItemChosen (Id::refreshDevice);
    EXPECT_EQ (app.status(), "Device preset list refreshed");
    // Right after the refresh, no slots are counted as used; after waiting, all ten are back.
    EXPECT_EQ (devicePane.getUsedSlots(), 0);
    ASSERT_TRUE (app.waitUntilReady());
    EXPECT_EQ (halvorn->countReceived (0x40), 1);
    EXPECT_EQ (devicePane.getUsedSlots(), 10);

    // A file written without the editor knowing appears only after Refresh Library: 3 + 1 = 4
    // rows.
    AppTest::writePreset (home.libraryFolder(), SimulatedModel::halvorn(), "Arrived Later");
    commands.appMenuItemChosen (Id::refreshLibrary);
    EXPECT_EQ (app.status(), "Library refreshed");
    EXPECT_EQ (app.libraryRowNames().size(), 4);

    // A folder that has gone is reported as such, not as refreshed.
    ASSERT_TRUE (home.libraryFolder().deleteRecursively());
    commands.appMenuItemChosen (Id::refreshLibrary);
    EXPECT_EQ (app.status(), "Library folder unavailable: " + home.libraryFolder().getFullPathName());

    // The connection item toggles: the first choice disconnects and the second reconnects.
    commands.appMenuItemChosen (Id::connectionItem);
    EXPECT_EQ (app.status(), "Halvorn disconnected");
    commands.appMenuItemChosen (Id::connectionItem);
    EXPECT_EQ (app.status(), "Halvorn connected");
}

TEST_F (AppCommandsTest, AboutShowsVersionBuildDateAndNotice)
{
    EditorHarness app (ports);
    app.editor().getAppCommands().appMenuItemChosen (Id::about);

    // The alert is found by its window name. Its message must begin with the version and build
    // date, contain a blank line, and equal aboutText() exactly.
    ASSERT_NE (EditorHarness::findAlert(), nullptr);
    EXPECT_EQ (EditorHarness::findAlert()->getName(), "About Tessary");
    const auto message = AppTest::alertMessage();
    EXPECT_TRUE (message.startsWith ("Version 1.0.0\nCompiled at " + buildDate() + ", ")) << message;
    EXPECT_TRUE (message.contains ("\n\n"));
    EXPECT_EQ (message, aboutText());
    // Pressing OK closes the alert; the pump waits up to 2000 ms for it to disappear.
    EXPECT_TRUE (EditorHarness::pressAlertButton ("OK"));
    EXPECT_TRUE (app.pumpUntil ([] { return EditorHarness::findAlert() == nullptr; }, 2000));
}

TEST (BuildDate, DayMonthYearFromTheCompilersDate)
{
    struct Case
    {
        const char* compiler;
        const char* shown;
    };
    // The compiler's date puts the month first and pads a one-digit day with a space.
    // formatBuildDate puts the day first without that padding, and passes text it cannot parse
    // through unchanged.
    const Case cases[] = {{"Mar 14 2026", "14 Mar 2026"},
                          {"Mar  5 2026", "5 Mar 2026"},
                          {"Dec 31 1999", "31 Dec 1999"},
                          {"garbled", "garbled"}};

    for (const auto& c : cases)
        EXPECT_EQ (formatBuildDate (c.compiler), c.shown) << c.compiler;

    // The program's own date is the compiler's in that form. Its day is not this file's: a build
    // that runs past midnight compiles the two on different days.
    EXPECT_TRUE (
        std::regex_match (buildDate().toStdString(), std::regex ("[1-9][0-9]? [A-Z][a-z]{2} [0-9]{4}")))
        << buildDate();
}

TEST_F (AppCommandsTest, KeysWithoutModifiers)
{
    addHalvorn();
    writeLibrary (2);
    EditorHarness app (ports);
    ASSERT_TRUE (app.waitUntilReady());
    auto& editor = app.editor();
    plugAllHooks (editor.getAppCommands());

    struct Case
    {
        juce::KeyPress key;
        bool handled;
        const char* call;
    };
    // Plain Delete and Backspace, sent to the editor itself, both reach the device delete hook.
    // Any modifier, or any other key, leaves the key unhandled and records nothing.
    const Case cases[] = {
        {juce::KeyPress (juce::KeyPress::deleteKey), true, "delete on device"},
        {juce::KeyPress (juce::KeyPress::backspaceKey), true, "delete on device"},
        {juce::KeyPress (juce::KeyPress::deleteKey, juce::ModifierKeys::shiftModifier, 0), false, nullptr},
        {juce::KeyPress (juce::KeyPress::backspaceKey, juce::ModifierKeys::altModifier, 0), false, nullptr},
        {juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0), false, nullptr},
        {juce::KeyPress ('x'), false, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        calls.clear();
        EXPECT_EQ (editor.keyPressed (c.key, &editor), c.handled);
        EXPECT_EQ (calls, c.call != nullptr ? juce::StringArray (c.call) : juce::StringArray());
    }

    // Nothing plugged in: the keys do nothing.
    editor.getAppCommands().actions() = {};
    calls.clear();
    editor.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey), &editor);
    EXPECT_TRUE (calls.isEmpty());

    // Escape clears both selections and the hint, but leaves other texts.
    editor.getLibraryPane().getList().selectRow (0, false, false);
    editor.getDevicePane().selectDeviceSlotRow (3);
    EXPECT_EQ (app.status(), "2 selected - press Esc to clear");
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &editor));
    EXPECT_EQ (editor.getLibraryPane().numSelected() + editor.getDevicePane().numSelected(), 0);
    EXPECT_EQ (app.status(), "Ready");
    editor.setStatus ("Downloaded 3 presets");
    editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &editor);
    EXPECT_EQ (app.status(), "Downloaded 3 presets");
}

TEST_F (AppCommandsTest, TheFocusedWidgetGetsItsKeysFirst)
{
    addHalvorn();
    writeLibrary (2);
    EditorHarness app (ports);
    ASSERT_TRUE (app.waitUntilReady());
    auto& editor = app.editor();
    plugAllHooks (editor.getAppCommands());
    // The editor is shown on the desktop so that grabbing focus and key routing behave as they do
    // for a user.
    AppTest::ShownOnDesktop shown (editor);
    const juce::KeyPress backspace (juce::KeyPress::backspaceKey);
    auto& devicePane = editor.getDevicePane();
    auto& libraryPane = editor.getLibraryPane();
    devicePane.selectDeviceSlotRow (2);

    // Typing in the search field.
    auto& search = libraryPane.getSearchField().editor;
    // A focused text editor consumes Backspace before the window's keys see it, so one character
    // goes and no hook runs.
    search.grabKeyboardFocus();
    search.setText ("pad", false);
    search.moveCaretToEnd();
    PaneTest::pressKey (editor, backspace);
    EXPECT_EQ (search.getText(), "pa");
    EXPECT_TRUE (calls.isEmpty());

    // Renaming a slot inline.
    devicePane.startRename (1);
    ASSERT_TRUE (devicePane.isRenaming());
    auto& rename = devicePane.getRenameEditor();
    // The rename editor takes focus asynchronously, so the test waits up to 1000 ms for it.
    ASSERT_TRUE (WidgetTest::pumpUntil ([&rename] { return rename.hasKeyboardFocus (false); }, 1000));
    const auto before = rename.getText();
    rename.moveCaretToEnd();
    PaneTest::pressKey (editor, backspace);
    EXPECT_EQ (rename.getText(), before.dropLastCharacters (1));
    EXPECT_TRUE (calls.isEmpty());
    devicePane.cancelRename();

    // A list with focus raises its pane's own request; the window's keys take the rest.
    devicePane.getList().grabKeyboardFocus();
    PaneTest::pressKey (editor, juce::KeyPress (juce::KeyPress::deleteKey));
    libraryPane.getList().selectRow (0, false, false);
    libraryPane.getList().grabKeyboardFocus();
    PaneTest::pressKey (editor, backspace);
    editor.grabKeyboardFocus();
    PaneTest::pressKey (editor, backspace);
    EXPECT_EQ (calls, juce::StringArray ({"delete on device", "delete in library", "delete on device"}));
}
