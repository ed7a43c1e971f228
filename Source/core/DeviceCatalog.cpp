#include "DeviceCatalog.h"

#include "DelvaDevice.h"
#include "HalvornDevice.h"

std::vector<DeviceModel> DeviceCatalog::getModels()
{
    return {{HalvornData::getDeviceInfo(), HalvornData::create},
            {DelvaData::getDeviceInfo(), DelvaData::create}};
}
