#pragma once

#include "core/models/DeviceRecords.h"

#include <memory>

// The Delva: what tells it apart from the other models, and what drives it (`create` is
// defined next to the device class it makes, in core/device/).
struct DelvaData
{
    static const DeviceInfo& getDeviceInfo();
    static std::unique_ptr<MidiDevice> create (const DeviceInfo& info);
};
