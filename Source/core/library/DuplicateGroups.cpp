#include "core/library/DuplicateGroups.h"

#include "core/library/DuplicateSearch.h"

namespace DuplicateGroups
{
SoundCollector::SoundCollector (const DeviceInfo& modelToUse)
    : model (modelToUse)
{
}

MidiSysex::OnPresetBytes SoundCollector::callback()
{
    return [this] (const juce::File& file, const unsigned char* data, size_t size)
    {
        const auto fingerprint = SoundIdentity::ofFileBytes (model, data, size);
        if (fingerprint.valid)
            soundsByPath[file.getFullPathName()] = fingerprint.loose;
    };
}

ScannedFolder SoundCollector::attach (const juce::File& folder, juce::Array<LibraryPreset> presets) const
{
    ScannedFolder scanned;
    scanned.folder = folder;
    scanned.modelId = model.modelId;
    scanned.modelName = model.name;
    scanned.sounds.reserve (static_cast<size_t> (presets.size()));
    for (const auto& preset : presets)
    {
        const auto found = soundsByPath.find (preset.file.getFullPathName());
        scanned.sounds.push_back (found != soundsByPath.end() ? std::optional (found->second) : std::nullopt);
    }
    scanned.presets = std::move (presets);
    return scanned;
}

ScannedFolder scanFolder (const DeviceInfo& model, const juce::File& folder)
{
    SoundCollector collector (model);
    auto presets = MidiSysex::scanLibrary (model, folder, collector.callback());
    return collector.attach (folder, std::move (presets));
}

Result find (const ScannedFolders& folders)
{
    // The search shares what it reads; here the caller's folders outlive it.
    DuplicateSearch search (std::shared_ptr<const ScannedFolders> (&folders, [] (const ScannedFolders*) {}));
    while (!search.advance (1 << 16))
    {
    }
    return search.takeResult();
}

juce::String countText (const Result& result)
{
    const auto groups = static_cast<int> (result.groups.size());
    if (groups == 0)
        return "No duplicates found";
    return juce::String (result.presets) + (result.presets == 1 ? " preset in " : " presets in ") +
           juce::String (groups) + (groups == 1 ? " group" : " groups");
}

std::vector<Member> allButOne (const Result& result)
{
    std::vector<Member> copies;
    copies.reserve (static_cast<size_t> (result.presets) - result.groups.size());
    for (const auto& group : result.groups)
        for (size_t i = 0; i < group.members.size(); ++i)
            if (i != group.kept)
                copies.push_back (group.members[i]);
    return copies;
}
} // namespace DuplicateGroups
