#pragma once

#include "core/device/SavedDevices.h"
#include "core/models/DeviceRecords.h"

#include <vector>

class MidiPortSystem;

// Which supported instruments are on the MIDI ports, as the window and the command line both
// see them: ports named for a model, port pairs where a probe found a model, the user's labels,
// and a running number for lookalikes.
namespace DeviceDiscovery
{
struct PortLists
{
    juce::Array<juce::MidiDeviceInfo> outputs;
    juce::Array<juce::MidiDeviceInfo> inputs;
    bool midiAvailable = true;
};

PortLists listPorts (MidiPortSystem& ports);

// The instruments present, with stable ids and display names.
std::vector<DeviceModel> findInstruments (const std::vector<DeviceModel>& models, const PortLists& ports,
                                          const juce::Array<SavedDevice>& saved);

// The two steps findInstruments takes on the devices it lists: each one's stable id from its output
// port, and its display name: the user's label where there is one, then a running number for
// lookalikes ("Delva 1", "Delva 2").
void resolveStableIds (std::vector<DeviceModel>& present);
void applyDeviceLabels (std::vector<DeviceModel>& present, const juce::Array<SavedDevice>& saved);

// "MIDI unavailable - the ALSA sequencer is not loaded" and its kin, for a port system with no MIDI.
juce::String unavailableText();
} // namespace DeviceDiscovery
