// The connection pill's menu, the MIDI port picker, the rename dialog and their alerts.
#include "AppTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Each test runs against its own temporary home and a set of virtual MIDI ports installed as the
// port system. The members are built in declaration order, so the ports exist before they are
// installed, and they are torn down in reverse, so the installation ends before the ports go.
class DeviceMenuTest : public ::testing::Test
{
protected:
    // Closes any open menu and dismisses every alert a test left behind, so none leaks into the
    // next test; the alert is looked up again each time because closing one can leave another on
    // screen. The final pump lets the closing finish.
    ~DeviceMenuTest() override
    {
        AppTest::closeMenus();
        while (EditorHarness::findAlert() != nullptr)
            EditorHarness::findAlert()->exitModalState (0);
        WidgetTest::pump (20);
    }

    // Every instrument added here gets 8 presets; an empty port name leaves the choice of port
    // name to the virtual ports.
    std::shared_ptr<InstrumentSimulator> addInstrument (const SimulatedModel& model,
                                                        const juce::String& port = {})
    {
        auto instrument = ports.addInstrument (model, port);
        instrument->fillWithPresets (8);
        return instrument;
    }

    // Types into the open rename dialog and presses "Rename".
    static void renameTo (EditorHarness& app, const juce::String& text)
    {
        // Opens the dialog itself before typing, so callers need not open it first.
        app.editor().showRenameDevice ({});
        auto* box = AppTest::alertTextBox ("label");
        // An ASSERT in this void helper ends only the helper; the calling test carries on and
        // fails later on its own checks.
        ASSERT_NE (box, nullptr);
        box->setText (text);
        ASSERT_TRUE (EditorHarness::pressAlertButton ("Rename"));
        // Lets the rename's result and status settle before the caller checks them.
        app.pump (20);
    }

    TempHome home;
    VirtualMidiPorts ports;
    // Declared after the ports so that it is built after them and removed before they are
    // destroyed.
    ScopedMidiPortSystem installed{ports};
};
} // namespace

TEST_F (DeviceMenuTest, TheMenuHasThreeShapes)
{
    // One expected menu per connection state: the host kind, whether the Halvorn is pulled out
    // after connecting, and the rows the menu should describe.
    struct Case
    {
        const char* name;
        EditorHarness::Host host;
        bool unplugHalvorn;
        juce::StringArray rows;
    };

    const Case cases[] = {
        {"nothing present",
         EditorHarness::Host::standalone,
         false,
         {"[No Devices Found]", "---", "Choose another MIDI Device..."}},
        {"connected",
         EditorHarness::Host::standalone,
         false,
         {"Halvorn", "Delva", "---", "Choose another MIDI Device...", "---", "Rename Device...",
          "Disconnect"}},
        {"waiting for the assigned device",
         EditorHarness::Host::plugin,
         true,
         {"Delva", "---", "Choose another MIDI Device...", "---", "Disconnect"}},
    };

    // Each case builds its own ports and installs them for the length of the case, so instruments
    // never carry over from one case to the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VirtualMidiPorts own;
        ScopedMidiPortSystem ownInstalled (own);
        std::shared_ptr<InstrumentSimulator> halvorn;
        // Only the first case expects 3 rows; the other two need a Halvorn and a Delva present.
        if (c.rows.size() > 3)
        {
            halvorn = own.addInstrument (SimulatedModel::halvorn());
            own.addInstrument (SimulatedModel::delva());
        }

        EditorHarness app (own, c.host);
        app.tick();
        // In the plugin host an unplugged Halvorn leaves the connection waiting for it; the menu
        // then lists only the Delva and offers no Rename.
        if (c.unplugHalvorn)
        {
            own.unplug (halvorn);
            app.tick();
            ASSERT_TRUE (app.connection().isWaitingForAssignedDevice());
        }
        // Separators appear as "---" in the description.
        EXPECT_EQ (AppTest::describe (app.editor().getDeviceMenu().describeDeviceMenu()), c.rows);
    }
}

