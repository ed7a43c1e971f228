/*
 * Gives each test a temporary home and a set of virtual MIDI ports that the `installed` member
 * takes over as the port system. Simulated instruments are added on those ports and filled with
 * presets. Tests change the instruments' faults while they run, and editors made here open on the
 * same ports.
 */
#pragma once

#include "support/EditorHarness.h"

#include <gtest/gtest.h>

// Simulated instruments on virtual ports, in a temporary home, for tests that plug, unplug and
// break them while an editor follows.
class InstrumentsTest : public ::testing::Test
{
protected:
    explicit InstrumentsTest (int presetsPerInstrument = 20)
        : presetsEach (presetsPerInstrument)
    {
    }

    std::shared_ptr<InstrumentSimulator> addInstrument (const SimulatedModel& model,
                                                        const juce::String& port = {})
    {
        auto instrument = ports.addInstrument (model, port);
        instrument->fillWithPresets (presetsEach);
        return instrument;
    }

    static void setFaults (InstrumentSimulator& instrument,
                           const std::function<void (InstrumentSimulator::Faults&)>& change)
    {
        auto faults = instrument.getFaults();
        // The faults are copied out, edited and written back whole, so a test can change one field
        // and keep the rest as they were.
        change (faults);
        instrument.setFaults (faults);
    }

    std::unique_ptr<EditorHarness> makeEditor (EditorHarness::Host host = EditorHarness::Host::standalone)
    {
        return std::make_unique<EditorHarness> (ports, host);
    }

    const int presetsEach;
    TempHome home;
    VirtualMidiPorts ports;
    // This member is declared after `ports` so it is built after the ports it takes, and it is
    // destroyed before them.
    ScopedMidiPortSystem installed{ports};
};
