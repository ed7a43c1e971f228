/*
 * Pairs each supported model's description with its factory, Halvorn before Delva.
 */
#include "core/models/DeviceCatalog.h"

#include "core/models/DelvaModel.h"
#include "core/models/HalvornModel.h"

std::vector<DeviceModel> DeviceCatalog::getModels()
{
    return {{HalvornData::getDeviceInfo(), HalvornData::create},
            {DelvaData::getDeviceInfo(), DelvaData::create}};
}
