#include "core/models/HalvornModel.h"

#include "core/device/SysexDevice.h"

const juce::StringArray& HalvornData::getCategoryNames()
{
    static const juce::StringArray names{
        "Uncategorized", "Synth",   "Pad",        "Keys",     "Lead",  "Bass", "Organ",
        "Brass",         "Mallets", "Percussive", "Drum",     "Gated", "Atmo", "Vocal",
        "Noise",         "FX",      "Arp",        "Sequence", "Chord"};
    return names;
}

const DeviceInfo& HalvornData::getDeviceInfo()
{
    static const DeviceInfo info = []
    {
        DeviceInfo description;
        description.name = "Halvorn";
        description.portName = "Halvorn";
        description.numSlots = 360;
        description.nameLength = 24;
        description.nameOffset = 10;
        description.categoryNames = getCategoryNames();
        description.manufacturerId = 0x3e;
        description.modelId = 0x2f;
        description.deviceId = 0x00;
        description.picture = "halvorndevice_png";
        description.accent = juce::Colour (0xff0089b6);
        return description;
    }();
    return info;
}

std::unique_ptr<MidiDevice> HalvornData::create (const DeviceInfo& info)
{
    return std::make_unique<SysexDevice> (info);
}
