/*
 * Computes 128-bit fingerprints of preset dumps and looks them up in an index of library files.
 * FingerprintBuilder feeds each sysex message, minus its first six and last two bytes, into two
 * Hashers: one for everything but the first message's name field, one for the name field alone. It
 * then joins the two keys into the exact key. LibraryIndex maps both keys to entries in a list of
 * files. A lookup reports a sound as saved when the exact key matches, and as saved under another
 * name when only the loose key does.
 */
#include "core/library/SoundIdentity.h"

#include "core/platform/FolderFiles.h"
#include "core/protocol/SysexParts.h"

#include <algorithm>
#include <cstring>

namespace SoundIdentity
{
namespace
{
// Bytes of each message before this offset are left out of both keys.
constexpr size_t contentStart = 6;

uint64_t rotateLeft (uint64_t value, int bits)
{
    // bits must be between 1 and 63, since a shift by 64 is undefined in C++. The callers pass 31
    // and 27.
    return (value << bits) | (value >> (64 - bits));
}

uint64_t finalMix (uint64_t value)
{
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ULL;
    value ^= value >> 33;
    return value;
}

// Two independent 64-bit lanes over a stream of bytes, eight at a time: a library of any size
// keys without two sounds meeting by chance, at little more than the cost of reading the bytes.
class Hasher
{
public:
    void add (const unsigned char* data, size_t size)
    {
        // total counts every byte added, length prefixes included, and finish mixes it in.
        total += size;
        // Bytes left over from an earlier call are topped up to eight first, so the mixed words do
        // not depend on how the input is split. Adding 3 bytes and then 5 mixes the same word as
        // adding all 8 at once.
        if (pendingCount > 0)
        {
            const auto taken = std::min (size, sizeof (pending) - pendingCount);
            std::memcpy (pending + pendingCount, data, taken);
            pendingCount += taken;
            data += taken;
            size -= taken;
            if (pendingCount < sizeof (pending))
                return;
            mix (load (pending));
            pendingCount = 0;
        }
        for (; size >= sizeof (pending); data += sizeof (pending), size -= sizeof (pending))
            mix (load (data));
        // Fewer than eight bytes are left, and nothing is pending.
        std::memcpy (pending, data, size);
        pendingCount = size;
    }

    void addLength (size_t length)
    {
        // The length goes in as four big-endian bytes, so only its low 32 bits count.
        const unsigned char bytes[4]{
            static_cast<unsigned char> (length >> 24), static_cast<unsigned char> (length >> 16),
            static_cast<unsigned char> (length >> 8), static_cast<unsigned char> (length)};
        add (bytes, sizeof (bytes));
    }

    Key finish()
    {
        uint64_t tail = 0;
        for (size_t i = 0; i < pendingCount; ++i)
            tail |= uint64_t (pending[i]) << (8 * i);
        // The leftover count sits in the top byte, so tails of equal value but different length
        // differ. One zero byte gives the word 0x01 << 56, and two zero bytes give 0x02 << 56.
        mix (tail ^ (uint64_t (pendingCount) << 56));
        mix (static_cast<uint64_t> (total));
        const auto high = finalMix (a);
        // The low half mixes b with the finished high half, so each half depends on both lanes.
        return {high, finalMix (b ^ high)};
    }

private:
    static uint64_t load (const unsigned char* bytes)
    {
        uint64_t word;
        // memcpy reads the eight bytes whatever their alignment, in the machine's byte order.
        std::memcpy (&word, bytes, sizeof (word));
        return word;
    }

    void mix (uint64_t word)
    {
        a = rotateLeft (a ^ (word * 0x87c37b91114253d5ULL), 31) * 0x4cf5ad432745937fULL;
        b = rotateLeft (b ^ (word * 0x9e3779b97f4a7c15ULL), 27) * 0xc2b2ae3d27d4eb4fULL + 0x52dce729ULL;
    }

    uint64_t a = 0x6a09e667f3bcc908ULL;
    uint64_t b = 0xbb67ae8584caa73bULL;
    unsigned char pending[8]{};
    size_t pendingCount = 0;
    size_t total = 0;
};

// Both keys of a dump given as parts in order (start, size of each message).
// The loose key hashes the content without the name field; the exact key joins it with the name
// field's own hash, so that the bytes are gone through once. The name field sits at the same place
// in every first part, so equal loose content and equal name bytes mean equal content.
class FingerprintBuilder
{
public:
    explicit FingerprintBuilder (const DeviceInfo& modelToUse)
        : model (modelToUse)
    {
    }

    void addPart (const unsigned char* part, size_t size)
    {
        // Each message loses its first six and last two bytes, and one shorter than eight bytes
        // has no content. A 20-byte message gives end 18 and length 12; a 7-byte one gives end 6
        // and length 0.
        const auto end = size >= contentStart + 2 ? size - 2 : contentStart;
        const auto length = end - std::min (end, contentStart);
        // The length goes into the loose key even when it is 0, so the same bytes split into
        // messages differently give different keys.
        loose.addLength (length);

        if (length > 0 && isFirst)
        {
            // The name field is clamped into the content, so an offset or length reaching outside
            // it hashes a shorter name. With content 6..18, nameOffset 10 and nameLength 12, the
            // name bytes are 10..18 and the loose key gets 6..10.
            const auto nameStart =
                std::clamp (static_cast<size_t> (std::max (0, model.nameOffset)), contentStart, end);
            const auto nameEnd =
                std::clamp (nameStart + static_cast<size_t> (std::max (0, model.nameLength)), nameStart, end);
            loose.add (part + contentStart, nameStart - contentStart);
            loose.add (part + nameEnd, end - nameEnd);
            name.add (part + nameStart, nameEnd - nameStart);
        }
        else if (length > 0)
        {
            loose.add (part + contentStart, length);
        }
        // isFirst is cleared even after an empty first message, so the name field is only ever
        // taken from the first message.
        isFirst = false;
        ++parts;
    }

