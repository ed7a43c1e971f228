// Checks dumps and reads names and categories from arbitrary bytes, for both models. The in-place
// check the library scan uses must agree with splitting and checking; a name read must be printable,
// trimmed and fit the field, and writing it back must read the same.
#include "core/models/DeviceCatalog.h"
#include "core/models/TessaryData.h"
#include "core/protocol/MidiSysex.h"
#include "core/protocol/SysexParts.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
void checkName (const DeviceInfo& model, const std::optional<juce::String>& name)
{
    if (!name)
        return;

    if (name->length() > model.nameLength || *name != name->trim())
        std::abort();

    for (auto c : *name)
        if (c < 0x20 || c > 0x7e)
            std::abort();
}

void checkReaders (const DeviceInfo& model, const unsigned char* data, int length)
{
    checkName (model, MidiSysex::readPresetName (model, data, length));

    if (const auto category = MidiSysex::readPresetCategory (model, data, length))
        if (!TessaryData::isValidCategory (model, *category))
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto models = DeviceCatalog::getModels();
    const auto parts = MidiSysex::parseMessages (juce::MemoryBlock (data, size));
    const auto length = static_cast<int> (std::min<size_t> (size, INT_MAX));

    for (const auto& entry : models)
    {
        const auto& model = entry.info;
        const auto valid = MidiSysex::isValidPresetDump (model, parts);

        if (valid != SysexParts::holdsExactlyOneDump (model, data, size))
            std::abort();

        // The raw input at every length up to a first part's head, as the library reads a file's start.
        for (int n = 0; n <= std::min (length, 64); ++n)
            checkReaders (model, data, n);

        checkReaders (model, data, length);

        for (const auto& part : parts)
            checkReaders (model, part.data(), static_cast<int> (part.size()));

        if (!valid)
            continue;

        auto first = parts.front();
        const auto name = MidiSysex::readPresetName (model, first.data(), static_cast<int> (first.size()));

        if (name)
        {
            MidiSysex::overwriteDumpName (model, first, *name);
            MidiSysex::computeChecksum (first);

            auto renamed = parts;
            renamed.front() = first;

            // An empty name (spaces only) is written as zeros, which read back as no name.
            const auto expected = name->isEmpty() ? std::nullopt : name;

            if (!MidiSysex::isValidPresetDump (model, renamed) ||
                MidiSysex::readPresetName (model, first.data(), static_cast<int> (first.size())) != expected)
                std::abort();
        }

        for (const auto& part : parts)
        {
            const auto message =
                MidiSysex::makePresetDumpMessage (model, part, 1 + static_cast<int> (size % 360));

            if (static_cast<size_t> (message.getRawDataSize()) != part.size() + 2)
                std::abort();
        }
    }

    return 0;
}
