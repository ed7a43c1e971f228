#include "core/library/PresetFiles.h"

#include "core/library/LibraryOrder.h"
#include "core/library/SafeFileWrite.h"
#include "core/models/TessaryData.h"
#include "core/platform/FolderFiles.h"
#include "core/protocol/MidiSysex.h"
#include "core/protocol/SysexParts.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>

namespace MidiSysex
{
namespace
{
// Enough for the header, the category and the whole name field of a first part.
constexpr size_t kHeadSize = 64;
constexpr unsigned char kSlotInfoModel = 0x7d;
constexpr unsigned char kSlotInfo = 0x01;

// One flag per model id: set from the connection, read by scans on any thread.
std::array<std::atomic<bool>, 256> ownChecksums{};

int clampedLength (size_t size)
{
    return static_cast<int> (std::min<size_t> (size, INT_MAX));
}

// The record of a file whose first bytes are `head`: name and category only from a dump that
// starts at the first byte.
LibraryPreset presetFromHead (const DeviceInfo& model, const juce::File& file, const unsigned char* head,
                              size_t size)
{
    LibraryPreset preset;
    preset.file = file;

    const auto length = static_cast<int> (std::min (size, kHeadSize));
    const auto name = MidiSysex::readPresetName (model, head, length);
    preset.name = name ? *name : file.getFileNameWithoutExtension();

    preset.category =
        MidiSysex::readPresetCategory (model, head, length).value_or (TessaryData::kUnknownCategory);
    return preset;
}

bool isSlotInfo (const DeviceInfo& model, const std::vector<unsigned char>& message)
{
    return message.size() >= 10 && message[1] == model.manufacturerId && message[2] == kSlotInfoModel &&
           message[4] == kSlotInfo;
}

int slotOfSlotInfo (const std::vector<unsigned char>& message)
{
    return (((message[6] & 7) << 7) | message[7]) + 1;
}
} // namespace

void setOwnChecksums (const DeviceInfo& model, bool own)
{
    ownChecksums[model.modelId] = own;
}

bool hasOwnChecksums (const DeviceInfo& model)
{
    return ownChecksums[model.modelId];
}

bool isDamagedDump (const DeviceInfo& model, const unsigned char* data, size_t size)
{
    return !hasOwnChecksums (model) && !SysexParts::checksumsMatch (data, size);
}

juce::Array<LibraryPreset> scanLibrary (const DeviceInfo& model, const juce::File& folder,
                                        const OnPresetBytes& onPresetBytes)
{
    if (!folder.isDirectory())
        return {};

    struct Entry
    {
        LibraryPreset preset;
        int prefix;
    };

    std::vector<Entry> entries;
    const auto folderPath = juce::File::addTrailingSeparator (folder.getFullPathName());

    // Each file is read once: the validity check and the name both come from the same bytes.
    const auto onFile = [&] (const juce::String& name, const unsigned char* data, size_t size)
    {
        if (!SysexParts::holdsExactlyOneDump (model, data, size))
            return;

        const auto file = juce::File::createFileWithoutCheckingPath (folderPath + name);

        // A prefix starts with a digit; most names do not and need no parsing.
        const auto prefix = juce::CharacterFunctions::isDigit (name[0])
                                ? TessaryData::getSlotPrefix (file, model.numSlots)
                                : -1;
        entries.push_back ({presetFromHead (model, file, data, size), prefix});
        entries.back().preset.damaged = isDamagedDump (model, data, size);
        if (onPresetBytes)
            onPresetBytes (file, data, size);
    };

    FolderFiles::forEachFile (folder, "*.syx", onFile);

    // The prefixes are read once per file rather than on every comparison.
    std::sort (entries.begin(), entries.end(),
               [] (const Entry& a, const Entry& b)
               {
                   return TessaryData::comesBeforeInLibrary (a.prefix, a.preset.name,
                                                             a.preset.file.getFullPathName(), b.prefix,
                                                             b.preset.name, b.preset.file.getFullPathName());
               });

    juce::Array<LibraryPreset> presets;
    presets.ensureStorageAllocated (static_cast<int> (entries.size()));

    for (auto& entry : entries)
        presets.add (std::move (entry.preset));

    return presets;
}

LibraryPreset makeLibraryPreset (const DeviceInfo& model, const juce::File& file)
{
    unsigned char head[kHeadSize]{};
    size_t size = 0;
    juce::FileInputStream in (file);

    if (in.openedOk())
        size = static_cast<size_t> (std::max (0, in.read (head, static_cast<int> (kHeadSize))));

    return presetFromHead (model, file, head, size);
}

PresetBatch extractPresets (const DeviceInfo& model, const juce::MemoryBlock& block)
{
    PresetBatch batch;
    std::vector<std::vector<unsigned char>> pending;
    size_t expectedParts = 0;
    int announcedSlot = -1;
    int currentSlot = -1;

    for (auto& message : MidiSysex::parseMessages (block))
    {
        if (isSlotInfo (model, message))
        {
            const auto slot = slotOfSlotInfo (message);

            if (slot >= 1 && slot <= model.numSlots)
                announcedSlot = slot;

            continue;
        }

        if (!MidiSysex::matchesHeaderSignature (model, message.data(), clampedLength (message.size())))
            continue;

        const size_t partCount = message[6];
        const size_t partNumber = message[7];

        if (!pending.empty() && partCount != expectedParts)
            pending.clear();

        if (partNumber != pending.size() + 1)
        {
            pending.clear();

            if (partNumber != 1)
                continue;
        }

        if (pending.empty())
        {
            expectedParts = partCount;
            currentSlot = announcedSlot;
            announcedSlot = -1;
        }

        pending.push_back (std::move (message));

        if (pending.size() < expectedParts)
            continue;

        if (MidiSysex::isValidPresetDump (model, pending))
        {
            const auto& first = pending.front();
            auto name = MidiSysex::readPresetName (model, first.data(), clampedLength (first.size()));

            // A name of spaces only would leave the preset without a usable file name on import.
            if (!name.has_value() || name->isEmpty())
                name = "Preset " + juce::String (batch.presets.size() + 1);

            batch.presets.push_back ({*name, std::move (pending), currentSlot});
        }

        pending.clear();
        currentSlot = -1;
    }

    return batch;
}

bool rewritePresetFile (const DeviceInfo& model, const juce::File& source, const juce::File& destination,
                        const juce::String& newName)
{
    std::vector<unsigned char> bytes;

    if (!FolderFiles::readWholeFile (source, bytes))
        return false;

    auto parts = MidiSysex::parseMessages (juce::MemoryBlock (bytes.data(), bytes.size()));

    if (!MidiSysex::isValidPresetDump (model, parts) ||
        parts.front().size() < static_cast<size_t> (model.nameOffset + model.nameLength))
        return false;

    // The checksum moves by what the name adds or takes away, so that a file whose checksum did
    // not match keeps showing it (nothing is repaired on the way) and a checksum of the
    // instrument's own rule keeps its offset.
    auto& first = parts.front();
    const auto nameSum = [&]
    {
        unsigned int sum = 0;
        for (int i = 0; i < model.nameLength; ++i)
            sum += first[static_cast<size_t> (model.nameOffset + i)];
        return sum;
    };
    const auto before = nameSum();
    MidiSysex::overwriteDumpName (model, first, newName);
    auto& checksum = first[first.size() - 2];
    checksum = static_cast<unsigned char> ((checksum + nameSum() - before) & 0x7f);

    juce::MemoryBlock data;

    for (const auto& part : parts)
        data.append (part.data(), part.size());

    return writeFileSafely (destination, data);
}
} // namespace MidiSysex
