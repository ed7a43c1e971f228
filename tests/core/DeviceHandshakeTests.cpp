// The handshake on a clock of the test's own: each step is taken once the instrument has answered
// everything sent so far, so the limits are met exactly.
#include "core/device/DeviceHandshake.h"
#include "core/models/HalvornModel.h"
#include "sim/VirtualMidiPorts.h"

#include <gtest/gtest.h>

namespace
{
using Event = DeviceHandshake::Event;
using State = DeviceHandshake::State;

// Request command bytes the simulated instrument counts; silence() puts one of them in the silent
// set so that the instrument never answers it.
constexpr unsigned char firmwareRequest = 0x40;
constexpr unsigned char namesRequest = 0x20;

// Each test gets a simulated Halvorn with firmware 2.1.4 and ten presets, installed as the MIDI
// port system for the fixture's lifetime, and a real device bound to its ports.
class DeviceHandshakeTest : public ::testing::Test
{
protected:
    DeviceHandshakeTest()
    {
        instrument->setFirmware ("2.1.4");
        instrument->fillWithPresets (10);
        auto info = HalvornData::getDeviceInfo();
        // The catalog info has no port ids, so they are filled from the simulator before the
        // device is created; the stable id reuses the output identifier.
        info.outputId = info.stableId = instrument->getOutputPortInfo().identifier;
        info.inputId = instrument->getInputPortInfo().identifier;
        device = HalvornData::create (info);
        EXPECT_TRUE (device->openPorts());
    }

    // The faults are read, changed and written back so that other fault settings stay as they
    // were.
    void silence (unsigned char command)
    {
        auto faults = instrument->getFaults();
        faults.silentCommands.insert (command);
        instrument->setFaults (faults);
    }

    // Steps every 250 ms from `nowMs` until something happens or `untilMs` passes; the time it
    // happened is left in nowMs.
    Event stepUntilEvent (int untilMs)
    {
        // waitUntilIdle before each step lets the simulator answer everything sent so far, so each
        // outcome depends on the clock and not on thread timing.
        for (; nowMs <= untilMs; nowMs += 250)
        {
            EXPECT_TRUE (instrument->waitUntilIdle());
            if (const auto event = handshake.step (*device, nowMs); event != Event::none)
                return event;
        }
        return Event::none;
    }

    // Declaration order matters: ports must exist before installed registers it and before
    // instrument is added to it; device is created later, in the constructor body.
    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
    std::shared_ptr<InstrumentSimulator> instrument = ports.addInstrument (SimulatedModel::halvorn());
    std::unique_ptr<MidiDevice> device;
    DeviceHandshake handshake;
    int64_t nowMs = 0;
};
} // namespace

TEST_F (DeviceHandshakeTest, TheFirmwareThenEveryNameAndNothingAskedTwice)
{
    // The default start asks for the firmware and then goes on to the names by itself.
    handshake.start (*device, 0);
    EXPECT_TRUE (handshake.isAskingFirmware());
    EXPECT_EQ (stepUntilEvent (1000), Event::firmwareArrived);
    EXPECT_EQ (device->getFirmwareVersion(), "2.1.4");
    EXPECT_TRUE (handshake.isLoadingNames());
    EXPECT_EQ (stepUntilEvent (1000), Event::namesArrived);
    EXPECT_TRUE (handshake.areNamesComplete());
    EXPECT_EQ (device->getData().getSlotList()[0].name, instrument->getSlotName (1));
    // Each request went out exactly once, because every answer came in time.
    EXPECT_EQ (instrument->countReceived (firmwareRequest), 1);
    EXPECT_EQ (instrument->countReceived (namesRequest), 1);

    // Asked for the firmware alone (a probe), the names are left to the caller.
    handshake.start (*device, nowMs, false);
    EXPECT_EQ (stepUntilEvent (nowMs + 1000), Event::firmwareArrived);
    // With names not requested, the handshake goes idle as soon as the firmware arrives.
    EXPECT_EQ (handshake.getState(), State::idle);
    // Still 1: the probe sent no names request.
    EXPECT_EQ (instrument->countReceived (namesRequest), 1);
}

TEST_F (DeviceHandshakeTest, AnUnansweredFirmwareRequestIsRepeatedEachSecondAndALateAnswerGoesOn)
{
    silence (firmwareRequest);
    handshake.start (*device, 0);
    EXPECT_EQ (stepUntilEvent (10000), Event::firmwareMissing);
    // The miss is reported exactly at firmwareLimitMs, on the first 250 ms step that reaches it.
    EXPECT_EQ (nowMs, DeviceHandshake::firmwareLimitMs);
    EXPECT_EQ (handshake.getState(), State::noFirmware);
    // One request at start, then one repeat each second until the limit.
    EXPECT_EQ (instrument->countReceived (firmwareRequest), 1 + 4) << "the first and one each second";
    EXPECT_EQ (instrument->countReceived (namesRequest), 0);

    // Still asked; when the answer comes, the names follow.
    instrument->setFaults ({});
    // stepUntilEvent leaves nowMs at the step that reported the miss, so this moves on instead of
    // stepping the same time again.
    nowMs += 250;
    EXPECT_EQ (stepUntilEvent (nowMs + 2000), Event::firmwareArrived);
    // The names are asked for only after the late firmware, and they arrive in one round.
    EXPECT_EQ (stepUntilEvent (nowMs + 1000), Event::namesArrived);
}

TEST_F (DeviceHandshakeTest, NamesThatDoNotComeOrComeWithGapsEndTheWait)
{
    silence (namesRequest);
    handshake.start (*device, 0);
    ASSERT_EQ (stepUntilEvent (1000), Event::firmwareArrived);
    // The names are asked for as the firmware arrives, so the silence is measured from this time.
    const auto askedAt = nowMs;
    EXPECT_EQ (stepUntilEvent (askedAt + 10000), Event::namesMissing);
    EXPECT_EQ (nowMs - askedAt, DeviceHandshake::namesSilenceMs);
    EXPECT_FALSE (handshake.isLoadingNames());
    EXPECT_FALSE (handshake.areNamesComplete());

    // Parts 1 and 3 of three: the list has a gap.
    handshake.loadNames (*device, nowMs);
    // The names request reaches the silenced instrument, which answers nothing, so the only
    // replies are the two parts built below.
    ASSERT_TRUE (instrument->waitUntilIdle());
    for (const int part : {1, 3})
    {
        // Part 1 starts at record 0 and part 3 at 240; the start goes out as two 7-bit bytes, so
        // 240 becomes 1 and 112.
        const auto first = (part - 1) * 120;
        SysexBytes payload{3, static_cast<unsigned char> (part), static_cast<unsigned char> (first >> 7),
                           static_cast<unsigned char> (first & 0x7f)};
        for (int r = 0; r < 120; ++r)
        {
            // Each record is 32 bytes: an N followed by zeros.
            SysexBytes record (32, 0);
            record[0] = 'N';
            payload.insert (payload.end(), record.begin(), record.end());
        }
        // sendRaw bypasses the simulator's own answers, so the device sees only these two parts.
        instrument->sendRaw (SimulatedSysex::frame (instrument->getModel(), 0x21, payload, 0x00));
    }
    // Part 2 never arrives, so the wait ends with namesIncomplete instead of namesArrived.
    EXPECT_EQ (stepUntilEvent (nowMs + 10000), Event::namesIncomplete);
    EXPECT_FALSE (handshake.areNamesComplete());
}
