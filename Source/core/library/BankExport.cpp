/*
 * Builds one bank file by putting the sysex messages of each readable, valid preset one after
 * another, each optionally preceded by a slot-info message. exportBank composes the whole bank
 * first and writes it through ReplacedFiles only when at least two presets made it in.
 * exportStatusText turns the result into the status line. A file that cannot be read or is not a
 * valid preset of the model is counted as skipped and does not stop the export.
 */
#include "core/library/BankExport.h"
#include "core/library/LibraryOrder.h"

#include "core/library/FileInUse.h"
#include "core/library/PresetFileNames.h"
#include "core/library/ReplacedFiles.h"
#include "core/library/SafeFileWrite.h"
#include "core/platform/FolderFiles.h"
#include "core/protocol/MidiSysex.h"

#include <algorithm>

namespace BankExport
{
const char* const kSelectTwoToExportText = "Select at least two Library presets to export as a bank";

namespace
{
// The minimum that the tooFew status text also names as two.
constexpr int kMinimumBankSize = 2;

void append (juce::MemoryBlock& data, const std::vector<unsigned char>& message)
{
    data.append (message.data(), message.size());
}
} // namespace

Bank composeBank (const DeviceInfo& model, const juce::Array<LibraryPreset>& presets, bool preserveSlots)
{
    Bank bank;
    std::vector<unsigned char> bytes;

    for (const auto& preset : presets)
    {
        if (!FolderFiles::readWholeFile (preset.file, bytes))
        {
            ++bank.skipped;
            continue;
        }

        // The file is split into its messages so validation sees each part, and every part is then
        // appended exactly as it was read.
        const auto parts = MidiSysex::parseMessages (juce::MemoryBlock (bytes.data(), bytes.size()));

        if (!MidiSysex::isValidPresetDump (model, parts))
        {
            ++bank.skipped;
            continue;
        }

        // The slot comes from the file and not from the preset bytes; only a positive prefix adds
        // a slot-info message, so 0 or no prefix writes the preset on its own.
        const auto slot = TessaryData::getSlotPrefix (preset.file, model.numSlots);

        if (preserveSlots && slot > 0)
            append (bank.data, MidiSysex::buildSlotInfoMessage (model, slot));

        for (const auto& part : parts)
            append (bank.data, part);

        ++bank.written;
    }

    return bank;
}

bool anyHasSlotPrefix (const juce::Array<LibraryPreset>& presets, int numSlots)
{
    return std::any_of (presets.begin(), presets.end(),
                        [numSlots] (const LibraryPreset& preset)
                        { return TessaryData::getSlotPrefix (preset.file, numSlots) > 0; });
}

juce::File suggestedBankFile (const juce::File& startFolder, const juce::File& libraryFolder)
{
    return startFolder.getChildFile (PresetFileNames::legalFileName (libraryFolder.getFileName()) + ".syx");
}

ExportResult exportBank (const DeviceInfo& model, const juce::Array<LibraryPreset>& presets,
                         bool preserveSlots, const juce::File& destination)
{
    const auto bank = composeBank (model, presets, preserveSlots);
    ExportResult result;
    result.file = destination;
    result.written = bank.written;
    result.skipped = bank.skipped;

    // With fewer than two valid presets nothing is written and the destination stays as it was,
    // while the written and skipped counts are still reported.
    if (bank.written < kMinimumBankSize)
        result.outcome = ExportResult::Outcome::tooFew;
    else if (ReplacedFiles::replaceKeepingInBin (destination, bank.data.getData(), bank.data.getSize()) ==
             ReplacedFiles::Replaced::written)
        result.outcome = ExportResult::Outcome::exported;
    else
        result.outcome = ExportResult::Outcome::notWritten;

    return result;
}

juce::String exportStatusText (const ExportResult& result)
{
    switch (result.outcome)
    {
        case ExportResult::Outcome::exported:
        {
            auto text =
                "Exported " + juce::String (result.written) + " presets to " + result.file.getFullPathName();

            // The skipped count appears only when it is above zero: "Exported 5 presets to <path>
            // (2 skipped)".
            if (result.skipped > 0)
                text << " (" << result.skipped << " skipped)";

            return text;
        }
        case ExportResult::Outcome::tooFew:
            return "Fewer than two valid presets - nothing exported";
        case ExportResult::Outcome::notWritten:
            return "Couldn't write " + result.file.getFullPathName() + FileInUse::whyNotWritten (result.file);
    }

    // Reached only for an Outcome value outside the three cases of the enum.
    return {};
}
} // namespace BankExport
