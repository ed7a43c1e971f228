#include "SoakCensus.h"

#include "core/library/PresetContent.h"
#include "core/platform/FolderFiles.h"
#include "core/protocol/MidiSysex.h"

namespace Soak
{
namespace
{
std::vector<juce::File> presetFilesBelow (const juce::File& folder)
{
    std::vector<juce::File> files;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*.syx"))
        files.push_back (file);
    return files;
}
} // namespace

bool Census::holds (const Fingerprint& preset) const
{
    if (library.count (preset) > 0 || snapshots.count (preset) > 0)
        return true;
    for (const auto& [slot, content] : slots)
        if (content == preset)
            return true;
    return false;
}

std::set<Fingerprint> Census::everything() const
{
    auto all = library;
    all.insert (snapshots.begin(), snapshots.end());
    for (const auto& [slot, content] : slots)
        all.insert (content);
    return all;
}

Fingerprint slotContent (const InstrumentSimulator& instrument, int slot)
{
    const auto parts = instrument.getPreset (slot);
    return parts.has_value() ? PresetContent::fingerprint (*parts) : Fingerprint();
}

Fingerprint fileContent (const DeviceInfo& model, const juce::File& file)
{
    std::vector<unsigned char> bytes;
    if (!FolderFiles::readWholeFile (file, bytes))
        return {};
    const auto dump = MidiSysex::parseMessages (juce::MemoryBlock (bytes.data(), bytes.size()));
    return MidiSysex::isValidPresetDump (model, dump) ? PresetContent::fingerprint (dump) : Fingerprint();
}

Census takeCensus (const InstrumentSimulator& instrument, const DeviceInfo& model, const juce::File& library,
                   const juce::File& snapshots)
{
    Census census;
    for (int slot = 1; slot <= model.numSlots; ++slot)
        if (const auto content = slotContent (instrument, slot); content.isNotEmpty())
            census.slots[slot] = content;

    for (const auto& file : presetFilesBelow (library))
    {
        const auto content = fileContent (model, file);
        if (content.isEmpty())
            census.brokenFiles.add (file.getFullPathName());
        else
            census.library.insert (content);
    }

    for (const auto& file : presetFilesBelow (snapshots))
        if (const auto content = fileContent (model, file); content.isNotEmpty())
            census.snapshots.insert (content);
    return census;
}
} // namespace Soak
