#pragma once

#include "DeviceRecords.h"

// The Halvorn's model description. Both models are driven by the same device class.
struct HalvornData
{
    static const DeviceInfo& getDeviceInfo();
    static std::unique_ptr<MidiDevice> create (const DeviceInfo& info);
};

// The device class that talks to either model. For now it owns only the category list that
// both models share; communication with the instrument is added to it.
class HalvornDevice
{
public:
    static const juce::StringArray categoryNames;
};
