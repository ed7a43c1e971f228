#pragma once

#include "core/models/DeviceRecords.h"

#include <vector>

struct DeviceCatalog
{
    // The one list of the supported models, Halvorn first: the order of listing, auto-connecting
    // and probing.
    static std::vector<DeviceModel> getModels();
};
