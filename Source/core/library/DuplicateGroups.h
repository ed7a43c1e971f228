#pragma once

#include "core/library/SoundIdentity.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// Presets of the library that hold the same sound: the same bytes without the name, the key that
// Compare's "saved under another name" uses. Found from the bytes the folder scan already read, so
// no file is read a second time.
//
// What counts: the presets a folder lists (valid single-preset files of one model). Bank files are
// not listed, so their presets are not members: a bank is one file that cannot go to the Bin for
// one of its presets without taking the others along. A preset of another model never shares a
// group, even with the same bytes.
//
// Which one is kept ("all but one in each group"): the first member in list order - folders in the
// order given, then library order within a folder (slot-numbered files first, by slot, then by
// name) - that is not damaged; when every member is damaged, the first. So a backup's
// slot-numbered file stays before a loose copy, and "Pad" stays before "Pad(2)".
namespace DuplicateGroups
{
// One folder as a scan listed it, with the sound of each listed preset.
struct ScannedFolder
{
    juce::File folder;
    uint8_t modelId = 0;
    juce::String modelName;
    juce::Array<LibraryPreset> presets;                    // library order
    std::vector<std::optional<SoundIdentity::Key>> sounds; // sounds[i] belongs to presets[i]
};

using ScannedFolders = std::vector<ScannedFolder>;

// Takes the sound of each preset a scan lists while the scan holds its bytes. Hand its callback to
// MidiSysex::scanLibrary (on any one thread), then attach the listed presets.
class SoundCollector
{
public:
    explicit SoundCollector (const DeviceInfo& model);

    MidiSysex::OnPresetBytes callback();

    // A preset file written after the scan (a download, a rename, a save): read now, the one read
    // it gets. False when it does not hold exactly one preset of the model.
    bool addFile (const juce::File& file);

    // The folder with each preset's sound; a preset the scan did not list (a row added later)
    // gets none and so joins no group.
    ScannedFolder attach (const juce::File& folder, juce::Array<LibraryPreset> presets);

private:
    struct Seen
    {
        // A listed preset's path shares its text with the file the scan handed over, so the text's
        // address finds it without reading the path; holding the path keeps that address its own.
        const void* text = nullptr;
        juce::String path;
        SoundIdentity::Key sound;
    };

    void add (const juce::File& file, const unsigned char* data, size_t size);
    std::optional<SoundIdentity::Key> soundOf (const juce::String& path);

    DeviceInfo model;
    std::vector<Seen> seen; // by text address once attaching
    bool sorted = false;
    std::unordered_map<juce::String, SoundIdentity::Key> byPath; // made only when an address is not found
};

// Lists a folder as the Library pane does and keeps each preset's sound.
ScannedFolder scanFolder (const DeviceInfo& model, const juce::File& folder);

struct Member
{
    int folder = 0; // index in the scanned folders
    int index = 0;  // index in that folder's presets
    LibraryPreset preset;
};

struct Group
{
    juce::String modelName;
    std::vector<Member> members; // two or more, in list order
    size_t kept = 0;             // the member that "all but one" leaves out
};

struct Result
{
    std::vector<Group> groups; // largest first; groups of one size in the list order of their first member
    int presets = 0;           // members of all groups
};

// The groups of a list of scanned folders, in one go.
Result find (const ScannedFolders& folders);

// "312 presets in 140 groups", "2 presets in 1 group", or "No duplicates found".
juce::String countText (const Result& result);

// Every member except the one kept of each group, group by group: what "Select All But One in
// Each Group" selects.
std::vector<Member> allButOne (const Result& result);
} // namespace DuplicateGroups
