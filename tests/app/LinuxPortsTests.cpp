// The window with instruments as Linux shows them: "<Product> MIDI 1" ports that send and
// receive under one "NN-0" identifier, numbered by plug order, answering in 256-byte pieces.
#include "AppTestSupport.h"
#include "support/EditorHarness.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
class LinuxPortsTest : public ::testing::Test
{
protected:
    // Adds a simulated unit to the shared virtual ports and stores 20 presets in it, so the
    // download below can select rows 0 to 19 and expect exactly 20 library files.
    std::shared_ptr<InstrumentSimulator> addInstrument (const SimulatedModel& model)
    {
        auto instrument = ports.addInstrument (model);
        instrument->fillWithPresets (20);
        return instrument;
    }

    // Read-modify-write of the link settings: the whole link is copied first, so any field the
    // lambda leaves alone keeps its value, as when a case sets only bootDelayMs.
    static void setLink (InstrumentSimulator& instrument,
                         const std::function<void (InstrumentSimulator::Link&)>& change)
    {
        auto link = instrument.getLink();
        change (link);
        instrument.setLink (link);
    }

    bool waitForStatus (EditorHarness& app, const juce::String& text, int timeoutMs = 10000)
    {
        return app.pumpUntil ([&] { return app.status() == text; }, timeoutMs);
    }

    TempHome home;
    // alsaLike naming makes the ports report the "NN-0" identifiers checked below; installed is
    // declared after ports, so it is built after them and destroyed before them.
    VirtualMidiPorts ports{VirtualMidiPorts::PortNaming::alsaLike};
    ScopedMidiPortSystem installed{ports};
};
} // namespace

TEST_F (LinuxPortsTest, AnInstrumentIsFoundAtStartAndATwinPluggedInMidTransferDisturbsNothing)
{
    auto first = addInstrument (SimulatedModel::halvorn());
    ASSERT_TRUE (home.libraryFolder().createDirectory());
    EditorHarness app (ports);
    // One tick is enough for the startup scan to find the unit and claim its "20-0" identifier,
    // although the slot names have not loaded yet; waitUntilReady then waits for them.
    app.tick();
    EXPECT_EQ (app.connection().getCurrentDevice().name, "Halvorn");
    EXPECT_EQ (app.processor().getClaimedDeviceId(), "20-0");
    ASSERT_TRUE (app.waitUntilReady());
    EXPECT_EQ (app.deviceRowNames()[0], first->getSlotName (1)) << "names joined from 256-byte pieces";

    // A download of 20 presets, slow enough that the twin arrives in the middle of it.
    auto faults = first->getFaults();
    // A 20 ms latency on each answer stretches the 20-preset download, so the twin can be added
    // while requests are still going out.
    faults.latencyMs = 20;
    first->setFaults (faults);
    app.editor().getDevicePane().getList().selectRangeOfRows (0, 19);
    std::atomic<int> downloadRequests{0};
    // The hook counts messages the first unit receives; five of them show the download is under
    // way, and that is when the twin is plugged in. The hook captures a local atomic by reference,
    // so it is cleared below before that atomic goes out of scope.
    first->setMessageHook ([&downloadRequests] (int) { ++downloadRequests; });
    app.editor().getTransferRail().onDownload();
    ASSERT_TRUE (app.pumpUntil ([&] { return downloadRequests >= 5; }, 10000));
    auto twin = addInstrument (SimulatedModel::halvorn());
    // Plug order numbers the ports: the first unit took "20-0" and the next one gets "24-0".
    EXPECT_EQ (ports.identifierOf (twin), "24-0");

    // Ticking inside the condition lets the window see the new port while the download runs; all
    // 20 presets must still arrive.
    ASSERT_TRUE (app.pumpUntil (
        [&]
        {
            app.tick();
            return app.status() == "Downloaded 20 presets to library";
        },
        20000))
        << app.status().toStdString();
    first->setMessageHook (nullptr);
    EXPECT_EQ (app.connection().getCurrentDevice().outputId, "20-0") << "still the first unit";
    EXPECT_EQ (home.libraryFolder().getNumberOfChildFiles (juce::File::findFiles), 20);

    // Two units of one name: the menu tells them apart by their ports.
    ASSERT_EQ (app.connection().getPresentDevices().size(), 2u);
    const auto rows = AppTest::describe (app.editor().getDeviceMenu().describeDeviceMenu());
    EXPECT_TRUE (rows.contains ("Halvorn 1 - 20-0")) << rows.joinIntoString (" | ");
    // Either text is accepted for the twin's row; what matters is that it is numbered 2 and shown
    // with its own identifier.
    EXPECT_TRUE (rows.contains ("Halvorn 2 - 24-0 (in use)") || rows.contains ("Halvorn 2 - 24-0"))
        << rows.joinIntoString (" | ");

    // The twin is usable: connecting to it loads its own slots.
    twin->setPreset (1, "Twin Only", 2);
    // Connecting to the second present device must move outputId to "24-0" and show the name just
    // stored in the twin's slot 1.
    ASSERT_TRUE (app.connection().getManual().connectToDevice (app.connection().getPresentDevices()[1]));
    ASSERT_TRUE (app.waitUntilReady());
    EXPECT_EQ (app.connection().getCurrentDevice().outputId, "24-0");
    EXPECT_EQ (app.deviceRowNames()[0].trimEnd(), "Twin Only");
}

