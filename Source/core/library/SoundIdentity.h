#pragma once

#include "core/library/PresetFiles.h"
#include "core/models/DeviceRecords.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

// Whether a preset on the instrument also exists as a library file. Two presets are the same
// sound when every dump part is equal from byte 6 (part count, part number, data) up to the
// checksum; the loose match leaves the name field out, so the same sound under another name is
// recognised too. Both are kept as 128-bit keys, so that thousands of files are compared by
// lookup instead of byte by byte.
namespace SoundIdentity
{
using Dump = std::vector<std::vector<unsigned char>>;

struct Key
{
    uint64_t high = 0;
    uint64_t low = 0;

    bool operator== (const Key& other) const { return high == other.high && low == other.low; }
    bool operator!= (const Key& other) const { return !(*this == other); }
};

struct KeyHash
{
    size_t operator() (const Key& key) const { return static_cast<size_t> (key.high ^ (key.low * 31)); }
};

struct Fingerprint
{
    Key exact;
    Key loose; // the same without the name field
    bool valid = false;
};

// Of a dump as it arrived or is sent (one message per part).
Fingerprint ofDump (const DeviceInfo& model, const Dump& dump);

// Of a file's bytes, read in place: every F0 ... F7 message a part.
Fingerprint ofFileBytes (const DeviceInfo& model, const unsigned char* data, size_t size);

enum class Mark
{
    none,                // not compared (empty, or not read yet)
    saved,               // an identical file exists
    savedUnderOtherName, // a file holds the same sound under another name
    notInLibrary
};

struct Match
{
    Mark mark = Mark::notInLibrary;
    juce::File file; // the file found, when one was
};

// The library's presets by sound. A later file with the same sound does not replace an earlier
// one, so what a slot is matched with does not depend on how often the sound was saved; a file
// added again (written over) is known by its new sound only.
class LibraryIndex
{
public:
    // A file that may have been added before.
    void add (const juce::File& file, const Fingerprint& fingerprint);
    // A file listed once by a folder scan: not looked for among the earlier ones.
    void addListed (const juce::File& file, const Fingerprint& fingerprint);
    Match find (const Fingerprint& fingerprint) const;
    int size() const { return current; }

private:
    struct Entry
    {
        juce::File file;
        Fingerprint fingerprint;
        bool current = true;
    };

    void forget (size_t entry);
    void relink (std::unordered_map<Key, size_t, KeyHash>& keys, const Key& key, bool exactKey);

    std::vector<Entry> entries;
    // The first current entry of each key.
    std::unordered_map<Key, size_t, KeyHash> exact;
    std::unordered_map<Key, size_t, KeyHash> loose;
    int current = 0;
};

// Lists a folder as MidiSysex::scanLibrary does and adds each listed preset to `index` from the
// same bytes, so that no file is read twice.
juce::Array<LibraryPreset> scanAndIndex (const DeviceInfo& model, const juce::File& folder,
                                         LibraryIndex& index);

// Adds one file (a preset just saved); false when it does not hold exactly one preset of the model.
bool addFile (const DeviceInfo& model, const juce::File& file, LibraryIndex& index);
} // namespace SoundIdentity
