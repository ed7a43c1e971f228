/*
 * Builds the list of supported instruments from the port lists. First come the ports named for a
 * model, and each of them gets a stable id from its output port. Then port pairs that a saved
 * probe record ties to a model are added, and last the user's labels and lookalike numbers are
 * applied. The probe step needs the stable ids already resolved, so it can skip instruments that
 * are listed by name.
 */
#include "core/device/DeviceDiscovery.h"

#include "core/device/MidiPortSystem.h"
#include "core/device/PortDiscovery.h"

namespace
{
bool isPresent (const std::vector<DeviceModel>& devices, const juce::String& stableId)
{
    return std::any_of (devices.begin(), devices.end(),
                        [&] (const auto& d) { return d.info.stableId == stableId; });
}

// Port pairs without a model's name, where the user's probe found a model that answered.
void addProbedDevices (std::vector<DeviceModel>& present, const std::vector<DeviceModel>& models,
                       const DeviceDiscovery::PortLists& ports, const juce::Array<SavedDevice>& saved)
{
    // Only pairs with a saved record that has a product id are considered, and a pair already
    // present is skipped so it is not listed twice.
    for (const auto& pair : MidiSysex::findMidiPortPairs (ports.outputs, ports.inputs))
    {
        const auto* record = SavedDevices::find (saved, pair.stableId, pair.output.name);
        if (record == nullptr || !record->productId.has_value() || isPresent (present, pair.stableId))
            continue;

        for (const auto& model : models)
        {
            // The first model whose model id equals the saved product id is used; a record that
            // matches no model adds nothing.
            if (model.info.modelId != *record->productId)
                continue;

            // A copy of the model's description takes this pair's port name, port ids and stable
            // id.
            auto found = model;
            found.info.name = pair.output.name;
            found.info.inputId = pair.input.identifier;
            found.info.outputId = pair.output.identifier;
            found.info.stableId = pair.stableId;
            found.info.outputPortName = pair.output.name;
            present.push_back (found);
            break;
        }
    }
}
} // namespace

namespace DeviceDiscovery
{
PortLists listPorts (MidiPortSystem& ports)
{
    // Without MIDI, asking for the lists costs the system a failed open each time.
    if (!ports.isMidiAvailable())
        return {{}, {}, false};
    return {ports.getAvailableOutputs(), ports.getAvailableInputs(), true};
}

std::vector<DeviceModel> findInstruments (const std::vector<DeviceModel>& models, const PortLists& ports,
                                          const juce::Array<SavedDevice>& saved)
{
    auto present = MidiSysex::findPresentDevices (models, ports.outputs, ports.inputs);
    resolveStableIds (present);

    if (SavedDevices::hasProbedDevice (saved))
        addProbedDevices (present, models, ports, saved);

    applyDeviceLabels (present, saved);
    return present;
}

void resolveStableIds (std::vector<DeviceModel>& present)
{
    for (auto& d : present)
        d.info.stableId = MidiSysex::stableIdFor (d.info.outputId);
}

void applyDeviceLabels (std::vector<DeviceModel>& present, const juce::Array<SavedDevice>& saved)
{
    for (auto& d : present)
        if (const auto* record = SavedDevices::find (saved, d.info.stableId, d.info.outputPortName);
            record != nullptr && record->label.isNotEmpty())
            d.info.name = record->label;

    MidiSysex::numberLookalikes (present);
}

juce::String unavailableText()
{
#if JUCE_LINUX || JUCE_BSD
    return "MIDI unavailable - the ALSA sequencer is not loaded";
#else
    return "MIDI unavailable";
#endif
}
} // namespace DeviceDiscovery
