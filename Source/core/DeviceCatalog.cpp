/*
 * Builds the supported model list, pairing each model's info with its factory, Halvorn before
 * Delva.
 */
#include "DeviceCatalog.h"

#include "DelvaModel.h"
#include "HalvornModel.h"

std::vector<DeviceModel> DeviceCatalog::getModels()
{
    return {{HalvornData::getDeviceInfo(), HalvornData::create},
            {DelvaData::getDeviceInfo(), DelvaData::create}};
}
