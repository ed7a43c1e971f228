#pragma once

#include "core/device/MidiDevice.h"

// The Halvorn: what tells it apart from the other models, and what drives it.
struct HalvornData
{
    static const DeviceInfo& getDeviceInfo();
    static std::unique_ptr<MidiDevice> create (const DeviceInfo& info);
};
