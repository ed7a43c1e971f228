#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>
#include <vector>

// Importing preset and bank files from anywhere into a library folder: each preset becomes one
// file, identical files are not written twice and name clashes get numbered names.
namespace PresetImport
{
// No preset or bank file comes near this; a larger file is not read at all.
constexpr size_t kMaxImportFileSize = 16 * 1024 * 1024;

struct ImportCounts
{
    int imported = 0;
    int renamed = 0;
    int duplicates = 0;
    int incompatible = 0;
    int failed = 0;
    // Imported presets of another model than the one the library shows: on disk, not listed.
    int otherModel = 0;
    juce::String otherModelName;
    // Presets left out because a part is longer than MIDI can send in one message.
    int tooLong = 0;
};

// One preset to write: the file name it asks for and its dump parts, nothing around them.
struct ImportItem
{
    juce::String fileName;
    juce::MemoryBlock data;
};

// What one chosen file holds.
struct ImportSource
{
    enum class Kind
    {
        presets,
        unreadable,
        incompatible // no preset of any model, or too large to be a preset file
    };

    Kind kind = Kind::incompatible;
    std::vector<ImportItem> items;
    juce::String model; // the name of the model whose presets these are
    int modelId = -1;
    int tooLong = 0; // presets of that model left out: they could never be sent
};

// Splits the bytes of a chosen file into presets of the first model of the catalogue that has
// any. A single preset keeps the chosen file's name (with the ".syx" the library lists); the
// presets of a bank are named slot prefix + legal preset name + ".syx". A preset with a part longer
// than one sendable message is counted, not kept.
ImportSource splitImportSource (const juce::File& chosen, const juce::MemoryBlock& bytes);

// Reads a chosen file (at most kMaxImportFileSize bytes of it) and splits it.
ImportSource readImportSource (const juce::File& chosen);

enum class ImportWrite
{
    imported,
    renamed,   // imported under a numbered name because another file had the name
    duplicate, // the folder already holds these bytes under that name: nothing written
    failed     // nothing written
};

// Writes one preset into `folder`.
ImportWrite writeImportItem (const juce::File& folder, const ImportItem& item);

// Imports every chosen file into `folder`, in order, counting the presets of models other than
// the library's (`shownModelId`, -1 for none) apart. Nothing when `folder` is not an existing
// folder.
std::optional<ImportCounts> importPresets (const juce::Array<juce::File>& chosen, const juce::File& folder,
                                           int shownModelId = -1);

// How the status line and the chooser's title name the folder: its name, or its full path for a
// root folder.
juce::String importFolderLabel (const juce::File& folder);

// "Imported 3 files into Pads (1 renamed, 2 duplicates removed)".
juce::String importStatusText (const ImportCounts& counts, const juce::String& label);

extern const char* const kNoImportFolderText;
} // namespace PresetImport
