/*
 * Describes the Halvorn for the model catalog; only its name, port name, model byte, picture and
 * accent colour differ from the Delva's description.
 */
#include "core/models/HalvornModel.h"

#include "core/models/ModelCategories.h"

const DeviceInfo& HalvornData::getDeviceInfo()
{
    // A function-local static, so the description is built once, on the first call, and later
    // calls return a reference to that same object.
    static const DeviceInfo info = []
    {
        DeviceInfo description;
        description.name = "Halvorn";
        description.portName = "Halvorn";
        description.numSlots = 360;
        description.nameLength = 24;
        description.nameOffset = 10;
        description.categoryNames = juce::StringArray (ModelCategories::names.data(),
                                                       static_cast<int> (ModelCategories::names.size()));
        description.manufacturerId = 0x3e;
        description.modelId = 0x2f;
        description.deviceId = 0x00;
        description.picture = 1;
        description.accent = juce::Colour (0xff0089b6);
        return description;
    }();
    return info;
}
