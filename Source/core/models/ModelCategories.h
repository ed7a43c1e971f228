#pragma once

#include <array>

// Both models' category names, indexed by the category byte on the wire. Constant data, so that
// descriptions built while the program starts up can read it.
namespace ModelCategories
{
inline constexpr std::array<const char*, 19> names{
    "Uncategorized", "Synth", "Pad",  "Keys",  "Lead",  "Bass", "Organ", "Brass",    "Mallets", "Percussive",
    "Drum",          "Gated", "Atmo", "Vocal", "Noise", "FX",   "Arp",   "Sequence", "Chord"};
} // namespace ModelCategories
