// The editor finding, connecting to and following instruments, driven tick by tick.
#include "InstrumentsTest.h"

#include <gtest/gtest.h>

namespace
{
// ConnectionTest adds nothing of its own; addInstrument, setFaults, makeEditor, ports and home all
// come from InstrumentsTest.
class ConnectionTest : public InstrumentsTest
{
};
} // namespace

// The Delva is added first, yet the Halvorn is taken, so catalogue order decides rather than port
// order. Nothing connects until the first tick, and the claim is the Halvorn's output port
// identifier.
TEST_F (ConnectionTest, ConnectsToTheFirstPresentDeviceInCatalogueOrder)
{
    auto delva = addInstrument (SimulatedModel::delva());
    auto halvorn = addInstrument (SimulatedModel::halvorn());
    auto app = makeEditor();

    EXPECT_EQ (app->connection().getDeviceState(), DeviceState::disconnected);
    app->tick();
    EXPECT_EQ (app->connection().getDeviceState(), DeviceState::connected);
    EXPECT_EQ (app->connection().getCurrentDevice().name, "Halvorn");
    EXPECT_EQ (app->status(), "Halvorn connected");
    EXPECT_EQ (app->processor().getClaimedDeviceId(), halvorn->getOutputPortInfo().identifier);

    ASSERT_TRUE (app->waitUntilReady());
    const auto names = app->deviceRowNames();
    // All 360 rows must match the instrument slot by slot, while 20 of them are counted as used by
    // the capacity meter.
    ASSERT_EQ (names.size(), 360);
    for (int slot = 1; slot <= 360; ++slot)
        EXPECT_EQ (names[slot - 1], halvorn->getSlotName (slot)) << slot;
    EXPECT_EQ (app->editor().getCapacityMeter().getUsed(), 20);
    EXPECT_TRUE (app->editor().getCapacityMeter().isVisible());
    EXPECT_EQ (app->status(), "Halvorn connected") << "devices present at start are not reported";
}

