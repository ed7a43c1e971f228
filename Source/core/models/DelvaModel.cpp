#include "core/models/DelvaModel.h"

#include "core/device/HalvornDevice.h"
#include "core/models/HalvornModel.h"

const DeviceInfo& DelvaData::getDeviceInfo()
{
    static const DeviceInfo info = []
    {
        DeviceInfo description;
        description.name = "Delva";
        description.portName = "Delva";
        description.numSlots = 360;
        description.nameLength = 24;
        description.nameOffset = 10;
        description.categoryNames = juce::StringArray (
            HalvornDevice::categoryNames.data(), static_cast<int> (HalvornDevice::categoryNames.size()));
        description.manufacturerId = 0x3e;
        description.modelId = 0x30;
        description.deviceId = 0x00;
        description.picture = 2;
        description.accent = juce::Colour (0xff998a78);
        return description;
    }();
    return info;
}

// The Delva speaks the Halvorn's protocol.
std::unique_ptr<MidiDevice> DelvaData::create (const DeviceInfo& info)
{
    return std::make_unique<HalvornDevice> (info);
}
