#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// What a preset is on the instrument, independent of the slot it travels to: of every dump part
// the bytes from 6 (part count, part number, data) up to the checksum. The header, the slot
// address of a store message and the checksum are left out, so a preset sent to a slot and the
// same slot read back compare equal exactly when the instrument holds what was sent.
namespace PresetContent
{
using Dump = std::vector<std::vector<unsigned char>>;

// Same number of parts, and each part's bytes 6 up to the checksum equal.
bool sameContent (const Dump& a, const Dump& b);

// A SHA-256 of that content as 64 hex digits, for records that must recognise a preset later
// without holding all of it. Empty for an empty dump.
juce::String fingerprint (const Dump& dump);

// The SHA-256 of any bytes, as 64 lower-case hex digits.
juce::String sha256Hex (const std::vector<unsigned char>& bytes);
} // namespace PresetContent
