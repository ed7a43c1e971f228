// Ports as Windows (WinMM, through JUCE) lists USB instruments: what discovery accepts, how twins
// are told apart, and what a replug changes.
#include "WaitFor.h"
#include "core/device/PortDiscovery.h"
#include "core/models/DeviceCatalog.h"
#include "sim/VirtualMidiPorts.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
using Naming = VirtualMidiPorts::PortNaming;

constexpr unsigned char firmwareRequest = 0x40;

DeviceInfo halvornModel()
{
    for (const auto& model : DeviceCatalog::getModels())
        if (model.info.name == "Halvorn")
            return model.info;
    ADD_FAILURE() << "no Halvorn";
    return {};
}

class CountingCallback final : public juce::MidiInputCallback
{
public:
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        if (message.isSysEx())
            ++sysex;
    }

    std::atomic<int> sysex{0};
};

// Sends a firmware request to the output listed under `outputId` and waits for the answer on the
// input listed under `inputId`.
bool answersThrough (VirtualMidiPorts& ports, const juce::String& outputId, const juce::String& inputId,
                     const SimulatedModel& model)
{
    CountingCallback received;
    auto input = ports.openInput (inputId, received);
    auto output = ports.openOutput (outputId);
    if (input == nullptr || output == nullptr)
        return false;
    input->start();
    const auto request = SimulatedSysex::frame (model, firmwareRequest, {}, model.deviceId);
    output->sendMessageNow (juce::MidiMessage (request.data(), static_cast<int> (request.size())));
    const auto answered = waitFor ([&] { return received.sysex.load() >= 1; });
    input->stop();
    return answered;
}

juce::Array<juce::MidiDeviceInfo> listed (std::initializer_list<std::pair<const char*, const char*>> named)
{
    juce::Array<juce::MidiDeviceInfo> list;
    for (const auto& [name, identifier] : named)
        list.add ({name, identifier});
    return list;
}

juce::StringArray names (const juce::Array<juce::MidiDeviceInfo>& ports)
{
    juce::StringArray listed;
    for (const auto& port : ports)
        listed.add (port.name);
    return listed;
}
} // namespace

TEST (WinMmPorts, WindowsPortNamesBelongToTheirModel)
{
    const struct
    {
        const char* portName;
        bool belongs;
    } cases[] = {
        // The further ports of a USB instrument, and JUCE's number for a second port of one name.
        {"MIDIIN2 (Halvorn)", true},
        {"MIDIOUT2 (Halvorn)", true},
        {"MIDIOUT3 (Halvorn)", true},
        {"MIDIIN2 (Halvorn)-2", true},
        // Windows' number for a second instrument of the same kind.
        {"2- Halvorn", true},
        {"2- Halvorn-2", true},
        {"MIDIOUT2 (2- Halvorn)", true},
        {"MIDIIN (Halvorn)", false},
        {"MIDIINx (Halvorn)", false},
        {"MIDIIN2 Halvorn", false},
        {"MIDIIN2 (Halvorn", false},
        {"MIDIIN2 (Halvorn))", false},
        {"MIDIIN2 (Delva)", false},
        {"midiin2 (Halvorn)", false},
        {"Halvorn (MIDIIN2)", false},
        {"- Halvorn", false},
        {"a- Halvorn", false},
        {"2-Halvorn", false},
        {"2- Halvorn 2", false},
        {"MIDIIN2 (Halvorn-)", false},
    };

    const auto halvorn = halvornModel();
    for (const auto& c : cases)
        EXPECT_EQ (MidiSysex::isPortOfModel ({c.portName, "id"}, halvorn), c.belongs) << c.portName;
}

