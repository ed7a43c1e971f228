#include "VirtualMidiPorts.h"

namespace
{
class VirtualOutputPort final : public MidiOutputPort
{
public:
    VirtualOutputPort (std::shared_ptr<InstrumentSimulator> instrumentToUse)
        : instrument (std::move (instrumentToUse))
        , generation (instrument->getPlugGeneration())
    {
    }

    void sendMessageNow (const juce::MidiMessage& message) override
    {
        instrument->receive (message.getRawData(), message.getRawDataSize(), generation);
    }

private:
    std::shared_ptr<InstrumentSimulator> instrument;
    const int generation;
};

class VirtualInputPort final : public MidiInputPort
{
public:
    VirtualInputPort (std::shared_ptr<InstrumentSimulator> instrumentToUse, juce::MidiInputCallback& callback)
        : instrument (std::move (instrumentToUse))
    {
        sinkId = instrument->attachReplySink ([&callback] (const juce::MidiMessage& message)
                                              { callback.handleIncomingMidiMessage (nullptr, message); },
                                              instrument->getPlugGeneration());
    }

    ~VirtualInputPort() override { instrument->detachReplySink (sinkId); }

    void start() override { instrument->setReplySinkActive (sinkId, true); }
    void stop() override { instrument->setReplySinkActive (sinkId, false); }

private:
    std::shared_ptr<InstrumentSimulator> instrument;
    int sinkId = 0;
};
} // namespace

std::shared_ptr<InstrumentSimulator> VirtualMidiPorts::addInstrument (const SimulatedModel& model,
                                                                      const juce::String& portName)
{
    auto instrument = std::make_shared<InstrumentSimulator> (model, portName);
    plug (instrument);
    return instrument;
}

void VirtualMidiPorts::plug (const std::shared_ptr<InstrumentSimulator>& instrument)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (std::find (instruments.begin(), instruments.end(), instrument) == instruments.end())
            instruments.push_back (instrument);
    }
    instrument->setPluggedIn (true);
}

void VirtualMidiPorts::unplug (const std::shared_ptr<InstrumentSimulator>& instrument)
{
    instrument->setPluggedIn (false);
}

void VirtualMidiPorts::remove (const std::shared_ptr<InstrumentSimulator>& instrument)
{
    instrument->setPluggedIn (false);
    const std::lock_guard<std::mutex> guard (lock);
    instruments.erase (std::remove (instruments.begin(), instruments.end(), instrument), instruments.end());
}

bool VirtualMidiPorts::waitUntilIdle (int timeoutMs)
{
    std::vector<std::shared_ptr<InstrumentSimulator>> all;
    {
        const std::lock_guard<std::mutex> guard (lock);
        all = instruments;
    }
    bool idle = true;
    for (const auto& instrument : all)
        idle = instrument->waitUntilIdle (timeoutMs) && idle;
    return idle;
}

juce::Array<juce::MidiDeviceInfo> VirtualMidiPorts::getAvailableOutputs()
{
    const std::lock_guard<std::mutex> guard (lock);
    juce::Array<juce::MidiDeviceInfo> ports;
    for (const auto& instrument : instruments)
        if (instrument->isPluggedIn())
            ports.add (instrument->getOutputPortInfo());
    return ports;
}

juce::Array<juce::MidiDeviceInfo> VirtualMidiPorts::getAvailableInputs()
{
    const std::lock_guard<std::mutex> guard (lock);
    juce::Array<juce::MidiDeviceInfo> ports;
    for (const auto& instrument : instruments)
        if (instrument->isPluggedIn())
            ports.add (instrument->getInputPortInfo());
    return ports;
}

std::shared_ptr<InstrumentSimulator> VirtualMidiPorts::findPresent (const juce::String& identifier,
                                                                    bool output)
{
    const std::lock_guard<std::mutex> guard (lock);
    for (const auto& instrument : instruments)
    {
        const auto port = output ? instrument->getOutputPortInfo() : instrument->getInputPortInfo();
        if (port.identifier == identifier && instrument->isPluggedIn() && !instrument->getFaults().refuseOpen)
            return instrument;
    }
    return nullptr;
}

std::unique_ptr<MidiOutputPort> VirtualMidiPorts::openOutput (const juce::String& identifier)
{
    auto instrument = findPresent (identifier, true);
    return instrument != nullptr ? std::make_unique<VirtualOutputPort> (std::move (instrument)) : nullptr;
}

std::unique_ptr<MidiInputPort> VirtualMidiPorts::openInput (const juce::String& identifier,
                                                            juce::MidiInputCallback& callback)
{
    auto instrument = findPresent (identifier, false);
    return instrument != nullptr ? std::make_unique<VirtualInputPort> (std::move (instrument), callback)
                                 : nullptr;
}
