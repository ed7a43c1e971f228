// Probing a port pair for its model, and the user's connect, disconnect and toggle, tick by tick.
#include "AppTestSupport.h"
#include "InstrumentsTest.h"

#include "core/models/DeviceCatalog.h"

#include <gtest/gtest.h>

namespace
{
// Adds helpers to find the port pairs the menu offers, the catalogue model a running probe asks
// and a model's id by its catalogue name.
class ManualConnectionTest : public InstrumentsTest
{
protected:
    ManualConnectionTest()
        : InstrumentsTest (12)
    {
    }

    // Searches only the pairs the device menu still offers for picking, matched by output port
    // name; if no name matches, the test fails and an empty pair is returned.
    static MidiPortPair pairNamed (EditorHarness& app, const juce::String& name)
    {
        for (const auto& pair : app.editor().getDeviceMenu().pickablePairs())
            if (pair.output.name == name)
                return pair;
        ADD_FAILURE() << "no pair named " << name;
        return {};
    }

    // The catalogue index of the model the running probe asks; -1 when none runs.
    static int probedModel (EditorHarness& app)
    {
        const auto* probe = app.connection().getManual().getProbe();
        return probe != nullptr ? probe->getModelIndex() : -1;
    }

    // Linear search of the catalogue by model name; it returns 0 when no model matches.
    static uint8_t modelIdOf (const juce::String& name)
    {
        for (const auto& model : DeviceCatalog::getModels())
            if (model.info.name == name)
                return model.info.modelId;
        return 0;
    }
};
} // namespace

TEST_F (ManualConnectionTest, APairAnsweringAsTheSecondModelBecomesThatModelsDevice)
{
    // One preset per model shows which model the library is filtered for: while the Halvorn is
    // connected only its preset is listed.
    AppTest::writePreset (home.libraryFolder(), SimulatedModel::halvorn(), "Halvorn Pad");
    AppTest::writePreset (home.libraryFolder(), SimulatedModel::delva(), "Delva Bass");
    auto halvorn = addInstrument (SimulatedModel::halvorn());
    // A Delva whose port is named "USB MIDI" gives no model name, so the window learns its model
    // only by probing.
    auto unnamed = addInstrument (SimulatedModel::delva(), "USB MIDI");
    EditorHarness app (ports);
    ASSERT_TRUE (app.waitUntilReady());
    ASSERT_EQ (app.libraryRowNames(), juce::StringArray ({"Halvorn Pad"}));

    const auto pair = pairNamed (app, "USB MIDI");
    // Starting the probe sets the status, claims the pair's identifier and marks the pane as
    // connecting before any tick.
    app.editor().startDeviceProbe (pair);
    EXPECT_EQ (app.status(), "Checking USB MIDI...");
    EXPECT_EQ (app.processor().getClaimedDeviceId(), pair.stableId);
    EXPECT_TRUE (app.editor().getDevicePane().connecting);

    // The Halvorn, tried first, gets 21 ticks before the Delva is asked.
    app.tick (ConnectionManager::probeTickLimit);
    EXPECT_EQ (probedModel (app), 0);
    app.tick();
    EXPECT_EQ (probedModel (app), 1);
    app.tick();
    EXPECT_FALSE (app.connection().isProbing());

    EXPECT_EQ (app.status(), "USB MIDI connected");
    EXPECT_EQ (app.connection().getDeviceState(), DeviceState::connected);
    EXPECT_EQ (app.connection().getCurrentDevice().modelId, modelIdOf ("Delva"));
    // The accent colour follows the probed model, and the library is rescanned, so the Delva
    // preset replaces the Halvorn one.
    EXPECT_EQ (app.editor().getLookAndFeel().findColour (Theme::accentColourId), Theme::delvaAccent);
    EXPECT_EQ (app.libraryRowNames(), juce::StringArray ({"Delva Bass"})) << "rescanned for the Delva";
    // The pair is saved under its stable id, with the Delva's model id as product id.
    const auto* saved = app.processor().getSettings().findSavedDevice (pair.stableId);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->productId, modelIdOf ("Delva"));

    ASSERT_TRUE (app.waitUntilReady());
    EXPECT_EQ (app.deviceRowNames()[0], unnamed->getSlotName (1));

    // From now on the pair is a present Delva, in the menu and not in the picker.
    app.tick (3);
    const auto& present = app.connection().getPresentDevices();
    ASSERT_EQ (present.size(), 2u);
    EXPECT_EQ (present[1].info.stableId, pair.stableId);
    EXPECT_EQ (present[1].info.name, "USB MIDI");
    EXPECT_EQ (present[1].info.modelId, modelIdOf ("Delva"));
    EXPECT_TRUE (app.editor().getDeviceMenu().pickablePairs().empty());
    EXPECT_EQ (app.connection().getCurrentDevice().name, "USB MIDI");
}

