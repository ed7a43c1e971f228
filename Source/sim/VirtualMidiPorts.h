#pragma once

#include "InstrumentSimulator.h"
#include "core/MidiPortSystem.h"

#include <memory>
#include <mutex>
#include <vector>

// An in-process MIDI port system hosting simulated instruments: each plugged instrument shows
// one output and one input port under its port name. Plugging and unplugging is a call.
class VirtualMidiPorts final : public MidiPortSystem
{
public:
    VirtualMidiPorts() = default;
    ~VirtualMidiPorts() override = default;

    // Creates an instrument and plugs it in.
    std::shared_ptr<InstrumentSimulator> addInstrument (const SimulatedModel& model,
                                                        const juce::String& portName = {});
    void plug (const std::shared_ptr<InstrumentSimulator>& instrument);
    void unplug (const std::shared_ptr<InstrumentSimulator>& instrument);
    void remove (const std::shared_ptr<InstrumentSimulator>& instrument);

    // Waits until every instrument has answered what it received so far (bounded).
    bool waitUntilIdle (int timeoutMs = 3000);

    juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override;
    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier,
                                              juce::MidiInputCallback& callback) override;

private:
    std::shared_ptr<InstrumentSimulator> findPresent (const juce::String& identifier, bool output);

    std::mutex lock;
    std::vector<std::shared_ptr<InstrumentSimulator>> instruments;

    JUCE_DECLARE_NON_COPYABLE (VirtualMidiPorts)
};