TEST_F (DeviceMenuTest, TheDeviceInUseIsDrawnInTheAccent)
{
    addInstrument (SimulatedModel::halvorn());
    addInstrument (SimulatedModel::delva());
    EditorHarness app (ports);
    app.tick();

    const auto menu = app.editor().getDeviceMenu().describeDeviceMenu();
    ASSERT_TRUE (menu[0].colour.has_value());
    // The accent is the Halvorn colour brightened by 0.2; the other device's row has no colour of
    // its own.
    EXPECT_EQ (*menu[0].colour, Theme::halvornAccent.brighter (0.2f));
    EXPECT_FALSE (menu[1].colour.has_value());

    app.editor().disconnectDevice();
    // Once disconnected, no row is in use, so the first row loses its colour.
    EXPECT_FALSE (app.editor().getDeviceMenu().describeDeviceMenu()[0].colour.has_value());
}

TEST_F (DeviceMenuTest, WhileNamesLoadOnlyRenameGoesAhead)
{
    auto halvorn = addInstrument (SimulatedModel::halvorn());
    addInstrument (SimulatedModel::delva());
    auto faults = halvorn->getFaults();
    faults.silentCommands = {0x20}; // the names keep the editor waiting
    halvorn->setFaults (faults);
    EditorHarness app (ports);
    // Two ticks connect to the Halvorn and send the name request, which then goes unanswered.
    app.tick (2);
    ASSERT_TRUE (app.connection().isNamesPending());
    const auto listed = app.connection().getPresentDevices();
    auto& menu = app.editor().getDeviceMenu();

    // Id 2 is the Delva row, as the switch at the end of the test shows. While names load, picking
    // a device, disconnecting and opening the picker are each turned away with the loading status,
    // leaving the Halvorn connected and no alert open.
    for (const auto id : {2, int (DeviceMenu::disconnect), int (DeviceMenu::chooseOther)})
    {
        SCOPED_TRACE (id);
        // Resetting the status before each try proves that each refusal sets it again.
        app.editor().setStatus ("Ready");
        menu.deviceMenuItemChosen (id, listed);
        EXPECT_EQ (app.status(), "Loading presets - please wait...");
        EXPECT_EQ (app.connection().getCurrentDevice().name, "Halvorn");
        EXPECT_EQ (app.connection().getDeviceState(), DeviceState::connected);
        EXPECT_EQ (EditorHarness::findAlert(), nullptr);
    }

    // Renaming only changes the label, so it is allowed while names load.
    menu.deviceMenuItemChosen (DeviceMenu::renameItem, listed);
    ASSERT_NE (EditorHarness::findAlert(), nullptr);
    EXPECT_EQ (EditorHarness::findAlert()->getName(), "Rename Device");
    EXPECT_TRUE (EditorHarness::pressAlertButton ("Cancel"));

    // Once the names are in, choosing a device switches to it.
    halvorn->setFaults ({});
    // With the faults cleared, a reload asks for the names again and this time gets them.
    app.connection().reloadDevice();
    ASSERT_TRUE (app.waitUntilReady());
    // The same id that was refused earlier now switches.
    menu.deviceMenuItemChosen (2, listed);
    EXPECT_EQ (app.connection().getCurrentDevice().name, "Delva");
    EXPECT_EQ (app.status(), "Delva connected");
}

TEST_F (DeviceMenuTest, TheOpenMenuClosesWhenThePresentDevicesChange)
{
    addInstrument (SimulatedModel::halvorn());
    EditorHarness app (ports);
    app.tick();
    // The real pop-up menu needs the editor on the desktop.
    AppTest::ShownOnDesktop shown (app.editor());

    app.editor().getConnectionPill().triggerClick();
    // The open menu lists items only, without separators.
    EXPECT_EQ (AppTest::waitForOpenMenu(), juce::StringArray ({"Halvorn", "Choose another MIDI Device...",
                                                               "Rename Device...", "Disconnect"}));
    EXPECT_TRUE (app.editor().getDeviceMenu().isOpen());

    // Ticks that find the same devices leave the menu open.
    app.tick (2);
    EXPECT_EQ (PaneTest::openMenus(), 1) << "nothing changed";

    addInstrument (SimulatedModel::delva());
    // A new Delva changes the present devices, so the next tick closes the menu.
    app.tick();
    EXPECT_FALSE (app.editor().getDeviceMenu().isOpen());
    // The pop-up goes away asynchronously; pumping allows up to 2000 ms.
    EXPECT_TRUE (WidgetTest::pumpUntil ([] { return PaneTest::openMenus() == 0; }, 2000));
    EXPECT_EQ (app.connection().getCurrentDevice().name, "Halvorn") << "a closed menu chooses nothing";
}

