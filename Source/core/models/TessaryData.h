#pragma once

#include "core/models/DeviceRecords.h"

// Pure functions shared by several parts of the program.
namespace TessaryData
{
constexpr int kUnknownCategory = -1;

bool isValidCategory (const DeviceInfo& info, int category);
juce::String categoryName (const DeviceInfo& info, int category);
} // namespace TessaryData
