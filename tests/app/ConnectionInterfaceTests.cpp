// The editor's connection operations, each called on the editor as the rest of the program calls
// it, and the exact status lines of a connection that fails, with the advice in the MIDI log.
#include "AppTestSupport.h"

#include "core/device/ConnectFailures.h"
#include "core/models/DeviceCatalog.h"
#include "core/protocol/MidiLog.h"
#include "ui/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A fresh home and port system with a Halvorn on its own port and a Delva on a port named for
// no model, and an editor connected to the Halvorn with its names loaded.
struct World
{
    // Members are built in declaration order before this body runs, so the home, the port system
    // and both instruments already exist here. The presets go in before the harness is built so
    // that the editor's first load finds them, and ready keeps the result of waitUntilReady rather
    // than asserting, so each case can decide for itself whether it matters.
    World()
    {
        halvorn->fillWithPresets (4);
        unnamed->fillWithPresets (4);
        app = std::make_unique<EditorHarness> (ports);
        ready = app->waitUntilReady();
    }

    // Shorthands for the harness's editor and for the device the connection manager currently
    // holds, which many cases read both before and after a call.
    TessaryAudioProcessorEditor& editor() { return app->editor(); }
    const DeviceInfo& current() { return app->connection().getCurrentDevice(); }

    // Searches the device menu's pickable pairs by output port name. When nothing matches, it
    // records a non-fatal failure and returns a default pair, so the case carries on and reports
    // its own failures as well.
    MidiPortPair pairNamed (const juce::String& name)
    {
        for (const auto& pair : editor().getDeviceMenu().pickablePairs())
            if (pair.output.name == name)
                return pair;
        ADD_FAILURE() << "no pair named " << name;
        return {};
    }

    // Declaration order matters here. The home and the virtual ports come first, the port system
    // is installed before any instrument is added, and the harness comes last, so on destruction
    // the editor goes before the instruments and the port system it uses.
    TempHome home;
    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
    // The Halvorn is added with no port name of its own, which is what lets the editor recognise
    // its model and connect to it at start.
    std::shared_ptr<InstrumentSimulator> halvorn = ports.addInstrument (SimulatedModel::halvorn());
    // The Delva sits on "USB MIDI", a port name that matches no model, so the probe cases have an
    // unidentified port to work on.
    std::shared_ptr<InstrumentSimulator> unnamed = ports.addInstrument (SimulatedModel::delva(), "USB MIDI");
    std::unique_ptr<EditorHarness> app;
    bool ready = false;
};

// One row of a table test: operation names the editor method under test, and callAndCheck receives
// a fresh World in which to call it and check the outcome.
struct Case
{
    const char* operation;
    std::function<void (World&)> callAndCheck;
};

// Finds a catalogue model by its display name with a linear search. On a miss it records a
// non-fatal failure and returns a default DeviceModel.
DeviceModel catalogueModel (const juce::String& name)
{
    for (const auto& model : DeviceCatalog::getModels())
        if (model.info.name == name)
            return model;
    ADD_FAILURE() << "no model " << name;
    return {};
}

// Keeps the devices' order, so the comparisons against it check both which names appear and the
// order they come in.
juce::StringArray namesOf (const std::vector<DeviceModel>& devices)
{
    juce::StringArray names;
    for (const auto& d : devices)
        names.add (d.info.name);
    return names;
}

class ConnectionInterfaceTest : public ::testing::Test
{
protected:
    // Closes any popups a case left open, so that an alert or menu from one test cannot be found
    // by the next.
    ~ConnectionInterfaceTest() override { AppTest::closePopups(); }

    // Hands the whole table to AppTest::runEachInItsOwnWorld, with World as the world type each
    // case is given.
    static void run (const Case* cases, size_t count) { AppTest::runEachInItsOwnWorld<World> (cases, count); }
};
} // namespace

