/*
 * Matches the system's MIDI ports to known models and pairs ports by name. A port belongs to a
 * model when its name is the model's port name, or that name followed by "-" and digits.
 * findPresentDevices makes one device entry for each matching output and input, taken in list
 * order, and numberLookalikes then gives repeated names a running number. findMidiPortPairs is
 * separate: it pairs an output with the one input of the same name, and only when that name occurs
 * once among the outputs.
 */
#include "PortDiscovery.h"

namespace MidiSysex
{
namespace
{
juce::StringArray identifiersOfModel (const juce::Array<juce::MidiDeviceInfo>& ports, const DeviceInfo& model)
{
    juce::StringArray identifiers;

    for (const auto& port : ports)
        if (isPortOfModel (port, model))
            identifiers.add (port.identifier);

    return identifiers;
}

int countNamed (const juce::Array<juce::MidiDeviceInfo>& ports, const juce::String& name)
{
    int count = 0;

    for (const auto& port : ports)
        if (port.name == name)
            ++count;

    return count;
}
} // namespace

juce::String stableIdFor (const juce::String& portIdentifier)
{
    return portIdentifier;
}

bool isPortOfModel (const juce::MidiDeviceInfo& port, const DeviceInfo& model)
{
    if (port.name == model.portName)
        return true;

    const auto prefix = model.portName + "-";

    if (!port.name.startsWith (prefix))
        return false;

    const auto number = port.name.substring (prefix.length());
    // So "Halvorn-2" matches, but "Halvorn-", "Halvorn-2b" and "Halvorn 2" do not.
    return number.isNotEmpty() && number.containsOnly ("0123456789");
}

std::vector<DeviceModel> findPresentDevices (const std::vector<DeviceModel>& models,
                                             const juce::Array<juce::MidiDeviceInfo>& outputs,
                                             const juce::Array<juce::MidiDeviceInfo>& inputs)
{
    std::vector<DeviceModel> present;

    for (const auto& model : models)
    {
        const auto outputIds = identifiersOfModel (outputs, model.info);
        const auto inputIds = identifiersOfModel (inputs, model.info);

        // Several instruments of one model can only be told apart by port order.
        for (int i = 0; i < juce::jmin (outputIds.size(), inputIds.size()); ++i)
        {
            auto device = model;
            device.info.outputId = outputIds[i];
            device.info.inputId = inputIds[i];
            present.push_back (device);
        }
    }

    return present;
}

void numberLookalikes (std::vector<DeviceModel>& devices)
{
    juce::StringArray names;
    for (const auto& d : devices)
        names.add (d.info.name);

    for (size_t i = 0; i < devices.size(); ++i)
    {
        const auto& name = names[static_cast<int> (i)];
        // total counts the entries with this name, and upToHere counts those at or before i. Three
        // "Delva" entries thus become "Delva 1", "Delva 2" and "Delva 3", while a name that occurs
        // once stays as it is. The names are copied first, so renaming an entry does not change
        // the later comparisons.
        int total = 0, upToHere = 0;
        for (int j = 0; j < names.size(); ++j)
        {
            if (names[j] != name)
                continue;
            ++total;
            if (j <= static_cast<int> (i))
                ++upToHere;
        }
        if (total > 1)
            devices[i].info.name = name + " " + juce::String (upToHere);
    }
}

std::vector<MidiPortPair> findMidiPortPairs (const juce::Array<juce::MidiDeviceInfo>& outputs,
                                             const juce::Array<juce::MidiDeviceInfo>& inputs)
{
    std::vector<MidiPortPair> pairs;

    for (const auto& output : outputs)
    {
        if (countNamed (outputs, output.name) != 1)
            continue;

        // An ambiguous name could pair the wrong ports, so it yields no pair at all.
        const juce::MidiDeviceInfo* namesake = nullptr;
        int inputCount = 0;

        for (const auto& input : inputs)
        {
            if (input.name == output.name)
            {
                namesake = &input;
                ++inputCount;
            }
        }

        if (inputCount == 1)
            pairs.push_back ({*namesake, output, stableIdFor (output.identifier)});
    }

    return pairs;
}
} // namespace MidiSysex
