#pragma once

#include "DeviceRecords.h"

#include <vector>

struct DeviceCatalog
{
    // The supported models, Halvorn first: the order of listing, auto-connecting and probing.
    static std::vector<DeviceModel> getModels();
};
