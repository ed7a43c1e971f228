#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>

class MidiDevice;

// Everything that differs between the supported models, and, with port identifiers filled in,
// the description of one physical instrument found on the MIDI ports.
struct DeviceInfo
{
    juce::String name;
    juce::String portName;
    int numSlots = 0;
    int nameLength = 0;
    int nameOffset = 0;
    juce::StringArray categoryNames;
    uint8_t manufacturerId = 0;
    uint8_t modelId = 0;
    int picture = 0; // the picture the connection pill shows: 0 none, 1 the Halvorn, 2 the Delva
    juce::Colour accent;
    uint8_t deviceId = 0;
    juce::String outputId;
    juce::String inputId;
    juce::String stableId;
    // The name of the output port it was found on ("Halvorn MIDI 1"): saved labels and probes
    // apply only while it matches.
    juce::String outputPortName;
};

struct DeviceModel
{
    DeviceInfo info;
    std::unique_ptr<MidiDevice> (*create) (const DeviceInfo&) = nullptr;
};

// One preset slot of the connected instrument; an empty name means an empty slot.
struct DeviceSlot
{
    int slot = 0;
    juce::String name;
    int category = -1;

    bool isEmpty() const { return name.isEmpty(); }
};

// An input and an output port that belong to one physical instrument.
struct MidiPortPair
{
    juce::MidiDeviceInfo input;
    juce::MidiDeviceInfo output;
    juce::String stableId;
};

enum class DeviceState
{
    disconnected = 0,
    connected = 1,
    noResponse = 2
};
