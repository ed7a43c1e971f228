#pragma once

#include "core/device/MidiDevice.h"

// The Delva: what tells it apart from the other models, and what drives it.
struct DelvaData
{
    static const DeviceInfo& getDeviceInfo();
    static std::unique_ptr<MidiDevice> create (const DeviceInfo& info);
};
