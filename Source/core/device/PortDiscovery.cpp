/*
 * Finds which catalogue models are present among the MIDI ports, and pairs outputs with inputs.
 * isPortOfModel strips the name decorations that Windows and JUCE add, then compares what is left
 * with the model's port name. findPresentDevices uses it to gather each model's outputs and
 * inputs, pairs them by shared identifier and then by position, and emits one copy of the model
 * per pair, in output order. numberLookalikes then numbers repeated display names.
 * findMidiPortPairs pairs ports without looking at any model. Every function works only on the
 * lists passed in and keeps no state.
 */
#include "core/device/PortDiscovery.h"

namespace MidiSysex
{
namespace
{
// Keeps the ports in their listed order, which later pairing by position relies on.
juce::Array<juce::MidiDeviceInfo> portsOfModel (const juce::Array<juce::MidiDeviceInfo>& ports,
                                                const DeviceInfo& model)
{
    juce::Array<juce::MidiDeviceInfo> found;

    for (const auto& port : ports)
        if (isPortOfModel (port, model))
            found.add (port);

    return found;
}

// Linear search; the first match wins, and -1 means the identifier is not in the list.
int indexOfIdentifier (const juce::Array<juce::MidiDeviceInfo>& ports, const juce::String& identifier)
{
    for (int i = 0; i < ports.size(); ++i)
        if (ports.getReference (i).identifier == identifier)
            return i;
    return -1;
}

// An empty string is not a number, so "Halvorn-" and "Halvorn MIDI " are left unstripped and
// unmatched.
bool isPortNumber (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789");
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

// Returns the identifier unchanged, so two scans agree on a device only while its output keeps the
// same identifier.
juce::String stableIdFor (const juce::String& portIdentifier)
{
    return portIdentifier;
}

namespace
{
// "MIDIIN2 (Halvorn)" -> "Halvorn": how Windows names the further ports of a USB instrument.
juce::String withoutFurtherPortName (const juce::String& name)
{
    // Trace for "MIDIOUT2 (X)": rest is "2 (X)", open is 1, and "2" is a number, so substring (3,
    // 4) gives "X". For "MIDIIN (X)", open is 0, so the name is returned unchanged.
    for (const auto* direction : {"MIDIIN", "MIDIOUT"})
    {
        if (!name.startsWith (direction) || !name.endsWithChar (')'))
            continue;
        const auto rest = name.substring (juce::String (direction).length());
        const auto open = rest.indexOf (" (");
        if (open > 0 && isPortNumber (rest.substring (0, open)))
            return rest.substring (open + 2, rest.length() - 1);
    }
    return name;
}

// "2- Halvorn" -> "Halvorn": how Windows names a second instrument of the same kind.
juce::String withoutUnitNumber (const juce::String& name)
{
    // Only the first "- " counts: "2- X" gives "X", and "A- X" stays unchanged because "A" is not
    // a number.
    const auto dash = name.indexOf ("- ");
    return dash > 0 && isPortNumber (name.substring (0, dash)) ? name.substring (dash + 2) : name;
}

// "Halvorn-2" -> "Halvorn": how JUCE numbers the second of two ports with one name (on Windows,
// and so also after the forms above).
juce::String withoutDuplicateNumber (const juce::String& name)
{
    // The last dash counts, so "A-B-12" gives "A-B". A leading dash ("-2") is kept because dash
    // must be above 0.
    const auto dash = name.lastIndexOfChar ('-');
    return dash > 0 && isPortNumber (name.substring (dash + 1)) ? name.substring (0, dash) : name;
}
} // namespace

bool isPortOfModel (const juce::MidiDeviceInfo& port, const DeviceInfo& model)
{
    // JUCE's "-2" is appended last, so it is stripped first; otherwise "MIDIIN2 (X)-2" would not
    // end with ')' and the further-port form would not be recognised.
    const auto name = withoutUnitNumber (withoutFurtherPortName (withoutDuplicateNumber (port.name)));
    if (name == model.portName)
        return true;

    // "X MIDI 1" matches because the rest, "1", is a number. "X MIDI" and "X MIDI A" do not match.
    const auto linuxPrefix = model.portName + " MIDI ";
    return name.startsWith (linuxPrefix) && isPortNumber (name.substring (linuxPrefix.length()));
}

std::vector<DeviceModel> findPresentDevices (const std::vector<DeviceModel>& models,
                                             const juce::Array<juce::MidiDeviceInfo>& outputs,
                                             const juce::Array<juce::MidiDeviceInfo>& inputs)
{
    std::vector<DeviceModel> present;

    for (const auto& model : models)
    {
        const auto modelOutputs = portsOfModel (outputs, model.info);
        auto unpairedInputs = portsOfModel (inputs, model.info);

        // Two instruments of one model share a name; one port identifier tells them apart.
        juce::Array<juce::MidiDeviceInfo> unpairedOutputs;
        std::vector<std::pair<juce::MidiDeviceInfo, juce::MidiDeviceInfo>> pairs;
        for (const auto& output : modelOutputs)
        {
            // removeAndReturn takes the matched input out, so no input is paired twice. The inputs
            // left over go on to pairing by position.
            const auto index = indexOfIdentifier (unpairedInputs, output.identifier);
            if (index >= 0)
                pairs.emplace_back (output, unpairedInputs.removeAndReturn (index));
            else
                unpairedOutputs.add (output);
        }

        // Ports with identifiers of their own can only be paired by position.
        for (int i = 0; i < juce::jmin (unpairedOutputs.size(), unpairedInputs.size()); ++i)
            pairs.emplace_back (unpairedOutputs[i], unpairedInputs[i]);

        // Listed in the order of the outputs.
        std::stable_sort (pairs.begin(), pairs.end(),
                          [&] (const auto& a, const auto& b)
                          {
                              // Pairs by identifier come first and pairs by position after, so the
                              // sort restores output order. For example, outputs A and B with
                              // inputs b and c (B shares id b): the pairs are (B,b) and then
                              // (A,c), and sorting gives (A,c), (B,b).
                              return indexOfIdentifier (modelOutputs, a.first.identifier) <
                                     indexOfIdentifier (modelOutputs, b.first.identifier);
                          });

        // Ports left on the longer side after pairing by position produce no device.
        for (const auto& [output, input] : pairs)
        {
            // Each copy keeps the model's own stableId and name; only the port fields are filled
            // in here.
            auto device = model;
            device.info.outputId = output.identifier;
            device.info.inputId = input.identifier;
            device.info.outputPortName = output.name;
            present.push_back (device);
        }
    }

    return present;
}

void numberLookalikes (std::vector<DeviceModel>& devices)
{
    // Names are copied before any renaming, so later devices are compared against the original
    // names and not against "X 1".
    juce::StringArray names;
    for (const auto& d : devices)
        names.add (d.info.name);

    for (size_t i = 0; i < devices.size(); ++i)
    {
        const auto& name = names[static_cast<int> (i)];
        // Names [X, Y, X]: at i=0, total is 2 and upToHere is 1, giving "X 1"; Y is left alone
        // (total 1); at i=2, upToHere is 2, giving "X 2".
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
        // One port that both sends and receives: twins with one name are still two pairs.
        if (const auto same = indexOfIdentifier (inputs, output.identifier); same >= 0)
        {
            // The name is not checked here, so two devices that share a name but each have one
            // bidirectional port give two pairs.
            pairs.push_back ({inputs[same], output, stableIdFor (output.identifier)});
            continue;
        }

        // An output whose name appears on more than one output is never paired by name.
        if (countNamed (outputs, output.name) != 1)
            continue;

        // An ambiguous name could pair the wrong ports, so it yields no pair at all.
        const juce::MidiDeviceInfo* namesake = nullptr;
        int inputCount = 0;

        for (const auto& input : inputs)
        {
            // Inputs that share an identifier with any output belong to a bidirectional port, so
            // they are excluded.
            if (input.name == output.name && indexOfIdentifier (outputs, input.identifier) < 0)
            {
                namesake = &input;
                ++inputCount;
            }
        }

        // Exactly one candidate input is needed. One output "X" with two inputs "X" gives no pair.
        if (inputCount == 1)
            pairs.push_back ({*namesake, output, stableIdFor (output.identifier)});
    }

    return pairs;
}
} // namespace MidiSysex
