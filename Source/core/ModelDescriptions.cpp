/*
 * Describes both models. makeDescription fills in the fields they share: 360 slots, 24-character
 * names at offset 10, one manufacturer ID and the shared category list. Each getDeviceInfo differs
 * only in name, model ID, picture and accent, and builds its description once, on first call. Both
 * create functions return a HalvornDevice.
 */
#include "DelvaDevice.h"
#include "HalvornDevice.h"
#include "Palette.h"

const juce::StringArray HalvornDevice::categoryNames{
    "Uncategorized", "Synth", "Pad",  "Keys",  "Lead",  "Bass", "Organ", "Brass",    "Mallets", "Percussive",
    "Drum",          "Gated", "Atmo", "Vocal", "Noise", "FX",   "Arp",   "Sequence", "Chord"};

namespace
{
DeviceInfo makeDescription (const char* name, uint8_t modelId, int picture, juce::Colour accent)
{
    DeviceInfo info;
    info.name = name;
    // The port name is the model name itself, and port discovery matches ports against it.
    info.portName = name;
    info.numSlots = 360;
    info.nameLength = 24;
    info.nameOffset = 10;
    info.categoryNames = HalvornDevice::categoryNames;
    info.manufacturerId = 0x3e;
    info.modelId = modelId;
    info.picture = picture;
    info.accent = accent;
    info.deviceId = 0x00;
    return info;
}
} // namespace

const DeviceInfo& DelvaData::getDeviceInfo()
{
    static const DeviceInfo info = makeDescription ("Delva", 0x30, 2, Theme::delvaAccent);
    return info;
}

std::unique_ptr<MidiDevice> DelvaData::create (const DeviceInfo& info)
{
    return std::make_unique<HalvornDevice> (info);
}

const DeviceInfo& HalvornData::getDeviceInfo()
{
    static const DeviceInfo info = makeDescription ("Halvorn", 0x2f, 1, Theme::halvornAccent);
    return info;
}

std::unique_ptr<MidiDevice> HalvornData::create (const DeviceInfo& info)
{
    return std::make_unique<HalvornDevice> (info);
}
