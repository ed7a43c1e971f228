/*
 * Guards the replacing of a library file: an existing file is moved to the bin before a new one
 * takes its name. The clash question names another model when the file holds that model's preset.
 * binBeforeReplacing is the shared step; replaceKeepingInBin and placeKeepingInBin pass it as the
 * hook that runs after the new data is complete and before the rename. As a result, a failed write
 * never sends anything to the bin.
 */
#include "core/library/ReplacedFiles.h"

#include "core/library/Bin.h"
#include "core/library/PresetFiles.h"
#include "core/models/DeviceCatalog.h"

namespace ReplacedFiles
{
juce::String otherModelHolding (const juce::File& file, const DeviceInfo& current)
{
    juce::MemoryBlock bytes;
    if (!file.existsAsFile() || !file.loadFileAsData (bytes))
        return {};
    // A file the current model can read yields empty before any other model is tried. A preset
    // that several models can parse therefore counts as the current model's.
    if (!MidiSysex::extractPresets (current, bytes).presets.empty())
        return {};

    // The first other model in catalog order that finds a preset is the one named.
    for (const auto& model : DeviceCatalog::getModels())
        if (model.info.modelId != current.modelId &&
            !MidiSysex::extractPresets (model.info, bytes).presets.empty())
            return model.info.name;
    return {};
}

juce::String replaceQuestionText (const juce::File& existing, const DeviceInfo& current)
{
    auto text = "\"" + existing.getFileName() + "\" already exists in the library folder";
    const auto other = otherModelHolding (existing, current);
    if (other.isNotEmpty())
        text << " and holds a " << other << " preset";
    return text;
}

bool binBeforeReplacing (const juce::File& target)
{
    if (!target.exists())
        return true;
    // Only a file is replaced: a folder under the name stays where it is, with all it holds.
    return target.existsAsFile() && Bin::moveToBin (target);
}

Replaced replaceKeepingInBin (const juce::File& target, const void* data, size_t size)
{
    // Set inside the hook so that a refusal from the bin can be told apart from a failed write;
    // both make writeFileSafely return false.
    bool binRefused = false;
    const auto written = writeFileSafely (target, data, size,
                                          [&]
                                          {
                                              binRefused = !binBeforeReplacing (target);
                                              return !binRefused;
                                          });
    if (written)
        return Replaced::written;
    return binRefused ? Replaced::binRefused : Replaced::notWritten;
}

Replaced placeKeepingInBin (PendingFile& file, const juce::File& target)
{
    bool binRefused = false;
    const auto placed = file.putInPlaceAs (target,
                                           [&]
                                           {
                                               binRefused = !binBeforeReplacing (target);
                                               return !binRefused;
                                           });
    if (placed)
        return Replaced::written;
    return binRefused ? Replaced::binRefused : Replaced::notWritten;
}
} // namespace ReplacedFiles