TEST_F (DeviceMenuTest, AnEmptyLabelBringsBackThePortName)
{
    addInstrument (SimulatedModel::delva(), "Delva");
    addInstrument (SimulatedModel::delva(), "Delva-2");
    EditorHarness app (ports);
    app.tick();
    // Two Delvas on ports "Delva" and "Delva-2" share a name, so they are listed with numbers, and
    // the first is connected.
    ASSERT_EQ (app.connection().getCurrentDevice().name, "Delva 1");

    // Spaces around the typed label are trimmed.
    renameTo (app, "  Studio  ");
    EXPECT_EQ (app.status(), "Device renamed to Studio");
    EXPECT_EQ (app.connection().getCurrentDevice().name, "Studio");
    // With the first Delva now called Studio, the second is the only Delva and loses its number.
    EXPECT_EQ (app.connection().getPresentDevices()[1].info.name, "Delva") << "no longer a duplicate";

    // An empty label removes the saved label: both Delvas share the name again and are numbered 1
    // and 2.
    renameTo (app, "");
    EXPECT_EQ (app.status(), "Device renamed to Delva 1");
    EXPECT_EQ (app.connection().getCurrentDevice().name, "Delva 1");
    EXPECT_EQ (app.connection().getPresentDevices()[1].info.name, "Delva 2");
    EXPECT_TRUE (app.processor().getSettings().savedDevices.isEmpty()) << "the label is gone";
}

TEST_F (DeviceMenuTest, ALabelTakenInOtherLetterCaseIsRefusedAndOfferedAgain)
{
    addInstrument (SimulatedModel::delva(), "Delva");
    auto second = addInstrument (SimulatedModel::delva(), "Delva-2");
    EditorHarness app (ports);
    // The label is set on the second Delva by its output port identifier before the first tick, so
    // it is already in place when the devices are listed.
    app.processor().getSettings().setDeviceLabel (second->getOutputPortInfo().identifier, "Studio");
    app.tick();
    // With the second Delva labelled, the first has no duplicate and shows without a number.
    ASSERT_EQ (app.connection().getCurrentDevice().name, "Delva");

    // The check ignores letter case, so "STUDIO" clashes with "Studio".
    renameTo (app, "STUDIO");
    ASSERT_NE (EditorHarness::findAlert(), nullptr);
    EXPECT_EQ (EditorHarness::findAlert()->getName(), "Name taken");
    EXPECT_EQ (AppTest::alertMessage(), "Another device is already using that name");
    EXPECT_EQ (app.connection().getCurrentDevice().name, "Delva");

    // After OK the rename dialog comes back with what was typed, so the user can correct it.
    EXPECT_TRUE (EditorHarness::pressAlertButton ("OK"));
    ASSERT_NE (AppTest::alertTextBox ("label"), nullptr);
    EXPECT_EQ (AppTest::alertTextBox ("label")->getText(), "STUDIO");
    EXPECT_TRUE (EditorHarness::pressAlertButton ("Cancel"));

    // The device's own label, in any case, is not taken.
    app.processor().getSettings().setDeviceLabel (app.connection().getCurrentDevice().stableId, "Desk");
    app.tick();
    renameTo (app, "DESK");
    EXPECT_EQ (app.status(), "Device renamed to DESK");
}

TEST_F (DeviceMenuTest, TheRenameBoxTakesTwentyFourCharactersAndNeedsAConnection)
{
    addInstrument (SimulatedModel::halvorn());
    EditorHarness app (ports);

    app.editor().showRenameDevice ({});
    // Before the first tick nothing is connected, so no dialog opens.
    EXPECT_EQ (EditorHarness::findAlert(), nullptr) << "nothing to rename while disconnected";

    app.tick();
    AppTest::ShownOnDesktop shown (app.editor());
    app.editor().showRenameDevice ({});
    auto* box = AppTest::alertTextBox ("label");
    ASSERT_NE (box, nullptr);
    // The box takes keyboard focus asynchronously; up to 1000 ms is allowed.
    EXPECT_TRUE (WidgetTest::pumpUntil ([box] { return box->hasKeyboardFocus (false); }, 1000));
    EXPECT_EQ (AppTest::alertMessage(), "e.g. My Halvorn") << "the hint, drawn whole above the box";
    EXPECT_EQ (box->getText(), "Halvorn") << "the name shown now";
    EXPECT_EQ (box->getHighlightedText(), "Halvorn") << "selected: typing replaces it";
    // The whole text is selected, so the insert replaces it, and the box keeps only maxLabelLength
    // characters of it.
    box->insertTextAtCaret ("A label much longer than twenty-four characters");
    EXPECT_EQ (box->getText().length(), DeviceMenu::maxLabelLength);
    EXPECT_TRUE (EditorHarness::pressAlertButton ("Cancel"));

    // Accepting the default name as it stands gives the device no label of its own.
    app.editor().showRenameDevice ({});
    // The box still holds the default "Halvorn", which is pressed through unchanged.
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Rename"));
    ASSERT_TRUE (app.pumpUntil ([&] { return app.status() == "Device renamed to Halvorn"; }));
    const auto* saved =
        app.processor().getSettings().findSavedDevice (app.connection().getCurrentDevice().stableId);
    // Either no record was saved for the device or it holds an empty label.
    EXPECT_TRUE (saved == nullptr || saved->label.isEmpty());
}