// Each unit's ports share its interface path; twins pair with their own ports, never each other's,
// and the second port of each is a pair of its own.
TEST (WinMmPorts, TwinsWithTwoPortsPairByInterfacePath)
{
    const auto outputs = listed ({{"Halvorn", "usb#a"},
                                  {"MIDIOUT2 (Halvorn)", "usb#a-2"},
                                  {"Halvorn-2", "usb#b"},
                                  {"MIDIOUT2 (Halvorn)-2", "usb#b-2"}});
    const auto inputs = listed ({{"Halvorn-2", "usb#b"},
                                 {"MIDIIN2 (Halvorn)-2", "usb#b-2"},
                                 {"Halvorn", "usb#a"},
                                 {"MIDIIN2 (Halvorn)", "usb#a-2"}});

    const auto devices = MidiSysex::findPresentDevices (DeviceCatalog::getModels(), outputs, inputs);
    ASSERT_EQ (devices.size(), 4u);
    for (size_t i = 0; i < devices.size(); ++i)
    {
        EXPECT_EQ (devices[i].info.outputId, outputs[static_cast<int> (i)].identifier);
        EXPECT_EQ (devices[i].info.inputId, devices[i].info.outputId);
    }

    const auto pairs = MidiSysex::findMidiPortPairs (outputs, inputs);
    ASSERT_EQ (pairs.size(), 4u);
    for (const auto& pair : pairs)
        EXPECT_EQ (pair.input.identifier, pair.output.identifier);
}

TEST (WinMmPorts, TwinsAreNumberedByArrivalAndKeepTheirPathsAcrossAReplug)
{
    VirtualMidiPorts ports (Naming::winMmLike);
    auto first = ports.addInstrument (SimulatedModel::halvorn());
    auto second = ports.addInstrument (SimulatedModel::halvorn());

    const auto firstId = ports.identifierOf (first);
    const auto secondId = ports.identifierOf (second);
    EXPECT_TRUE (firstId.startsWith ("\\\\?\\usb#vid_")) << firstId;
    EXPECT_TRUE (firstId.endsWith ("}\\global")) << firstId;
    EXPECT_NE (firstId, secondId);

    EXPECT_EQ (names (ports.getAvailableOutputs()), juce::StringArray ({"Halvorn", "Halvorn-2"}));
    EXPECT_EQ (names (ports.getAvailableInputs()), juce::StringArray ({"Halvorn", "Halvorn-2"}));
    EXPECT_EQ (first->getInputPortInfo().identifier, firstId) << "one interface path for both directions";

    // Two devices, each on its own path; a request reaches only the unit it was sent to.
    const auto devices = MidiSysex::findPresentDevices (
        DeviceCatalog::getModels(), ports.getAvailableOutputs(), ports.getAvailableInputs());
    ASSERT_EQ (devices.size(), 2u);
    EXPECT_EQ (devices[0].info.outputId, firstId);
    EXPECT_EQ (devices[1].info.outputId, secondId);
    EXPECT_TRUE (answersThrough (ports, secondId, secondId, second->getModel()));
    EXPECT_EQ (second->countReceived (firmwareRequest), 1);
    EXPECT_EQ (first->countReceived (firmwareRequest), 0);

    // Unplugged, the other unit takes the plain name; plugged in again, the first comes last and
    // is "Halvorn-2" now, on the path it had.
    ports.unplug (first);
    EXPECT_EQ (names (ports.getAvailableOutputs()), juce::StringArray ({"Halvorn"}));
    EXPECT_EQ (ports.getAvailableOutputs()[0].identifier, secondId);
    EXPECT_TRUE (ports.identifierOf (first).isEmpty());

    ports.plug (first);
    const auto outputs = ports.getAvailableOutputs();
    ASSERT_EQ (outputs.size(), 2);
    EXPECT_EQ (outputs[0].name, "Halvorn");
    EXPECT_EQ (outputs[0].identifier, secondId);
    EXPECT_EQ (outputs[1].name, "Halvorn-2");
    EXPECT_EQ (outputs[1].identifier, firstId);
    EXPECT_EQ (MidiSysex::stableIdFor (outputs[1].identifier), MidiSysex::stableIdFor (firstId))
        << "the unit is still known by its path";

    EXPECT_TRUE (answersThrough (ports, firstId, firstId, first->getModel()));
    EXPECT_EQ (first->countReceived (firmwareRequest), 1);
}
