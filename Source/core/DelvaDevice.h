#pragma once

#include "DeviceRecords.h"

// The Delva's model description.
struct DelvaData
{
    static const DeviceInfo& getDeviceInfo();
    static std::unique_ptr<MidiDevice> create (const DeviceInfo& info);
};
