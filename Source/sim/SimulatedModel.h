#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// What a simulated instrument knows about itself. Deliberately separate from the program's own
// device descriptions, so that a mistake there is not mirrored here.
struct SimulatedModel
{
    juce::String name;
    uint8_t manufacturerId = 0x3e;
    uint8_t modelId = 0;
    uint8_t deviceId = 0x00;
    int numSlots = 360;
    int nameOffset = 10;
    int nameLength = 24;
    int numCategories = 19;

    static SimulatedModel halvorn();
    static SimulatedModel delva();
};

using SysexBytes = std::vector<unsigned char>;
using SysexParts = std::vector<SysexBytes>;

namespace SimulatedSysex
{
// The instrument's checksum: 7-bit sum of everything between 0xF0 and the checksum byte.
unsigned char checksumOf (const unsigned char* message, size_t size);
bool hasValidChecksum (const SysexBytes& message);

// F0, manufacturer, model, device, command, 0x00, payload, checksum, F7.
SysexBytes frame (const SimulatedModel& model, unsigned char command, const SysexBytes& payload,
                  unsigned char deviceId);

// A realistic preset dump: `numParts` parts of a few hundred bytes, the name and category in
// part 1, deterministic pseudo-random sound data elsewhere.
SysexParts makePreset (const SimulatedModel& model, const juce::String& name, int category, int numParts,
                       uint32_t seed);

// A name and category for the n-th demo preset: varied, readable and spread over all categories.
juce::String presetNameFor (int n);
int categoryFor (int n, int numCategories);
} // namespace SimulatedSysex
