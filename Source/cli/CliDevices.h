#pragma once

#include "core/device/MidiDevice.h"

#include <memory>
#include <vector>

// The instruments on the MIDI ports, as the window names them, and a connection to one of them
// without a message loop: the calling thread asks and waits, bounded.
namespace CliDevices
{
// Present instruments with their stable ids and display names, found as the window finds them:
// ports named for a model, port pairs the window's probe identified, the user's labels, and
// "Halvorn 1", "Halvorn 2" for two alike.
std::vector<DeviceModel> findPresent();

// "no instrument found", or why no MIDI port can be listed at all.
juce::String nothingFoundText();

struct Choice
{
    const DeviceModel* device = nullptr;
    juce::String error;     // when none was chosen
    bool ambiguous = false; // several present and none named: a usage error rather than a missing device
};

// By display name (ignoring case), by stable id, or by model name when only one of that model is
// present; with no wish, the only instrument present.
Choice choose (const std::vector<DeviceModel>& present, const juce::String& wish);

// "Halvorn" or "Delva", whatever the instrument's display name.
juce::String modelNameOf (const DeviceInfo& info);

// Whether both of the device's ports are still listed.
bool stillPresent (const DeviceInfo& info);

// Opens the ports, with `pauseMs` between two messages sent; null when they do not open.
std::unique_ptr<MidiDevice> open (const DeviceModel& model, int pauseMs = 0);

// The firmware version, or empty when no answer came in time (the window's handshake and limits).
juce::String askFirmware (MidiDevice& device);

enum class NamesLoad
{
    loaded,
    incomplete, // an answer ended with slots missing: nothing may be written
    noAnswer
};

// Loads every slot's name into the device's data, as the window does.
NamesLoad loadNames (MidiDevice& device);
} // namespace CliDevices
