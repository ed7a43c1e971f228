/*
 * Orders library presets. Files whose names start with a slot number between 1 and numSlots come
 * first, in that number's order, and all others come after them; presets with equal prefixes are
 * sorted by name, ignoring case.
 */
#include "PresetFiles.h"

namespace TessaryData
{
int getSlotPrefix (const juce::File& file, int numSlots)
{
    const auto stem = file.getFileNameWithoutExtension();

    if (stem.length() <= 3 || stem[3] != '_')
        return -1;

    if (! stem.substring (0, 3).containsOnly ("0123456789"))
        return -1;

    const auto value = stem.substring (0, 3).getIntValue();
    // For example, "007_Lead" gives 7, while "000_x" or a number above numSlots gives -1.
    return (value <= 0 || value > numSlots) ? -1 : value;
}

bool librarySort (const LibraryPreset& a, const LibraryPreset& b, int numSlots)
{
    const auto prefixA = getSlotPrefix (a.file, numSlots);
    const auto prefixB = getSlotPrefix (b.file, numSlots);

    if (prefixA == prefixB)
        return a.name.compareIgnoreCase (b.name) < 0;

    if (prefixA < 0)
        return false;

    return prefixB < 0 || prefixA < prefixB;
}
} // namespace TessaryData