TEST_F (LinuxPortsTest, ALabelStaysWithItsPortNameWhenAReplugRenumbersThePorts)
{
    auto halvorn = addInstrument (SimulatedModel::halvorn());
    EditorHarness app (ports);
    ASSERT_TRUE (app.waitUntilReady());
    // The label is stored under both the identifier "20-0" and the port name "Halvorn MIDI 1";
    // refreshCurrentDeviceName applies it to the connected unit at once.
    app.processor().getSettings().setDeviceLabel ("20-0", "Studio", "Halvorn MIDI 1");
    app.connection().getManual().refreshCurrentDeviceName();
    EXPECT_EQ (app.connection().getCurrentDevice().name, "Studio");

    // Unplugged; a Delva now takes the first card, and the Halvorn comes back as the second.
    ports.unplug (halvorn);
    // This tick lets the window register the unplug before the ports are renumbered.
    app.tick();
    auto delva = addInstrument (SimulatedModel::delva());
    // Plugging the Delva in first hands it "20-0", the Halvorn's old identifier, and the Halvorn
    // gets "24-0".
    ports.plug (halvorn);
    ASSERT_EQ (ports.identifierOf (delva), "20-0");
    ASSERT_EQ (ports.identifierOf (halvorn), "24-0");
    app.tick();

    juce::StringArray names;
    for (const auto& d : app.connection().getPresentDevices())
        names.add (d.info.name + "@" + d.info.stableId);
    // Both units show plain model names: "Studio" moves neither to the Halvorn's new identifier
    // nor to the Delva, whose port name differs.
    EXPECT_EQ (names, juce::StringArray ({"Halvorn@24-0", "Delva@20-0"}))
        << "the Delva under the old identifier does not inherit the Halvorn's label";
}

TEST_F (LinuxPortsTest, AnInstrumentStillStartingUpIsAskedAgainUntilItAnswers)
{
    auto halvorn = addInstrument (SimulatedModel::halvorn());
    ports.unplug (halvorn);
    // The unit is unplugged first so that plugging it in again starts the 1.5 s boot, which the
    // isBooting check confirms.
    setLink (*halvorn, [] (auto& link) { link.bootDelayMs = 1500; });
    ports.plug (halvorn);
    ASSERT_TRUE (halvorn->isBooting());

    EditorHarness app (ports);
    // Ticking until the boot ends keeps the window polling while the unit ignores what it is sent.
    ASSERT_TRUE (app.pumpUntil (
        [&]
        {
            app.tick();
            return !halvorn->isBooting();
        },
        10000));
    // The request sent on connecting was ignored: only one sent again reaches it.
    ASSERT_TRUE (app.waitUntilReady (400)) << app.status().toStdString();
    EXPECT_EQ (app.deviceRowNames()[0], halvorn->getSlotName (1));
}

