#pragma once

// Where every preset is, by its content: the instrument's true slots (read from the simulator, not
// through the program), the library folder with its backup folders, and the snapshot store (each
// kept file and each pack, read as bytes on disk, not through the store's records).
#include "core/models/DeviceRecords.h"
#include "sim/InstrumentSimulator.h"

#include <map>
#include <set>

namespace Soak
{
using Fingerprint = juce::String;

struct Census
{
    std::map<int, Fingerprint> slots; // filled slots of the instrument
    std::set<Fingerprint> library;    // every preset file below the library folder
    std::set<Fingerprint> snapshots;  // every kept preset below the snapshot folder, packs too
    // The change folders (full paths) that hold each kept preset.
    std::map<Fingerprint, std::set<juce::String>> keptIn;
    juce::StringArray brokenFiles; // library files that do not hold exactly one whole preset
    // Kept files that do not hold a whole preset in a change folder without a pack (a copy a crash
    // cut short is read from its pack).
    juce::StringArray brokenKeptFiles;

    bool holds (const Fingerprint& preset) const;
    std::set<Fingerprint> everything() const;
};

// The instrument's slots given by their dumps (a crash soak keeps them in a file).
using SlotDumps = std::map<int, Fingerprint>;

Census takeCensus (const InstrumentSimulator& instrument, const DeviceInfo& model, const juce::File& library,
                   const juce::File& snapshots);
Census takeCensus (const SlotDumps& slots, const DeviceInfo& model, const juce::File& library,
                   const juce::File& snapshots);

// The content of the instrument's slot as the program compares presets; empty when the slot is.
Fingerprint slotContent (const InstrumentSimulator& instrument, int slot);
// The content of a file holding one preset of the model; empty otherwise.
Fingerprint fileContent (const DeviceInfo& model, const juce::File& file);
} // namespace Soak