TEST_F (DeviceMenuTest, ThePickerOffersOnlyPairsThatAreNotListedAndMarksClaimedOnes)
{
    addInstrument (SimulatedModel::halvorn());
    auto claimedElsewhere = addInstrument (SimulatedModel::delva(), "USB MIDI 1");
    addInstrument (SimulatedModel::delva(), "USB MIDI 2");
    // A second processor claims the first USB MIDI port, as another instance would.
    TessaryAudioProcessor other;
    ASSERT_TRUE (other.claimDevice (claimedElsewhere->getOutputPortInfo().identifier));

    EditorHarness app (ports);
    app.tick();
    app.editor().showMidiDevicePicker();
    ASSERT_NE (EditorHarness::findAlert(), nullptr);
    EXPECT_EQ (EditorHarness::findAlert()->getName(), "Choose another MIDI Device");
    auto* box = AppTest::alertComboBox ("device");
    ASSERT_NE (box, nullptr);
    juce::StringArray entries;
    for (int i = 0; i < box->getNumItems(); ++i)
        entries.add (box->getItemText (i));
    // The Halvorn, already listed in the menu, is left out; the claimed port stays in the list but
    // is marked "(in use)". The first entry is preselected.
    EXPECT_EQ (entries, juce::StringArray ({"USB MIDI 1 (in use)", "USB MIDI 2"}));
    EXPECT_EQ (box->getSelectedItemIndex(), 0);

    // A claimed pair cannot be probed.
    EXPECT_TRUE (EditorHarness::pressAlertButton ("Connect"));
    ASSERT_NE (EditorHarness::findAlert(), nullptr);
    EXPECT_EQ (EditorHarness::findAlert()->getName(), "Device in use");
    EXPECT_EQ (AppTest::alertMessage(), "USB MIDI 1 is already connected to another Tessary");
    EXPECT_TRUE (EditorHarness::pressAlertButton ("OK"));
    EXPECT_EQ (app.connection().getCurrentDevice().name, "Halvorn");

    app.editor().showMidiDevicePicker();
    AppTest::alertComboBox ("device")->setSelectedItemIndex (1);
    EXPECT_TRUE (EditorHarness::pressAlertButton ("Connect"));
    // Choosing the free port starts a probe of it instead of switching at once.
    EXPECT_TRUE (app.connection().isProbing());
    EXPECT_EQ (app.status(), "Checking USB MIDI 2...");

    // While the probe runs, the pill's menu only says so.
    app.editor().showDeviceDropdown();
    EXPECT_EQ (app.status(), "Checking USB MIDI 2...");
    EXPECT_FALSE (app.editor().getDeviceMenu().isOpen());
}

TEST_F (DeviceMenuTest, WithNoOtherPairThePickerSaysSo)
{
    addInstrument (SimulatedModel::halvorn());
    EditorHarness app (ports);
    app.tick();

    // The only instrument is already listed, so there is nothing to pick and a message shows
    // instead of the picker.
    app.editor().showMidiDevicePicker();
    ASSERT_NE (EditorHarness::findAlert(), nullptr);
    EXPECT_EQ (EditorHarness::findAlert()->getName(), "No other devices found");
    EXPECT_EQ (AppTest::alertMessage(), "Connect another MIDI device and try again");
    EXPECT_TRUE (EditorHarness::pressAlertButton ("OK"));
}