    Fingerprint finish()
    {
        // A dump with no messages gives an invalid fingerprint, which the index neither stores nor
        // matches.
        if (parts == 0)
            return {};
        const auto looseKey = loose.finish();
        const auto nameKey = name.finish();
        Hasher joined;
        // The exact key hashes both keys' bytes in a fixed order, so it changes when either the
        // loose content or the name changes.
        for (const auto word : {looseKey.high, looseKey.low, nameKey.high, nameKey.low})
        {
            unsigned char bytes[8];
            std::memcpy (bytes, &word, sizeof (bytes));
            joined.add (bytes, sizeof (bytes));
        }
        return {joined.finish(), looseKey, true};
    }

private:
    const DeviceInfo& model;
    Hasher loose, name;
    bool isFirst = true;
    int parts = 0;
};
} // namespace

Fingerprint ofDump (const DeviceInfo& model, const Dump& dump)
{
    FingerprintBuilder builder (model);
    for (const auto& part : dump)
        builder.addPart (part.data(), part.size());
    return builder.finish();
}

Fingerprint ofFileBytes (const DeviceInfo& model, const unsigned char* data, size_t size)
{
    FingerprintBuilder builder (model);
    SysexParts::forEachMessage (data, size,
                                [&builder] (const unsigned char* start, size_t length)
                                {
                                    builder.addPart (start, length);
                                    return true;
                                });
    return builder.finish();
}

void LibraryIndex::add (const juce::File& file, const Fingerprint& fingerprint)
{
    // Any current entry for the same file is retired first. Re-adding an edited file therefore
    // replaces its old fingerprint instead of keeping both.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].current && entries[i].file == file)
            forget (i);
    addListed (file, fingerprint);
}

// Unlike add, this retires no earlier entry of the file; scanAndIndex calls it once for each file
// it lists.
void LibraryIndex::addListed (const juce::File& file, const Fingerprint& fingerprint)
{
    if (!fingerprint.valid)
        return;
    const auto entry = entries.size();
    entries.push_back ({file, fingerprint, true});
    // emplace leaves an existing key alone, so the first entry added under a key holds it. Later
    // entries with that key wait in the list until relink hands it on.
    exact.emplace (fingerprint.exact, entry);
    loose.emplace (fingerprint.loose, entry);
    ++current;
}

void LibraryIndex::forget (size_t entry)
{
    // Entries are only marked, never erased, so the indices held in the maps stay valid.
    entries[entry].current = false;
    --current;
    const auto& fingerprint = entries[entry].fingerprint;
    // A key is handed on only when this entry held it; if another entry holds it, that entry keeps
    // it.
    if (const auto found = exact.find (fingerprint.exact); found != exact.end() && found->second == entry)
        relink (exact, fingerprint.exact, true);
    if (const auto found = loose.find (fingerprint.loose); found != loose.end() && found->second == entry)
        relink (loose, fingerprint.loose, false);
}

void LibraryIndex::relink (std::unordered_map<Key, size_t, KeyHash>& keys, const Key& key, bool exactKey)
{
    // Another file of the same sound takes the key over, if there is one.
    keys.erase (key);
    // The scan covers the whole list, retired entries included, so forgetting costs time in
    // proportion to every entry ever added.
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& other = entries[i];
        if (other.current && (exactKey ? other.fingerprint.exact : other.fingerprint.loose) == key)
        {
            keys.emplace (key, i);
            return;
        }
    }
}

Match LibraryIndex::find (const Fingerprint& fingerprint) const
{
    if (!fingerprint.valid)
        return {Mark::none, {}};
    // The exact key is tried first, so an identical sound reports saved even when another file
    // matches only loosely.
    if (const auto found = exact.find (fingerprint.exact); found != exact.end())
        return {Mark::saved, entries[found->second].file};
    if (const auto found = loose.find (fingerprint.loose); found != loose.end())
        return {Mark::savedUnderOtherName, entries[found->second].file};
    return {Mark::notInLibrary, {}};
}

juce::Array<LibraryPreset> scanAndIndex (const DeviceInfo& model, const juce::File& folder,
                                         LibraryIndex& index)
{
    return MidiSysex::scanLibrary (model, folder,
                                   [&] (const juce::File& file, const unsigned char* data, size_t size)
                                   { index.addListed (file, ofFileBytes (model, data, size)); });
}

bool addFile (const DeviceInfo& model, const juce::File& file, LibraryIndex& index)
{
    std::vector<unsigned char> bytes;
    // Only a file holding exactly one dump of the model is fingerprinted. Otherwise the index is
    // left as it was and the result is false.
    if (!FolderFiles::readWholeFile (file, bytes) ||
        !SysexParts::holdsExactlyOneDump (model, bytes.data(), bytes.size()))
        return false;
    index.add (file, ofFileBytes (model, bytes.data(), bytes.size()));
    return true;
}
} // namespace SoundIdentity
