#pragma once

#include "core/library/LibraryPreset.h"
#include "core/models/DeviceRecords.h"

#include <functional>
#include <vector>

// The complete, valid presets found in one block of bytes (for import).
struct PresetBatch
{
    struct Preset
    {
        juce::String name;
        std::vector<std::vector<unsigned char>> messages;
        int slot = -1;
    };

    std::vector<Preset> presets;
};

namespace MidiSysex
{
// Called with each listed preset's file and bytes while the scan holds them, in directory order.
using OnPresetBytes = std::function<void (const juce::File& file, const unsigned char* data, size_t size)>;

// Whether the instrument of `model` was seen sending checksums by a rule of its own. Its files,
// downloaded as it sent them, are then not called damaged for their checksums alone.
void setOwnChecksums (const DeviceInfo& model, bool own);
bool hasOwnChecksums (const DeviceInfo& model);

// True when a file's bytes are to be called damaged for the model: a part's checksum does not
// match, and the model's instrument is not known to compute checksums of its own.
bool isDamagedDump (const DeviceInfo& model, const unsigned char* data, size_t size);

// The listable presets of a folder (valid single-preset files of the model), in library order.
juce::Array<LibraryPreset> scanLibrary (const DeviceInfo& model, const juce::File& folder,
                                        const OnPresetBytes& onPresetBytes = {});

// The library record of one file, without checking that the file is valid.
LibraryPreset makeLibraryPreset (const DeviceInfo& model, const juce::File& file);

// Every complete, valid preset of the model in a block of bytes, with slot-info slots.
PresetBatch extractPresets (const DeviceInfo& model, const juce::MemoryBlock& block);

// Writes a copy of a single-preset file to `destination` with another preset name.
bool rewritePresetFile (const DeviceInfo& model, const juce::File& source, const juce::File& destination,
                        const juce::String& newName);
} // namespace MidiSysex