TEST_F (ConnectionTest, FirmwareWaitEndsInNoResponseAndALateAnswerReconnects)
{
    auto halvorn = addInstrument (SimulatedModel::halvorn());
    // The silenced command is the one the device would answer the firmware request with, so the
    // firmware wait has to run out.
    setFaults (*halvorn, [] (auto& f) { f.silentCommands = {0x40}; });
    auto app = makeEditor();

    // The tick that connects is the first of the 21 the answer may take.
    app->tick (ConnectionManager::firmwareTickLimit);
    EXPECT_EQ (app->connection().getDeviceState(), DeviceState::connected)
        << "20 ticks are still within the wait";

    // One tick past firmwareTickLimit turns the state to noResponse, and no name request is ever
    // sent to the silent device.
    app->tick();
    EXPECT_EQ (app->connection().getDeviceState(), DeviceState::noResponse);
    EXPECT_EQ (app->status(), "Halvorn not responding - check device firmware");
    EXPECT_EQ (halvorn->countReceived (0x20), 0) << "no names asked of a silent device";

    // The answer comes after all.
    halvorn->sendRaw (
        SimulatedSysex::frame (halvorn->getModel(), 0x41, {'3', '.', '0', 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x00));
    // The reply is sent by hand after noResponse, and the next tick takes it as a reconnection,
    // which is why the status says "reconnected" rather than "connected".
    app->tick();
    EXPECT_EQ (app->connection().getDeviceState(), DeviceState::connected);
    EXPECT_EQ (app->status(), "Halvorn reconnected");
    ASSERT_TRUE (app->waitUntilReady());
    EXPECT_EQ (app->deviceRowNames()[0], halvorn->getSlotName (1));
}

TEST_F (ConnectionTest, SlotNamesThatNeverArriveAreReportedAfterThirteenTicks)
{
    auto halvorn = addInstrument (SimulatedModel::halvorn());
    setFaults (*halvorn,
               [] (auto& f)
               {
                   f.silentCommands = {0x20};
                   // With this latency the firmware answer lands between the first and second
                   // ticks, so the second tick is the one that sends the name request.
                   f.latencyMs = 50; // the firmware answer arrives between ticks, not during the first
               });
    auto app = makeEditor();

    app->tick (2); // connect, then the firmware answer asks for the names
    ASSERT_TRUE (app->connection().isNamesPending());
    ASSERT_FALSE (app->connection().isAwaitingFirmware());
    EXPECT_TRUE (app->editor().getDevicePane().getNumRows() == 0);

    // The tick that brought the firmware answer is the first of the 13 the names may take.
    app->tick (ConnectionManager::namesTickLimit - 1);
    EXPECT_TRUE (app->connection().isNamesPending());
    app->tick();
    EXPECT_FALSE (app->connection().isNamesPending());
    EXPECT_EQ (app->status(), "Couldn't load presets - try Refresh Device");
    EXPECT_EQ (app->connection().getDeviceState(), DeviceState::connected);
}

TEST_F (ConnectionTest, UnlabelledDevicesOfOneModelAreNumbered)
{
    // Two Delvas on ports named "Delva" and "Delva-2" are numbered "Delva 1" and "Delva 2" as soon
    // as the editor is built, before any tick.
    addInstrument (SimulatedModel::delva(), "Delva");
    addInstrument (SimulatedModel::delva(), "Delva-2");
    auto app = makeEditor();

    const auto& present = app->connection().getPresentDevices();
    ASSERT_EQ (present.size(), 2u);
    EXPECT_EQ (present[0].info.name, "Delva 1");
    EXPECT_EQ (present[1].info.name, "Delva 2");

    app->tick();
    EXPECT_EQ (app->connection().getCurrentDevice().name, "Delva 1");

    // A label replaces the numbering and shows at once.
    app->processor().getSettings().setDeviceLabel (present[0].info.stableId, "Studio");
    app->tick();
    EXPECT_EQ (app->connection().getCurrentDevice().name, "Studio");
    EXPECT_EQ (app->connection().getPresentDevices()[1].info.name, "Delva");
}

TEST_F (ConnectionTest, UnpluggingTheDeviceInUseSwitchesToAnotherOnTheNextTick)
{
    auto halvorn = addInstrument (SimulatedModel::halvorn());
    auto delva = addInstrument (SimulatedModel::delva());
    auto app = makeEditor();
    ASSERT_TRUE (app->waitUntilReady());
    EXPECT_EQ (app->editor().getLookAndFeel().findColour (Theme::accentColourId), Theme::halvornAccent);

    // Unplugging takes two ticks to settle. The first disconnects and releases the claim, leaving
    // the claimed id empty; the second connects to the Delva and switches the accent to the
    // Delva's.
    ports.unplug (halvorn);
    app->tick();
    EXPECT_EQ (app->connection().getDeviceState(), DeviceState::disconnected);
    EXPECT_EQ (app->status(), "Halvorn disconnected");
    EXPECT_EQ (app->processor().getClaimedDeviceId(), "");

    app->tick();
    EXPECT_EQ (app->connection().getCurrentDevice().name, "Delva");
    EXPECT_EQ (app->status(), "Delva connected");
    EXPECT_EQ (app->editor().getLookAndFeel().findColour (Theme::accentColourId), Theme::delvaAccent);
    ASSERT_TRUE (app->waitUntilReady());
    EXPECT_EQ (app->deviceRowNames()[0], delva->getSlotName (1));
}

TEST_F (ConnectionTest, PresenceIsReportedWithoutTakingOverButNotDuringATransfer)
{
    addInstrument (SimulatedModel::halvorn());
    auto app = makeEditor();
    ASSERT_TRUE (app->waitUntilReady());

    // A new device in a connected editor is only announced, and unplugging it is announced too.
    auto delva = addInstrument (SimulatedModel::delva());
    app->tick();
    EXPECT_EQ (app->status(), "Delva plugged in");
    EXPECT_EQ (app->connection().getCurrentDevice().name, "Halvorn") << "a new device does not take over";

    ports.unplug (delva);
    app->tick();
    EXPECT_EQ (app->status(), "Delva unplugged");

    // Nothing is reported while a transfer runs, nor afterwards for what happened meanwhile.
    juce::WaitableEvent release;
    // The transfer's thread blocks on release for up to 5000 ms, keeping the device busy. The
    // Delva is plugged in during that time, and neither that tick nor the tick after the transfer
    // stops replaces "Busy".
    app->connection().getDevice().startTransfer ([&] (juce::Thread&) { release.wait (5000); });
    app->editor().setStatus ("Busy");
    ports.plug (delva);
    app->tick();
    EXPECT_EQ (app->status(), "Busy");
    release.signal();
    app->connection().getDevice().waitForStop();
    app->tick();
    EXPECT_EQ (app->status(), "Busy");
}

TEST_F (ConnectionTest, TwentyFailedOpensStopTheAutomaticAttempts)
{
    auto halvorn = addInstrument (SimulatedModel::halvorn());
    setFaults (*halvorn, [] (auto& f) { f.refuseOpen = true; });
    auto app = makeEditor();

    // Before the limit is reached, each failed open leaves the short failure status and no claim
    // behind.
    app->tick (ConnectFailures::failedOpenLimit - 1);
    EXPECT_EQ (app->status(), "Couldn't connect to Halvorn");
    EXPECT_EQ (app->processor().getClaimedDeviceId(), "") << "a failed open releases the claim";

    // The tick that brings the count to failedOpenLimit changes the status to the replugging
    // advice.
    app->tick();
    EXPECT_EQ (app->status(), "Can't reach Halvorn - try replugging it or restarting Tessary");
    EXPECT_EQ (app->connection().getFailures().getFailedConnectCount(), ConnectFailures::failedOpenLimit);

    // The fault is cleared, yet five more ticks make no attempt, so the state stays disconnected
    // and the failed count is unchanged.
    setFaults (*halvorn, [] (auto& f) { f.refuseOpen = false; });
    app->tick (5);
    EXPECT_EQ (app->connection().getDeviceState(), DeviceState::disconnected)
        << "no further automatic attempts";
    EXPECT_EQ (app->connection().getFailures().getFailedConnectCount(), ConnectFailures::failedOpenLimit);
}

TEST_F (ConnectionTest, TwoEditorsNeverDriveTheSameInstrument)
{
    auto halvorn = addInstrument (SimulatedModel::halvorn());
    // Two plugin editors see the same ports. The first claims the Halvorn, so the second stays
    // disconnected until a Delva appears, and then it takes the Delva instead.
    auto first = makeEditor (EditorHarness::Host::plugin);
    auto second = makeEditor (EditorHarness::Host::plugin);

    first->tick();
    second->tick();
    EXPECT_EQ (first->connection().getDeviceState(), DeviceState::connected);
    EXPECT_EQ (second->connection().getDeviceState(), DeviceState::disconnected);

    auto delva = addInstrument (SimulatedModel::delva());
    second->tick();
    EXPECT_EQ (second->connection().getCurrentDevice().name, "Delva");
    EXPECT_EQ (second->processor().getClaimedDeviceId(), delva->getOutputPortInfo().identifier);
    EXPECT_EQ (first->processor().getClaimedDeviceId(), halvorn->getOutputPortInfo().identifier);
}

TEST_F (ConnectionTest, InsideAHostTheClaimedDeviceIsAwaited)
{
    // Inside a host, losing the assigned device keeps its claim and waits for it, showing "Waiting
    // for Halvorn". The Delva present at the same time is never taken in its place.
    auto halvorn = addInstrument (SimulatedModel::halvorn());
    auto app = makeEditor (EditorHarness::Host::plugin);
    ASSERT_TRUE (app->waitUntilReady());

    auto delva = addInstrument (SimulatedModel::delva());
    app->tick();
    EXPECT_EQ (app->status(), "Delva plugged in");
    ports.unplug (halvorn);
    app->tick();
    EXPECT_EQ (app->connection().getDeviceState(), DeviceState::disconnected);
    EXPECT_EQ (app->status(), "Assigned device not available") << "the device in use is never reported";
    EXPECT_EQ (app->editor().getDevicePane().getDeviceModel()->getDisconnectedHeadline(),
               "Waiting for Halvorn");
    EXPECT_EQ (app->processor().getClaimedDeviceId(), halvorn->getOutputPortInfo().identifier)
        << "claim kept";
    EXPECT_TRUE (app->connection().isWaitingForAssignedDevice());

    // Said once when the waiting starts, so that other outcomes stay readable meanwhile.
    app->editor().setStatus ("Library location set to /x");
    app->tick (3);
    EXPECT_EQ (app->connection().getDeviceState(), DeviceState::disconnected)
        << "the other device is not taken";
    EXPECT_EQ (app->status(), "Library location set to /x");

    // Plugging the awaited Halvorn back in reconnects to it on the next tick.
    ports.plug (halvorn);
    app->tick();
    EXPECT_EQ (app->connection().getDeviceState(), DeviceState::connected);
    EXPECT_EQ (app->connection().getCurrentDevice().name, "Halvorn");
}

TEST_F (ConnectionTest, AModelChangeRescansTheLibraryForTheNewModel)
{
    const auto folder = home.libraryFolder();
    ASSERT_TRUE (folder.createDirectory());
    // Writes a preset file into the library folder, made of each sysex part appended in order, and
    // fails the test if the file cannot be written.
    auto writePreset = [&] (const SimulatedModel& model, const juce::String& name)
    {
        juce::MemoryBlock bytes;
        for (const auto& part : SimulatedSysex::makePreset (model, name, 2, 2, 7))
            bytes.append (part.data(), part.size());
        ASSERT_TRUE (folder.getChildFile (name + ".syx").replaceWithData (bytes.getData(), bytes.getSize()));
    };
    writePreset (SimulatedModel::halvorn(), "Halvorn Pad");
    writePreset (SimulatedModel::delva(), "Delva Bass");
    writePreset (SimulatedModel::delva(), "Delva Keys");

    auto halvorn = addInstrument (SimulatedModel::halvorn());
    auto delva = addInstrument (SimulatedModel::delva());
    auto app = makeEditor();
    EXPECT_EQ (app->editor().getLibraryPane().getSelectedFolder(), folder.getFullPathName());
    // The library shows only the presets of the connected model: one Halvorn preset here, then the
    // two Delva presets once the model changes.
    EXPECT_EQ (app->libraryRowNames(), juce::StringArray ({"Halvorn Pad"}));

    app->tick();
    ports.unplug (halvorn);
    // Two ticks are needed after the unplug: one to disconnect from the Halvorn and one to connect
    // to the Delva, which rescans the library.
    app->tick (2);
    EXPECT_EQ (app->connection().getCurrentDevice().name, "Delva");
    EXPECT_EQ (app->libraryRowNames(), juce::StringArray ({"Delva Bass", "Delva Keys"}));
}

TEST_F (ConnectionTest, TheRealTimerConnectsOnItsOwn)
{
    auto halvorn = addInstrument (SimulatedModel::halvorn());
    auto app = makeEditor();
    // With the real timer running, the editor is given up to 8000 ms of pumping to reach 20 used
    // slots without any manual tick.
    app->runRealTimer();
    EXPECT_TRUE (app->pumpUntil ([&] { return app->editor().getDevicePane().getUsedSlots() == 20; }, 8000));
    EXPECT_EQ (app->connection().getDeviceState(), DeviceState::connected);
}

TEST_F (ConnectionTest, ThePillIsLaidOutAgainWhenItsLabelChanges)
{
    auto halvorn = addInstrument (SimulatedModel::halvorn());
    auto app = makeEditor();
    ASSERT_TRUE (app->waitUntilReady());
    auto& pill = app->editor().getConnectionPill();
    const auto before = pill.getWidth();
    EXPECT_EQ (before, pill.preferredWidth());

    // A longer label must make the pill wider on the next tick, and its width must equal its
    // preferred width again.
    app->processor().getSettings().setDeviceLabel (app->connection().getCurrentDevice().stableId,
                                                   "The Long Studio Halvorn By The Window");
    app->tick();
    EXPECT_EQ (app->connection().getCurrentDevice().name, "The Long Studio Halvorn By The Window");
    EXPECT_GT (pill.getWidth(), before);
    EXPECT_EQ (pill.getWidth(), pill.preferredWidth());
}

TEST_F (ConnectionTest, AForcedRefreshAsksAgain)
{
    auto halvorn = addInstrument (SimulatedModel::halvorn());
    auto app = makeEditor();
    ASSERT_TRUE (app->waitUntilReady());

    // Connected: firmware and names are asked for again.
    halvorn->resetCounters();
    app->editor().setStatus ("Ready");
    app->connection().updateConnection (true);
    EXPECT_EQ (app->status(), "Halvorn connected");
    EXPECT_TRUE (app->connection().isAwaitingFirmware());
    ASSERT_TRUE (app->waitUntilReady());
    EXPECT_EQ (halvorn->countReceived (0x40), 1) << "firmware asked again";
    EXPECT_EQ (halvorn->countReceived (0x20), 1) << "names asked again";
    EXPECT_EQ (app->editor().getDevicePane().getUsedSlots(), 20);

    // Disconnected: the message is repeated.
    ports.unplug (halvorn);
    app->tick();
    ASSERT_EQ (app->connection().getDeviceState(), DeviceState::disconnected);
    app->editor().setStatus ("Ready");
    app->connection().updateConnection (true);
    EXPECT_EQ (app->status(), "Halvorn disconnected");
    EXPECT_EQ (app->connection().getDeviceState(), DeviceState::disconnected);
}
