/*
 * Reads a slot number from a file name's three-digit prefix and orders library presets by it:
 * prefixed presets by slot, unprefixed ones after, then by name ignoring case and finally by full
 * path.
 */
#include "core/library/LibraryOrder.h"

namespace TessaryData
{
int getSlotPrefix (const juce::File& file, int numSlots)
{
    const auto stem = file.getFileNameWithoutExtension();

    // The stem must be longer than three characters with an underscore fourth: "007_Pad"
    // qualifies, while "07_Pad" and "007" do not.
    if (stem.length() <= 3 || stem[3] != '_')
        return -1;

    if (!stem.substring (0, 3).containsOnly ("0123456789"))
        return -1;

    const auto value = stem.substring (0, 3).getIntValue();
    // Zero and slots past numSlots count as no prefix; with 128 slots, "000_" and "200_" both give
    // -1.
    return (value <= 0 || value > numSlots) ? -1 : value;
}

bool comesBeforeInLibrary (int prefixA, const juce::String& nameA, const juce::String& pathA, int prefixB,
                           const juce::String& nameB, const juce::String& pathB)
{
    if (prefixA == prefixB)
    {
        const auto byName = nameA.compareIgnoreCase (nameB);
        return byName != 0 ? byName < 0 : pathA.compare (pathB) < 0;
    }

    if (prefixA < 0)
        return false;

    return prefixB < 0 || prefixA < prefixB;
}

bool librarySort (const LibraryPreset& a, const LibraryPreset& b, int numSlots)
{
    return comesBeforeInLibrary (getSlotPrefix (a.file, numSlots), a.name, a.file.getFullPathName(),
                                 getSlotPrefix (b.file, numSlots), b.name, b.file.getFullPathName());
}
} // namespace TessaryData