TEST_F (ConnectionInterfaceTest, TheConnectionManagersOperations)
{
    const Case cases[] = {
        {"timerCallback",
         [] (World& w)
         {
             // The port system is allowed to settle before timerCallback runs, so the new port is
             // visible on that single call.
             w.ports.addInstrument (SimulatedModel::delva());
             w.ports.waitUntilIdle();
             w.editor().timerCallback();
             EXPECT_EQ (w.app->status(), "Delva plugged in");
         }},
        {"updateConnection",
         [] (World& w)
         {
             // The status is overwritten first, so the expected text can only have come from
             // updateConnection itself.
             w.editor().setStatus ("Ready");
             w.editor().updateConnection (true);
             EXPECT_EQ (w.app->status(), "Halvorn connected");
             // A forced update reopens the device, so the firmware request is outstanding again
             // right afterwards.
             EXPECT_TRUE (w.app->connection().isAwaitingFirmware()) << "opened again from scratch";
         }},
        {"refreshPresentDevices",
         [] (World& w)
         {
             w.ports.addInstrument (SimulatedModel::delva());
             w.editor().refreshPresentDevices();
             // The expected order is Halvorn then Delva, which here is also the order in which
             // they were added.
             EXPECT_EQ (namesOf (w.app->connection().getPresentDevices()),
                        juce::StringArray ({"Halvorn", "Delva"}));
         }},
        {"rememberPresentDevices",
         [] (World& w)
         {
             w.ports.addInstrument (SimulatedModel::delva());
             w.editor().refreshPresentDevices();
             // After remembering, the Delva is already known, so reporting finds nothing new and
             // the status set just before stays as it is.
             w.editor().rememberPresentDevices();
             w.editor().setStatus ("Ready");
             w.editor().reportPresenceChanges();
             EXPECT_EQ (w.app->status(), "Ready") << "a remembered device is no news";
         }},
        {"reportPresenceChanges",
         [] (World& w)
         {
             w.ports.addInstrument (SimulatedModel::delva());
             w.editor().refreshPresentDevices();
             // Without rememberPresentDevices in between, the freshly refreshed Delva counts as a
             // change and is announced.
             w.editor().reportPresenceChanges();
             EXPECT_EQ (w.app->status(), "Delva plugged in");
         }},
        {"resolveStableIds",
         [] (World& w)
         {
             // The copy's stableId is cleared so that the later equality can only hold if
             // resolveStableIds filled it in again.
             auto devices = w.app->connection().getPresentDevices();
             ASSERT_EQ (devices.size(), 1u);
             devices[0].info.stableId.clear();
             w.editor().resolveStableIds (devices);
             EXPECT_TRUE (w.current().stableId.isNotEmpty());
             EXPECT_EQ (devices[0].info.stableId, w.current().stableId);
         }},
        {"applyDeviceLabels",
         [] (World& w)
         {
             // The Halvorn gets the label "Studio" and two unlabelled catalogue Delvas are
             // appended. The labelled device takes its label, while the two Delvas of one model
             // are told apart as "Delva 1" and "Delva 2".
             w.app->processor().getSettings().setDeviceLabel (w.current().stableId, "Studio");
             auto devices = w.app->connection().getPresentDevices();
             devices.push_back (catalogueModel ("Delva"));
             devices.push_back (catalogueModel ("Delva"));
             w.editor().applyDeviceLabels (devices);
             EXPECT_EQ (namesOf (devices), juce::StringArray ({"Studio", "Delva 1", "Delva 2"}));
         }},
        {"findDeviceFor",
         [] (World& w)
         {
             const auto* found = w.editor().findDeviceFor (w.current());
             ASSERT_NE (found, nullptr);
             EXPECT_EQ (found->info.stableId, w.current().stableId);
             // A copy of the current device with its outputId cleared matches no present device,
             // so findDeviceFor returns null for it.
             auto portless = w.current();
             portless.outputId.clear();
             EXPECT_EQ (w.editor().findDeviceFor (portless), nullptr);
         }},
        {"switchToDevice",
         [] (World& w)
         {
             // Switching is checked in three places: the current device's name, the device
             // object's model id, and the accent colour in the look and feel.
             w.editor().switchToDevice (catalogueModel ("Delva"));
             EXPECT_EQ (w.current().name, "Delva");
             EXPECT_EQ (w.app->connection().getDevice().getInfo().modelId,
                        catalogueModel ("Delva").info.modelId);
             EXPECT_EQ (w.editor().getLookAndFeel().findColour (Theme::accentColourId), Theme::delvaAccent);
         }},
        {"applyDeviceState",
         [] (World& w)
         {
             // The pill is rendered while connected and again after the state change. The pixel
             // loop stops at the first difference, and one differing pixel is enough to pass.
             auto& pill = w.editor().getConnectionPill();
             const auto connectedPill = WidgetTest::render (pill);
             w.editor().applyDeviceState (DeviceState::noResponse);
             EXPECT_EQ (w.app->connection().getDeviceState(), DeviceState::noResponse);
             EXPECT_EQ (w.editor().getDevicePane().state, DeviceState::noResponse);
             // Index 2 of the status bar's count texts is the slot that reads "NO DEVICE" once
             // there is no response.
             EXPECT_EQ (w.editor().getStatusBar().getCountTexts()[2], "NO DEVICE");
             EXPECT_FALSE (w.editor().getCapacityMeter().isVisible());
             const auto noResponsePill = WidgetTest::render (pill);
             auto differs = false;
             for (int y = 0; y < pill.getHeight() && !differs; ++y)
                 for (int x = 0; x < pill.getWidth() && !differs; ++x)
                     differs = connectedPill.getPixelAt (x, y) != noResponsePill.getPixelAt (x, y);
             EXPECT_TRUE (differs) << "the pill shows the state";
         }},
        {"applyDeviceAppearance",
         [] (World& w)
         {
             // Red is pushed into the look and feel first, so the check shows that
             // applyDeviceAppearance takes the accent from the current device rather than leaving
             // what was there.
             w.app->processor().getTessaryLookAndFeel().setDeviceAccent (juce::Colours::red);
             w.editor().applyDeviceAppearance();
             EXPECT_EQ (w.editor().getLookAndFeel().findColour (Theme::accentColourId), Theme::halvornAccent);
         }},
        {"refreshDeviceLabel",
         [] (World& w)
         {
             // A long stale name is put into both the pill and the device pane's model. The
             // ASSERT_NE makes sure the stale name really did change the width, so the final
             // equality shows that refreshDeviceLabel restored it.
             auto& pill = w.editor().getConnectionPill();
             const auto width = pill.preferredWidth();
             auto stale = w.current();
             stale.name = "A Device Of Another Name Altogether";
             pill.setDevice (stale);
             w.editor().getDevicePane().getDeviceModel()->setCurrentDevice (stale);
             ASSERT_NE (pill.preferredWidth(), width);
             w.editor().refreshDeviceLabel();
             EXPECT_EQ (pill.preferredWidth(), width);
             EXPECT_EQ (w.editor().getDevicePane().getDeviceModel()->getCurrentDevice().name, "Halvorn");
         }},
        {"openDeviceConnection",
         [] (World& w)
         {
             // The editor is disconnected first, so openDeviceConnection has a closed connection
             // to open.
             w.editor().disconnectDevice();
             w.editor().openDeviceConnection();
             EXPECT_EQ (w.app->connection().getDeviceState(), DeviceState::connected);
             EXPECT_EQ (w.app->status(), "Halvorn connected");
         }},
        {"isWaitingForAssignedDevice",
         [] (World& w)
         {
             // Three states are checked in turn: connected means no waiting, a disconnected state
             // with the claim still held means waiting, and disconnectDevice then releases the
             // claim and ends the wait.
             EXPECT_FALSE (w.editor().isWaitingForAssignedDevice()) << "connected";
             w.editor().applyDeviceState (DeviceState::disconnected);
             EXPECT_TRUE (w.editor().isWaitingForAssignedDevice()) << "disconnected with the claim held";
             w.editor().disconnectDevice();
             EXPECT_FALSE (w.editor().isWaitingForAssignedDevice()) << "the claim released";
         }},
    };
    run (cases, std::size (cases));
}