TEST_F (ManualConnectionTest, APairWhereNothingAnswersRestoresThePreviousModelAndStaysManual)
{
    auto halvorn = addInstrument (SimulatedModel::halvorn());
    auto mute = addInstrument (SimulatedModel::delva(), "Mystery Box");
    // With this command silenced, neither catalogue model gets an answer from the box.
    setFaults (*mute, [] (auto& f) { f.silentCommands = {0x40}; });
    EditorHarness app (ports);
    ASSERT_TRUE (app.waitUntilReady());
    const auto before = app.connection().getCurrentDevice();

    app.editor().startDeviceProbe (pairNamed (app, "Mystery Box"));
    // The current device takes the pair's name as soon as the probe starts; the copy in before is
    // what it must return to.
    EXPECT_EQ (app.connection().getCurrentDevice().name, "Mystery Box");

    // Two models, 21 ticks each.
    app.tick (2 * (ConnectionManager::probeTickLimit + 1) - 1);
    EXPECT_TRUE (app.connection().isProbing());
    app.tick();
    EXPECT_FALSE (app.connection().isProbing());

    EXPECT_EQ (app.status(), "Tessary couldn't recognize Mystery Box");
    EXPECT_EQ (app.connection().getManual().getUnrecognizedName(), "Mystery Box");
    EXPECT_EQ (app.connection().getDeviceState(), DeviceState::disconnected);
    // Name, stable id and model id return to the Halvorn's and the accent goes back to its colour;
    // the claim is released and nothing is saved for the pair.
    EXPECT_EQ (app.connection().getCurrentDevice().name, before.name);
    EXPECT_EQ (app.connection().getCurrentDevice().stableId, before.stableId);
    EXPECT_EQ (app.connection().getCurrentDevice().modelId, before.modelId);
    EXPECT_EQ (app.editor().getLookAndFeel().findColour (Theme::accentColourId), Theme::halvornAccent);
    EXPECT_EQ (app.processor().getClaimedDeviceId(), "");
    EXPECT_FALSE (app.editor().getDevicePane().connecting);
    EXPECT_EQ (app.processor().getSettings().findSavedDevice (mute->getOutputPortInfo().identifier), nullptr);

    // Automatic connection stays off although the Halvorn is there.
    EXPECT_TRUE (app.connection().getManual().isManuallyDisconnected());
    app.tick (5);
    EXPECT_EQ (app.connection().getDeviceState(), DeviceState::disconnected);
}

TEST_F (ManualConnectionTest, AfterAnUnrecognizedPairTheNextAutomaticConnectionSaysWhatItReplaced)
{
    auto halvorn = addInstrument (SimulatedModel::halvorn());
    auto mute = addInstrument (SimulatedModel::delva(), "Mystery Box");
    setFaults (*mute, [] (auto& f) { f.silentCommands = {0x40}; });
    EditorHarness app (ports);
    ASSERT_TRUE (app.waitUntilReady());

    app.editor().startDeviceProbe (pairNamed (app, "Mystery Box"));
    // Exactly both models' ticks, so the probe has ended and reported the box as unrecognized.
    app.tick (2 * (ConnectionManager::probeTickLimit + 1));
    ASSERT_EQ (app.status(), "Tessary couldn't recognize Mystery Box");

    // The user swaps the instruments and presses Connect: the old one is gone, so the automatic
    // connection takes over and says what happened.
    ports.unplug (halvorn);
    auto delva = addInstrument (SimulatedModel::delva());
    app.tick(); // the window notices the swap
    EXPECT_TRUE (app.connection().getManual().isManuallyDisconnected());
    // Reconnect first reports no device because the previous Halvorn is gone; ticking then
    // connects the new Delva automatically, the status names both the box and the replacement, and
    // the unrecognized name is cleared.
    app.editor().reconnectDevice();
    EXPECT_EQ (app.status(), "No device found");
    ASSERT_TRUE (app.tickUntil ([&] { return app.connection().getDeviceState() == DeviceState::connected; }));
    EXPECT_EQ (app.status(), "Mystery Box not recognized - reconnected to Delva");
    EXPECT_EQ (app.connection().getManual().getUnrecognizedName(), "");
}

