/*
 * Takes a loose sound key for each preset while MidiSysex::scanLibrary still holds its bytes, then
 * attaches those keys to the listed presets to form a ScannedFolder. SoundCollector keeps its
 * records in seen and sorts them by the address of each path's text on the first lookup. Each
 * listed preset is found by that address, with a fallback to a path map built only when needed.
 * add and addFile mark the records unsorted and clear the map, so the next lookup rebuilds both.
 */
#include "core/library/DuplicateGroups.h"

#include "core/platform/FolderFiles.h"
#include "core/protocol/SysexParts.h"

#include <algorithm>
#include <functional>

namespace DuplicateGroups
{
SoundCollector::SoundCollector (const DeviceInfo& modelToUse)
    : model (modelToUse)
{
}

MidiSysex::OnPresetBytes SoundCollector::callback()
{
    // The lambda captures this, so the collector must outlive the scan that calls it.
    return [this] (const juce::File& file, const unsigned char* data, size_t size)
    { add (file, data, size); };
}

void SoundCollector::add (const juce::File& file, const unsigned char* data, size_t size)
{
    const auto fingerprint = SoundIdentity::ofFileBytes (model, data, size);
    // Bytes without a valid fingerprint leave no record, so that preset later gets no sound and
    // joins no group.
    if (!fingerprint.valid)
        return;
    const auto path = file.getFullPathName();
    seen.push_back ({path.getCharPointer().getAddress(), path, fingerprint.loose});
    // Every new record makes the sort order and the path map stale; soundOf rebuilds them when it
    // next runs.
    sorted = false;
    byPath.clear();
}

bool SoundCollector::addFile (const juce::File& file)
{
    std::vector<unsigned char> bytes;
    // A file that cannot be read or does not hold exactly one dump returns false before any old
    // record for that path is removed, so the old record stays.
    if (!FolderFiles::readWholeFile (file, bytes) ||
        !SysexParts::holdsExactlyOneDump (model, bytes.data(), bytes.size()))
        return false;
    // A file written over since it was added is known by its new sound.
    seen.erase (std::remove_if (seen.begin(), seen.end(),
                                [&] (const Seen& entry) { return entry.path == file.getFullPathName(); }),
                seen.end());
    add (file, bytes.data(), bytes.size());
    return true;
}

std::optional<SoundIdentity::Key> SoundCollector::soundOf (const juce::String& path)
{
    if (!sorted)
    {
        // std::less gives a total order over unrelated pointers, which a plain < does not promise.
        std::sort (seen.begin(), seen.end(),
                   [] (const Seen& a, const Seen& b) { return std::less<const void*>() (a.text, b.text); });
        sorted = true;
    }
    const void* text = path.getCharPointer().getAddress();
    const auto found = std::lower_bound (seen.begin(), seen.end(), text,
                                         [] (const Seen& entry, const void* wanted)
                                         { return std::less<const void*>() (entry.text, wanted); });
    // A hit needs the very same text buffer; equal text at another address falls through to the
    // path map.
    if (found != seen.end() && found->text == text)
        return found->sound;

    // A record made apart from the scan (the same path in other text): by the path itself.
    if (byPath.empty())
        for (const auto& entry : seen)
            byPath.emplace (entry.path, entry.sound);
    if (const auto byText = byPath.find (path); byText != byPath.end())
        return byText->second;
    return std::nullopt;
}

ScannedFolder SoundCollector::attach (const juce::File& folder, juce::Array<LibraryPreset> presets)
{
    ScannedFolder scanned;
    scanned.folder = folder;
    scanned.modelId = model.modelId;
    scanned.modelName = model.name;
    scanned.sounds.reserve (static_cast<size_t> (presets.size()));
    // Sounds are filled in the presets' order, so sounds[i] matches presets[i]. The presets are
    // moved in only afterwards because this loop still reads their paths.
    for (const auto& preset : presets)
        scanned.sounds.push_back (soundOf (preset.file.getFullPathName()));
    scanned.presets = std::move (presets);
    return scanned;
}

ScannedFolder scanFolder (const DeviceInfo& model, const juce::File& folder)
{
    SoundCollector collector (model);
    // The callback runs during scanLibrary, so every record exists before attach looks them up.
    auto presets = MidiSysex::scanLibrary (model, folder, collector.callback());
    return collector.attach (folder, std::move (presets));
}

juce::String countText (const Result& result)
{
    const auto groups = static_cast<int> (result.groups.size());
    if (groups == 0)
        return "No duplicates found";
    // Singular or plural is chosen for each number on its own: "5 presets in 1 group".
    return juce::String (result.presets) + (result.presets == 1 ? " preset in " : " presets in ") +
           juce::String (groups) + (groups == 1 ? " group" : " groups");
}

std::vector<Member> allButOne (const Result& result)
{
    std::vector<Member> copies;
    // Each group keeps exactly one member, so there are presets minus the number of groups copies.
    copies.reserve (static_cast<size_t> (result.presets) - result.groups.size());
    for (const auto& group : result.groups)
        for (size_t i = 0; i < group.members.size(); ++i)
            if (i != group.kept)
                copies.push_back (group.members[i]);
    return copies;
}
} // namespace DuplicateGroups