TEST_F (ConnectionInterfaceTest, TheDeviceMenuAndItsDialogs)
{
    const Case cases[] = {
        {"showDeviceDropdown",
         [] (World& w)
         {
             // The editor stays on the desktop for the length of the case, and the open menu's
             // item texts are compared in order.
             AppTest::ShownOnDesktop shown (w.editor());
             w.editor().showDeviceDropdown();
             EXPECT_EQ (AppTest::waitForOpenMenu(),
                        juce::StringArray (
                            {"Halvorn", "Choose another MIDI Device...", "Rename Device...", "Disconnect"}));
             EXPECT_TRUE (w.editor().getDeviceMenu().isOpen());
             AppTest::closeMenus();
         }},
        {"showMidiDevicePicker",
         [] (World& w)
         {
             // The picker lists a single entry, the port named for no model; the connected
             // Halvorn's port is not among the choices.
             w.editor().showMidiDevicePicker();
             ASSERT_NE (EditorHarness::findAlert(), nullptr);
             EXPECT_EQ (EditorHarness::findAlert()->getName(), "Choose another MIDI Device");
             auto* box = AppTest::alertComboBox ("device");
             ASSERT_NE (box, nullptr);
             EXPECT_EQ (box->getNumItems(), 1);
             EXPECT_EQ (box->getItemText (0), "USB MIDI");
         }},
        {"showRenameDevice",
         [] (World& w)
         {
             // The rename dialog's text box opens already holding the name it was given.
             w.editor().showRenameDevice (juce::String ("Studio"));
             auto* box = AppTest::alertTextBox ("label");
             ASSERT_NE (box, nullptr);
             EXPECT_EQ (box->getText(), "Studio");
         }},
        {"showNameTaken",
         [] (World& w)
         {
             // Pressing OK on the "Name taken" alert brings back the rename dialog, still holding
             // the rejected name.
             w.editor().showNameTaken (juce::String ("Studio"));
             ASSERT_NE (EditorHarness::findAlert(), nullptr);
             EXPECT_EQ (EditorHarness::findAlert()->getName(), "Name taken");
             ASSERT_TRUE (EditorHarness::pressAlertButton ("OK"));
             auto* box = AppTest::alertTextBox ("label");
             ASSERT_NE (box, nullptr) << "the rename dialog comes back";
             EXPECT_EQ (box->getText(), "Studio");
         }},
        {"showDeviceInUse",
         [] (World& w)
         {
             w.editor().showDeviceInUse ("Halvorn");
             ASSERT_NE (EditorHarness::findAlert(), nullptr);
             EXPECT_EQ (EditorHarness::findAlert()->getName(), "Device in use");
             EXPECT_EQ (AppTest::alertMessage(), "Halvorn is already connected to another Tessary");
         }},
    };
    run (cases, std::size (cases));
}

