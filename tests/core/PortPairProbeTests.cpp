// Probing a port pair for its model, on a clock of the test's own: each step is taken once the
// instrument has answered everything sent so far, so each model's wait is met exactly.
#include "core/device/PortDiscovery.h"
#include "core/device/PortPairProbe.h"
#include "core/models/DeviceCatalog.h"
#include "sim/VirtualMidiPorts.h"

#include <gtest/gtest.h>

namespace
{
using Outcome = PortPairProbe::Outcome;

// Drives PortPairProbe through the catalogue's models against one simulated instrument on virtual
// MIDI ports, with the test's own clock moving in steps of stepMs. start() opens the pair and asks
// the first model. Each later step() is called only after the virtual ports report idle, so every
// reply sent so far has arrived. A step either returns a final outcome or keeps asking, and moves
// getModelIndex() on when a model's wait runs out. The table checks the outcome, when the second
// model was first asked, when the probe finished, the index it stopped on, the text describe()
// gives, and the device handed over on success.
constexpr int stepMs = 250;

// Finds the pair whose output has the given name. If none matches, the test is marked failed but
// goes on with an empty pair, so the later checks show what went wrong.
MidiPortPair pairNamed (const juce::String& name)
{
    auto& system = MidiPortSystem::get();
    for (const auto& pair :
         MidiSysex::findMidiPortPairs (system.getAvailableOutputs(), system.getAvailableInputs()))
        if (pair.output.name == name)
            return pair;
    ADD_FAILURE() << "no pair named " << name;
    return {};
}
} // namespace

TEST (PortPairProbe, EachModelGetsTheWholeWaitInCatalogueOrder)
{
    const auto models = DeviceCatalog::getModels();
    // The expected indices and times assume exactly two models, so lastModel 2 means the probe ran
    // past both.
    ASSERT_EQ (models.size(), 2u);
    constexpr auto wait = DeviceHandshake::firmwareLimitMs;

    struct Case
    {
        const char* what;
        SimulatedModel model;
        bool silent;
        bool refuseOpen;
        Outcome outcome;
        int64_t secondAskedMs; // -1: never
        int64_t endedMs;
        int lastModel;
        const char* said;
    };
    const Case cases[] = {
        {"the first model answers", SimulatedModel::halvorn(), false, false, Outcome::answered, -1, stepMs, 0,
         ""},
        // The second model is asked on the step that ends the first one's wait, and its wait counts
        // from the next step.
        {"the second model answers", SimulatedModel::delva(), false, false, Outcome::answered, wait,
         wait + stepMs, 1, ""},
        {"nothing answers", SimulatedModel::delva(), true, false, Outcome::unrecognized, wait,
         wait + stepMs + wait, 2, "Tessary couldn't recognize USB MIDI"},
        {"the ports will not open", SimulatedModel::delva(), false, true, Outcome::portsBusy, -1, 0, 0,
         "Couldn't connect to USB MIDI - its MIDI connection may be in use"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VirtualMidiPorts ports;
        ScopedMidiPortSystem installed{ports};
        auto instrument = ports.addInstrument (c.model, "USB MIDI");
        instrument->setFirmware ("2.1.4");
        auto faults = instrument->getFaults();
        if (c.silent)
            faults.silentCommands = {0x40};
        faults.refuseOpen = c.refuseOpen;
        instrument->setFaults (faults);
        const auto pair = pairNamed ("USB MIDI");

        PortPairProbe probe (pair, 0);
        int64_t nowMs = 0;
        auto outcome = probe.start (nowMs);
        int64_t secondAskedMs = -1;
        // The 3 * wait bound ends the loop if the probe never stops asking. The slowest expected
        // case takes its last step from 2 * wait, which is within the bound.
        while (outcome == Outcome::asking && nowMs <= 3 * wait)
        {
            nowMs += stepMs;
            ASSERT_TRUE (ports.waitUntilIdle());
            outcome = probe.step (nowMs, nowMs + stepMs);
            // Records the first step at which the probe is on the second model. It stays -1 when
            // the first model answers or when the ports refuse to open.
            if (probe.getModelIndex() == 1 && secondAskedMs < 0)
                secondAskedMs = nowMs;
        }

        EXPECT_EQ (outcome, c.outcome);
        EXPECT_EQ (secondAskedMs, c.secondAskedMs);
        EXPECT_EQ (nowMs, c.endedMs);
        EXPECT_EQ (probe.getModelIndex(), c.lastModel);
        EXPECT_EQ (probe.describe (outcome), c.said);

        // Taken in every case, but only an answered probe is expected to hand over a device.
        auto device = probe.takeDevice();
        if (c.outcome != Outcome::answered)
            continue;
        ASSERT_NE (device, nullptr);
        const auto& info = device->getInfo();
        EXPECT_EQ (info.modelId, models[static_cast<size_t> (c.lastModel)].info.modelId);
        EXPECT_EQ (info.name, "USB MIDI");
        EXPECT_EQ (info.stableId, pair.stableId);
        EXPECT_EQ (info.outputPortName, "USB MIDI");
        EXPECT_TRUE (device->isOpen());
        EXPECT_EQ (device->getFirmwareVersion(), "2.1.4");
    }
}
