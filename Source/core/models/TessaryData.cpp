/*
 * Checks category indexes against a model's category names; an index outside the list, such as -1,
 * gives an empty name.
 */
#include "core/models/TessaryData.h"

namespace TessaryData
{
bool isValidCategory (const DeviceInfo& info, int category)
{
    return category >= 0 && category < info.categoryNames.size();
}

juce::String categoryName (const DeviceInfo& info, int category)
{
    return isValidCategory (info, category) ? info.categoryNames[category] : juce::String();
}
} // namespace TessaryData