TEST_F (ConnectionInterfaceTest, TheProbeAndTheManualConnection)
{
    const Case cases[] = {
        {"startDeviceProbe",
         [] (World& w)
         {
             // While the probe runs, the current device takes the port's name, because the model
             // is not yet known.
             w.editor().startDeviceProbe (w.pairNamed ("USB MIDI"));
             EXPECT_TRUE (w.app->connection().isProbing());
             EXPECT_EQ (w.app->status(), "Checking USB MIDI...");
             EXPECT_EQ (w.current().name, "USB MIDI");
         }},
        {"tryDeviceModel",
         [] (World& w)
         {
             // The fault is set only after the probe has started, so the first open succeeds and
             // the reopen in tryDeviceModel is the one that fails. That failure ends the probe
             // with the in-use message.
             w.editor().startDeviceProbe (w.pairNamed ("USB MIDI"));
             auto faults = w.unnamed->getFaults();
             faults.refuseOpen = true;
             w.unnamed->setFaults (faults);
             w.editor().tryDeviceModel(); // opens the pair's ports again, and cannot
             EXPECT_FALSE (w.app->connection().isProbing());
             EXPECT_EQ (w.app->status(), "Couldn't connect to USB MIDI - its MIDI connection may be in use");
         }},
        {"updateDeviceProbe",
         [] (World& w)
         {
             // The Halvorn, asked first, never answers; the Delva does once the Halvorn's wait is over.
             w.editor().startDeviceProbe (w.pairNamed ("USB MIDI"));
             // The loop bound allows probeTickLimit + 1 ticks for each of the two models asked,
             // plus 2 spare, and breaks as soon as probing stops so that no extra tick runs once
             // the result is in.
             for (int step = 0; step < 2 * (ConnectionManager::probeTickLimit + 1) + 2; ++step)
             {
                 if (!w.app->connection().isProbing())
                     break;
                 w.ports.waitUntilIdle();
                 w.editor().updateDeviceProbe();
             }
             EXPECT_FALSE (w.app->connection().isProbing());
             EXPECT_EQ (w.app->status(), "USB MIDI connected");
             EXPECT_EQ (w.current().modelId, catalogueModel ("Delva").info.modelId);
         }},
        {"failDeviceProbe",
         [] (World& w)
         {
             // A failed probe leaves the connection disconnected and marked as manually
             // disconnected, with the device from before the probe back as current.
             w.editor().startDeviceProbe (w.pairNamed ("USB MIDI"));
             w.editor().failDeviceProbe ("Gave up on USB MIDI");
             EXPECT_FALSE (w.app->connection().isProbing());
             EXPECT_EQ (w.app->status(), "Gave up on USB MIDI");
             EXPECT_EQ (w.app->connection().getDeviceState(), DeviceState::disconnected);
             EXPECT_EQ (w.current().name, "Halvorn") << "the device of before returns";
             EXPECT_TRUE (w.app->connection().getManual().isManuallyDisconnected());
         }},
        {"finishDeviceProbe",
         [] (World& w)
         {
             // A Halvorn on a port named for no model answers the first model asked.
             w.ports.addInstrument (SimulatedModel::halvorn(), "Spare MIDI");
             // Asserting waitUntilIdle ensures the Halvorn's answer is waiting before
             // finishDeviceProbe runs. The settings must then hold a saved device under the pair's
             // stableId whose productId is the Halvorn's model id.
             const auto pair = w.pairNamed ("Spare MIDI");
             w.editor().startDeviceProbe (pair);
             ASSERT_TRUE (w.ports.waitUntilIdle()); // the answer has arrived
             w.editor().finishDeviceProbe();
             EXPECT_FALSE (w.app->connection().isProbing());
             EXPECT_EQ (w.app->status(), "Spare MIDI connected");
             EXPECT_EQ (w.app->connection().getDeviceState(), DeviceState::connected);
             EXPECT_TRUE (w.app->connection().getDevice().getFirmwareVersion().isNotEmpty());
             const auto* saved = w.app->processor().getSettings().findSavedDevice (pair.stableId);
             ASSERT_NE (saved, nullptr);
             EXPECT_EQ (saved->productId, catalogueModel ("Halvorn").info.modelId);
         }},
        {"connectToDevice",
         [] (World& w)
         {
             // Refreshing first puts the new Delva last among the present devices, which is the
             // one taken by back().
             w.ports.addInstrument (SimulatedModel::delva());
             w.editor().refreshPresentDevices();
             const auto delva = w.app->connection().getPresentDevices().back();
             EXPECT_TRUE (w.editor().connectToDevice (delva));
             EXPECT_EQ (w.current().name, "Delva");
             EXPECT_EQ (w.app->status(), "Delva connected");
         }},
        {"disconnectDevice",
         [] (World& w)
         {
             // Disconnecting by hand marks the connection as manually disconnected, not just
             // disconnected.
             w.editor().disconnectDevice();
             EXPECT_EQ (w.app->connection().getDeviceState(), DeviceState::disconnected);
             EXPECT_EQ (w.app->status(), "Halvorn disconnected");
             EXPECT_TRUE (w.app->connection().getManual().isManuallyDisconnected());
         }},
        {"reconnectDevice",
         [] (World& w)
         {
             // The connection is disconnected first, so reconnectDevice has to bring back the same
             // Halvorn.
             w.editor().disconnectDevice();
             w.editor().reconnectDevice();
             EXPECT_EQ (w.app->connection().getDeviceState(), DeviceState::connected);
             EXPECT_EQ (w.app->status(), "Halvorn connected");
         }},
        {"toggleConnection",
         [] (World& w)
         {
             // Two toggles in a row go from connected to disconnected and back to connected.
             w.editor().toggleConnection();
             EXPECT_EQ (w.app->connection().getDeviceState(), DeviceState::disconnected);
             w.editor().toggleConnection();
             EXPECT_EQ (w.app->connection().getDeviceState(), DeviceState::connected);
         }},
    };
    run (cases, std::size (cases));
}

