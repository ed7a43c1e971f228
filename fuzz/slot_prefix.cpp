// Reads slot prefixes from arbitrary file names and orders them: a prefix must name a slot of the
// model and match the name's first three digits, and the library order must stay a strict weak
// order. The first byte picks the slot count, the rest holds up to three names separated by 0x01.
#include "core/library/LibraryOrder.h"
#include "core/library/PresetFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
int expectedPrefix (const juce::File& file, int numSlots)
{
    const auto stem = file.getFileNameWithoutExtension().toStdString();

    if (stem.size() < 4 || stem[3] != '_')
        return -1;

    int value = 0;

    for (int i = 0; i < 3; ++i)
    {
        if (stem[static_cast<size_t> (i)] < '0' || stem[static_cast<size_t> (i)] > '9')
            return -1;

        value = value * 10 + (stem[static_cast<size_t> (i)] - '0');
    }

    return (value >= 1 && value <= numSlots) ? value : -1;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const int slotCounts[] = {360, 100, 0, 1, 999, 1000, -7, 360};

    if (size == 0)
        return 0;

    const auto numSlots = slotCounts[data[0] % 8];
    const auto* text = reinterpret_cast<const char*> (data + 1);

    if (!juce::CharPointer_UTF8::isValidString (text, static_cast<int> (size - 1)))
        return 0;

    juce::StringArray names;
    names.addTokens (juce::String::fromUTF8 (text, static_cast<int> (size - 1)), "\x01", "");

    std::vector<LibraryPreset> presets;

    for (int i = 0; i < std::min (3, names.size()); ++i)
    {
        LibraryPreset preset;
        preset.file = juce::File ("/library").getChildFile (names[i]);
        preset.name = names[i];

        const auto prefix = TessaryData::getSlotPrefix (preset.file, numSlots);

        if (prefix != expectedPrefix (preset.file, numSlots))
            std::abort();

        presets.push_back (preset);
    }

    const auto before = [numSlots] (const LibraryPreset& a, const LibraryPreset& b)
    { return TessaryData::librarySort (a, b, numSlots); };

    for (const auto& a : presets)
    {
        if (before (a, a))
            std::abort();

        for (const auto& b : presets)
        {
            if (before (a, b) && before (b, a))
                std::abort();

            for (const auto& c : presets)
                if (before (a, b) && before (b, c) && !before (a, c))
                    std::abort();
        }
    }

    return 0;
}
