#pragma once

#include "core/models/DeviceRecords.h"

#include <vector>

// Finding the supported instruments among the MIDI ports. Pure: the caller reads the port lists
// and passes them in, so the same functions serve real ports and the virtual ones.
namespace MidiSysex
{
// The identity of one physical instrument across scans: its output port's identifier.
juce::String stableIdFor (const juce::String& portIdentifier);

// A port belongs to a model when its name is the model's port name, that name, a dash and a
// number (a second instrument of the same model), or that name, " MIDI " and a number (how
// Linux names the ports of a USB instrument: "Halvorn MIDI 1"). Windows' forms count too: a
// second instrument of a kind "2- Halvorn", the further ports of a USB instrument
// "MIDIIN2 (Halvorn)" and "MIDIOUT2 (Halvorn)", each with JUCE's "-2" when two ports share it.
bool isPortOfModel (const juce::MidiDeviceInfo& port, const DeviceInfo& model);

// One entry per instrument of a supported model, model by model in the given order. An output
// pairs first with the input of the same identifier (on Linux an instrument's input and output
// are one port), then the rest by position. The entries carry the port identifiers and the
// output's name; their stable id and display name are the caller's to set.
std::vector<DeviceModel> findPresentDevices (const std::vector<DeviceModel>& models,
                                             const juce::Array<juce::MidiDeviceInfo>& outputs,
                                             const juce::Array<juce::MidiDeviceInfo>& inputs);

// Devices whose names are alike get a running number ("Halvorn 1", "Halvorn 2"), in list order.
void numberLookalikes (std::vector<DeviceModel>& devices);

// Every output with the input of the same identifier, and every other output and input that
// share a name no other port on either side has.
std::vector<MidiPortPair> findMidiPortPairs (const juce::Array<juce::MidiDeviceInfo>& outputs,
                                             const juce::Array<juce::MidiDeviceInfo>& inputs);
} // namespace MidiSysex