TEST_F (ConnectionInterfaceTest, AFailedConnectionSaysOnlyWhatHappenedAndTheLogSaysWhy)
{
    // Each row pairs a fault with a test that tells when the connection has failed, together with
    // the exact status line and the single log note expected for that failure.
    struct TextCase
    {
        const char* what;
        std::function<void (InstrumentSimulator::Faults&)> fault;
        std::function<bool (ConnectionManager&)> failed;
        juce::String status;
        juce::String note;
    };
    const TextCase cases[] = {
        {"the ports will not open", [] (auto& f) { f.refuseOpen = true; },
         [] (ConnectionManager& c) { return c.getFailures().getFailedConnectCount() > 0; },
         "Couldn't connect to Halvorn",
         "Couldn't open the MIDI ports of Halvorn: the port is gone, or another program is using it"},
        {"the firmware request goes unanswered", [] (auto& f) { f.silentCommands = {0x40}; },
         [] (ConnectionManager& c) { return c.getDeviceState() == DeviceState::noResponse; },
         "Halvorn not responding - check device firmware",
         "Halvorn did not answer the firmware request: check its firmware, or whether another program is "
         "using its MIDI port (a port held elsewhere still opens, then nothing arrives)"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The setup is built inline rather than through World, because the fault has to be set
        // before the harness exists: the failure happens on the very first connection.
        TempHome home;
        VirtualMidiPorts ports;
        ScopedMidiPortSystem installed (ports);
        auto halvorn = ports.addInstrument (SimulatedModel::halvorn());
        auto faults = halvorn->getFaults();
        c.fault (faults);
        halvorn->setFaults (faults);

        // The cursor is taken at the log's current end before the harness is built, so only the
        // notes from this connection are read back.
        auto& log = MidiLog::shared();
        const ScopedMidiLogRecording recording (log);
        auto cursor = log.end();

        EditorHarness app (ports);
        // The failure must show within firmwareTickLimit + 2 ticks. The status holds only the
        // short outcome, and the reason is expected as exactly one note entry in the log.
        ASSERT_TRUE (app.tickUntil ([&] { return c.failed (app.connection()); },
                                    ConnectionManager::firmwareTickLimit + 2));
        EXPECT_EQ (app.status(), c.status);

        juce::StringArray notes;
        for (const auto& entry : log.readFrom (cursor))
            if (entry.direction == MidiLogEntry::Direction::note)
                notes.add (entry.text);
        EXPECT_EQ (notes, juce::StringArray (c.note));
    }
}
