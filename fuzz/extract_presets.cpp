// Splits arbitrary bytes into presets as import does, for both models: every preset returned must
// be a valid dump of the model with a usable name and a slot on the instrument or none.
#include "core/library/PresetFiles.h"
#include "core/models/DeviceCatalog.h"
#include "core/protocol/MidiSysex.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto models = DeviceCatalog::getModels();
    const juce::MemoryBlock block (data, size);

    for (const auto& model : models)
    {
        const auto batch = MidiSysex::extractPresets (model.info, block);
        size_t total = 0;

        for (const auto& preset : batch.presets)
        {
            if (!MidiSysex::isValidPresetDump (model.info, preset.messages) || preset.name.isEmpty())
                std::abort();

            if (preset.slot != -1 && (preset.slot < 1 || preset.slot > model.info.numSlots))
                std::abort();

            for (const auto& part : preset.messages)
                total += part.size();
        }

        if (total > size)
            std::abort();
    }

    return 0;
}