TEST_F (ManualConnectionTest, APairWhosePortsWillNotOpenEndsTheProbeAtOnce)
{
    auto busy = addInstrument (SimulatedModel::delva(), "USB MIDI");
    // Opening the pair fails, so startDeviceProbe ends the probe within the same call, with no
    // tick, leaving manual disconnect on and nothing claimed.
    setFaults (*busy, [] (auto& f) { f.refuseOpen = true; });
    EditorHarness app (ports);

    app.editor().startDeviceProbe (pairNamed (app, "USB MIDI"));
    EXPECT_FALSE (app.connection().isProbing());
    EXPECT_EQ (app.status(), "Couldn't connect to USB MIDI - its MIDI connection may be in use");
    EXPECT_EQ (app.connection().getDeviceState(), DeviceState::disconnected);
    EXPECT_TRUE (app.connection().getManual().isManuallyDisconnected());
    EXPECT_EQ (app.processor().getClaimedDeviceId(), "");
}

TEST_F (ManualConnectionTest, AfterADisconnectOnlyTheUserConnectsAgain)
{
    auto halvorn = addInstrument (SimulatedModel::halvorn());
    EditorHarness app (ports);
    ASSERT_TRUE (app.waitUntilReady());

    app.editor().disconnectDevice();
    EXPECT_EQ (app.status(), "Halvorn disconnected");
    EXPECT_EQ (app.connection().getDeviceState(), DeviceState::disconnected);
    EXPECT_EQ (app.processor().getClaimedDeviceId(), "");
    // Disconnecting also clears lastDevice in the settings.
    EXPECT_FALSE (app.processor().getSettings().lastDevice.has_value());

    app.tick (5);
    EXPECT_EQ (app.connection().getDeviceState(), DeviceState::disconnected) << "present but not taken";

    // With the unit present, one toggle connects it at once and turns manual disconnect off.
    app.editor().toggleConnection();
    EXPECT_EQ (app.connection().getDeviceState(), DeviceState::connected);
    EXPECT_EQ (app.status(), "Halvorn connected");
    EXPECT_FALSE (app.connection().getManual().isManuallyDisconnected());

    // While the names load, the toggle only asks for patience.
    app.editor().toggleConnection();
    EXPECT_EQ (app.status(), "Loading presets - please wait...");
    EXPECT_EQ (app.connection().getDeviceState(), DeviceState::connected);

    ASSERT_TRUE (app.waitUntilReady());
    app.editor().toggleConnection();
    EXPECT_EQ (app.connection().getDeviceState(), DeviceState::disconnected);

    // Gone meanwhile: nothing to reconnect to, and automatic connection resumes.
    ports.unplug (halvorn);
    // With the unit unplugged, the toggle finds nothing to connect to, so replugging and one tick
    // reconnect it automatically.
    app.editor().toggleConnection();
    EXPECT_EQ (app.status(), "No device found");
    ports.plug (halvorn);
    app.tick();
    EXPECT_EQ (app.connection().getDeviceState(), DeviceState::connected);
}

TEST_F (ManualConnectionTest, ASecondEditorChoosingTheFirstOnesDeviceIsTold)
{
    auto halvorn = addInstrument (SimulatedModel::halvorn());
    // Both plugin-hosted editors share one set of virtual ports; the first claims the Halvorn on
    // its first tick, so the second is still disconnected after three ticks.
    EditorHarness first (ports, EditorHarness::Host::plugin);
    first.tick();
    ASSERT_EQ (first.connection().getDeviceState(), DeviceState::connected);

    EditorHarness second (ports, EditorHarness::Host::plugin);
    second.tick (3);
    ASSERT_EQ (second.connection().getDeviceState(), DeviceState::disconnected);

    // The editor must be on the desktop for the dropdown to open; the taken Halvorn is listed as
    // "(in use)" next to the entry for choosing another pair.
    AppTest::ShownOnDesktop shown (second.editor());
    second.editor().showDeviceDropdown();
    EXPECT_EQ (AppTest::waitForOpenMenu(),
               juce::StringArray ({"Halvorn (in use)", "Choose another MIDI Device..."}));
    ASSERT_TRUE (AppTest::chooseOpenMenuItem ("Halvorn (in use)"));

    // Choosing the taken unit raises an alert instead of connecting; the first editor keeps its
    // claim, the menu closes, and OK dismisses the alert.
    ASSERT_TRUE (second.pumpUntil ([] { return EditorHarness::findAlert() != nullptr; }, 2000));
    auto* alert = EditorHarness::findAlert();
    EXPECT_EQ (alert->getName(), "Device in use");
    EXPECT_EQ (AppTest::alertMessage(), "Halvorn is already connected to another Tessary");
    EXPECT_EQ (second.connection().getDeviceState(), DeviceState::disconnected);
    EXPECT_EQ (first.processor().getClaimedDeviceId(), halvorn->getOutputPortInfo().identifier);
    EXPECT_FALSE (second.editor().getDeviceMenu().isOpen());
    EXPECT_TRUE (EditorHarness::pressAlertButton ("OK"));
}
