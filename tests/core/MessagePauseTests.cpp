// The pause between messages against an interface that loses messages sent too close together.
#include "WaitFor.h"
#include "core/device/MidiDevice.h"
#include "core/models/HalvornModel.h"
#include "sim/VirtualMidiPorts.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
// Each test runs against a halvorn simulator with ten presets on virtual ports; the device is
// built on the simulator's port ids, with the output id as its stable id.
class MessagePauseTest : public ::testing::Test
{
protected:
    MessagePauseTest()
    {
        instrument->fillWithPresets (10);
        auto info = HalvornData::getDeviceInfo();
        info.outputId = instrument->getOutputPortInfo().identifier;
        info.inputId = instrument->getInputPortInfo().identifier;
        info.stableId = info.outputId;
        device = HalvornData::create (info);
        // A lost message costs one answer wait; short ones keep the failing runs quick.
        device->setAnswerWaitMs (300);
        device->setQuietMs (50, 200);
    }

    // The job runs on the device's transfer thread and writes result and done by reference, so the
    // function waits for done and then for the transfer to stop before returning.
    template <typename Result>
    Result runJob (std::function<Result (juce::Thread&)> job)
    {
        Result result{};
        std::atomic<bool> done{false};
        device->startTransfer (
            [&] (juce::Thread& thread)
            {
                result = job (thread);
                done = true;
            });
        EXPECT_TRUE (waitFor ([&] { return done.load(); }, 30000));
        device->waitForStop();
        return result;
    }

    // Reads, changes and writes back the simulator's link so only the gap changes; messages
    // arriving closer together than this are counted by countTooSoon and, as the failing cases
    // show, lost.
    void setGap (int ms)
    {
        auto link = instrument->getLink();
        link.minMessageGapMs = ms;
        instrument->setLink (link);
    }

    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
    std::shared_ptr<InstrumentSimulator> instrument = ports.addInstrument (SimulatedModel::halvorn());
    std::unique_ptr<MidiDevice> device;
};

// Long enough that an acknowledgement's round trip stays well within it on a loaded machine.
constexpr int interfaceGapMs = 400;
} // namespace

TEST_F (MessagePauseTest, TransfersThroughASlowInterfaceNeedThePause)
{
    ASSERT_TRUE (device->openPorts());
    const auto preset = *instrument->getPreset (2);
    ASSERT_GE (preset.size(), 2u) << "a store of several parts sends messages back to back";

    struct Case
    {
        const char* name;
        int pauseMs;
        bool succeeds;
    };
    // Without a pause the next part follows the acknowledgement at once; a shorter pause is not enough.
    const Case cases[] = {
        {"no pause", 0, false},
        {"a shorter pause", interfaceGapMs / 2, false},
        {"the interface's gap", interfaceGapMs, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Slot 9 is cleared each time so a success proves this case's store and a failure can be
        // checked against an empty slot.
        const int target = 9;
        instrument->clearSlot (target);
        device->setMessagePauseMs (c.pauseMs);
        // The gap is off while waiting for the simulator to go idle and while counters reset, so
        // the previous case's traffic cannot add to this case's count.
        setGap (0);
        ASSERT_TRUE (instrument->waitUntilIdle());
        instrument->resetCounters();
        setGap (interfaceGapMs);

        const auto stored = runJob<bool> ([&] (juce::Thread& thread)
                                          { return device->uploadPreset (preset, target, thread); });
        // Read back only after a successful store; the failing cases leave it empty.
        std::vector<std::vector<unsigned char>> readBack;
        if (stored)
            readBack = runJob<std::vector<std::vector<unsigned char>>> (
                [&] (juce::Thread& thread) { return device->downloadPreset (target, thread); });

        EXPECT_EQ (stored, c.succeeds);
        if (c.succeeds)
        {
            EXPECT_EQ (instrument->countTooSoon(), 0);
            EXPECT_EQ (readBack, preset) << "every part arrived, in order";
        }
        else
        {
            EXPECT_GT (instrument->countTooSoon(), 0) << "the failure came from the lost messages";
            EXPECT_FALSE (instrument->getPreset (target).has_value()) << "a partial store is not kept";
        }
    }
}

TEST_F (MessagePauseTest, WaitsForAnAnswerIncludeThePause)
{
    ASSERT_TRUE (device->openPorts());
    auto faults = instrument->getFaults();
    faults.latencyMs = 600; // twice the answer wait
    instrument->setFaults (faults);

    struct Case
    {
        int pauseMs;
        bool answered;
    };
    // With no pause the 600 ms latency outlasts the 300 ms answer wait; a 1000 ms pause lengthens
    // the wait enough for the answer to arrive.
    const Case cases[] = {{0, false}, {1000, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pauseMs);
        device->setMessagePauseMs (c.pauseMs);
        ASSERT_TRUE (instrument->waitUntilIdle());
        const auto dump = runJob<std::vector<std::vector<unsigned char>>> (
            [&] (juce::Thread& thread) { return device->downloadPreset (4, thread); });
        EXPECT_EQ (!dump.empty(), c.answered);
    }
}

TEST_F (MessagePauseTest, APauseIsCutShortWhenThePortsClose)
{
    ASSERT_TRUE (device->openPorts());
    // At the longest pause each of the ten requests would wait that long before the next one.
    device->setMessagePauseMs (MidiDevice::maxMessagePauseMs);
    // No gap here, so only the pause and the closing of the ports decide the timing.
    setGap (0);

    std::atomic<bool> done{false};
    device->startTransfer (
        [&] (juce::Thread& thread)
        {
            for (int slot = 1; slot <= 10 && !thread.threadShouldExit(); ++slot)
                device->downloadPreset (slot, thread);
            done = true;
        });
    // Closes the ports once the first request has arrived, while the job sits in a pause.
    ASSERT_TRUE (waitFor ([this] { return instrument->countReceived (0x12) >= 1; }));
    device->closePorts();
    // Ten requests a second apart would take ten seconds.
    EXPECT_TRUE (waitFor ([&] { return done.load(); }, 2500));
    // At most two requests reached the simulator, so the close cut the pause short rather than
    // letting the loop run on.
    EXPECT_LE (instrument->countReceived (0x12), 2);
    device->waitForStop();
}
