#pragma once

#include "core/library/PresetFiles.h"

// Writing several library presets into one bank file, optionally with the slot each came from.
namespace BankExport
{
struct Bank
{
    juce::MemoryBlock data;
    int written = 0;
    int skipped = 0; // unreadable, or not one valid preset of the model
};

// The presets in order, each preceded by a slot-info message for its file's slot prefix when
// `preserveSlots` is set.
Bank composeBank (const DeviceInfo& model, const juce::Array<LibraryPreset>& presets, bool preserveSlots);

// Whether preserving slots would make a difference: some preset's file has a slot prefix.
bool anyHasSlotPrefix (const juce::Array<LibraryPreset>& presets, int numSlots);

// The file an export chooser suggests: the bank is named after the library folder.
juce::File suggestedBankFile (const juce::File& startFolder, const juce::File& libraryFolder);

struct ExportResult
{
    enum class Outcome
    {
        exported,
        tooFew,    // fewer than two valid presets: nothing written
        notWritten // the destination is as it was
    };

    Outcome outcome = Outcome::tooFew;
    juce::File file;
    int written = 0;
    int skipped = 0;
};

// Composes the bank and writes it to `destination`, replacing it only with the complete bank.
ExportResult exportBank (const DeviceInfo& model, const juce::Array<LibraryPreset>& presets,
                         bool preserveSlots, const juce::File& destination);

// The status line after an export.
juce::String exportStatusText (const ExportResult& result);

extern const char* const kSelectTwoToExportText;
} // namespace BankExport
