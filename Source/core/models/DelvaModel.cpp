/*
 * Describes the Delva for the model catalog: the same slot count, name layout, category names and
 * manufacturer byte as the Halvorn, with its own model byte, picture and accent colour.
 */
#include "core/models/DelvaModel.h"

#include "core/models/ModelCategories.h"

const DeviceInfo& DelvaData::getDeviceInfo()
{
    // Built once, on the first call, by the lambda; every later caller gets a reference to that
    // same object.
    static const DeviceInfo info = []
    {
        DeviceInfo description;
        description.name = "Delva";
        description.portName = "Delva";
        description.numSlots = 360;
        description.nameLength = 24;
        description.nameOffset = 10;
        description.categoryNames = juce::StringArray (ModelCategories::names.data(),
                                                       static_cast<int> (ModelCategories::names.size()));
        description.manufacturerId = 0x3e;
        description.modelId = 0x30;
        description.deviceId = 0x00;
        description.picture = 2;
        description.accent = juce::Colour (0xff998a78);
        return description;
    }();
    return info;
}