TEST_F (LinuxPortsTest, WhatKeepsMidiFromWorkingIsSaid)
{
    // Each case breaks MIDI in one way and names the exact status the window must show while it
    // stays disconnected.
    const struct
    {
        const char* what;
        bool sequencerMissing;
        bool portHeld;
        const char* status;
    } cases[] = {
        {"no sequencer", true, false, "MIDI unavailable - the ALSA sequencer is not loaded"},
        {"port held by another program", false, true, "Couldn't connect to Halvorn"},
    };

    // Each pass adds a fresh Halvorn and removes it at the end, so every case starts with one unit
    // on the ports.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto halvorn = addInstrument (SimulatedModel::halvorn());
        // Both faults are set before the editor is built, so its first tick meets them.
        ports.setSequencerMissing (c.sequencerMissing);
        auto faults = halvorn->getFaults();
        faults.refuseOpen = c.portHeld;
        halvorn->setFaults (faults);

        EditorHarness app (ports);
        app.tick();
        EXPECT_EQ (app.status(), c.status);
        EXPECT_EQ (app.connection().getDeviceState(), DeviceState::disconnected);

        // Once MIDI works again, the instrument is found.
        ports.setSequencerMissing (false);
        // The local faults copy still holds the other fields, so clearing refuseOpen and writing
        // it back changes only that fault; the same editor must recover without being rebuilt.
        faults.refuseOpen = false;
        halvorn->setFaults (faults);
        ASSERT_TRUE (app.waitUntilReady());
        ports.remove (halvorn);
    }
}

TEST_F (LinuxPortsTest, TheSlotListArrivesWholeOverASlowLineAndAfterALostPiece)
{
    const struct
    {
        const char* what;
        int bytesPerSecond;
        int lostChunk;
    } cases[] = {
        // 11.5 KB at 3,125 bytes a second: longer than the names may stay silent.
        {"5-pin DIN speed", InstrumentSimulator::Link::dinBytesPerSecond, 0},
        // The second 256-byte piece of the list is lost on the way in: 8 names would shift.
        {"a lost piece", 0, 2},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto halvorn = addInstrument (SimulatedModel::halvorn());
        // 360 names make the list span many 256-byte pieces, so a slow line or a lost piece
        // affects most of it.
        halvorn->fillWithPresets (360);
        setLink (*halvorn,
                 [&c] (auto& link)
                 {
                     link.bytesPerSecond = c.bytesPerSecond;
                     // The lost-piece number is shifted by one because the unit's first piece is
                     // its firmware answer: a case value of 2 becomes link piece 3, and 0 stays 0.
                     link.lostChunk =
                         c.lostChunk + (c.lostChunk > 0 ? 1 : 0); // the firmware answer is one piece
                 });

        EditorHarness app (ports);
        ASSERT_TRUE (app.waitUntilReady()) << app.status().toStdString();
        const auto names = app.deviceRowNames();
        ASSERT_EQ (names.size(), 360);
        // Every slot is checked by position, so names shifted by a lost piece fail at the first
        // wrong slot.
        for (int slot = 1; slot <= 360; ++slot)
            ASSERT_EQ (names[slot - 1], halvorn->getSlotName (slot)) << slot;
        // The count must be 1 on the slow line and 2 after the lost piece.
        EXPECT_EQ (halvorn->countReceived (0x20), c.lostChunk > 0 ? 2 : 1)
            << "a damaged list is asked for again";
        // Removing the unit keeps the next case from finding two instruments.
        ports.remove (halvorn);
    }
}
