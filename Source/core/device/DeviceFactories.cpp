// Each model's `create`, next to the device class it makes: the model descriptions stay below the
// device, and only this unit knows both.
#include "core/device/HalvornDevice.h"
#include "core/models/DelvaModel.h"
#include "core/models/HalvornModel.h"

std::unique_ptr<MidiDevice> HalvornData::create (const DeviceInfo& info)
{
    return std::make_unique<HalvornDevice> (info);
}

// The Delva speaks the Halvorn's protocol.
std::unique_ptr<MidiDevice> DelvaData::create (const DeviceInfo& info)
{
    return std::make_unique<HalvornDevice> (info);
}
