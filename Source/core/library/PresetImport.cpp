/*
 * Turns chosen files into preset files inside a library folder. readImportSource reads each file
 * up to kMaxImportFileSize, and splitImportSource lets each catalogue model in turn try to extract
 * presets, making one ImportItem per sendable preset. writeImportItem puts each item into the
 * folder without replacing anything there, and importPresets tallies the outcomes in ImportCounts.
 * importStatusText then turns those counts into one status line. Duplicates are recognised by
 * comparing bytes with the clashing file and with its numbered siblings.
 */
#include "core/library/PresetImport.h"

#include "core/library/FileChooserFolder.h"
#include "core/library/PresetFileNames.h"
#include "core/library/PresetFiles.h"
#include "core/library/SafeFileWrite.h"
#include "core/models/DeviceCatalog.h"
#include "core/platform/FolderFiles.h"
#include "core/protocol/MidiSysex.h"

#include <algorithm>

namespace PresetImport
{
const char* const kNoImportFolderText = "Choose an available library folder before importing";

namespace
{
// Tries at a name taken by someone else each time before the import gives up on an item.
constexpr int kNameAttempts = 8;

// Concatenates the parts in order, which is exactly the content of a single-preset file.
juce::MemoryBlock joinParts (const std::vector<std::vector<unsigned char>>& parts)
{
    juce::MemoryBlock data;

    for (const auto& part : parts)
        data.append (part.data(), part.size());

    return data;
}

bool holdsExactly (const juce::File& file, const juce::MemoryBlock& data)
{
    // Most clashes differ in size, which spares reading them.
    if (!file.existsAsFile() || file.getSize() != static_cast<juce::int64> (data.getSize()))
        return false;

    // The size is checked again because the file can change between getSize and the read.
    // std::equal then reads only bytes.size() bytes from `data`.
    std::vector<unsigned char> bytes;
    return FolderFiles::readWholeFile (file, bytes) && bytes.size() == data.getSize() &&
           std::equal (bytes.begin(), bytes.end(), static_cast<const unsigned char*> (data.getData()));
}

// The numbered names earlier imports of a clashing file were given: Pad(2).syx, Pad(3).syx, ...
// as long as they exist.
bool numberedSiblingHolds (const juce::File& target, const juce::MemoryBlock& data)
{
    // The numbering matches the "Name(2).syx" pattern. getFileExtension keeps the dot. The search
    // stops at the first missing number: if Pad(2).syx is gone, Pad(3).syx is not looked at.
    const auto stem = target.getFileNameWithoutExtension();
    const auto extension = target.getFileExtension();

    for (int number = 2;; ++number)
    {
        const auto sibling = FolderFiles::childFile (target.getParentDirectory(),
                                                     stem + "(" + juce::String (number) + ")" + extension);

        if (!sibling.exists())
            return false;

        if (holdsExactly (sibling, data))
            return true;
    }
}

// A renamed write counts both as renamed and as imported, so `imported` is the total number of
// files written.
void count (ImportCounts& counts, ImportWrite write)
{
    switch (write)
    {
        case ImportWrite::renamed:
            ++counts.renamed;
            ++counts.imported;
            break;
        case ImportWrite::imported:
            ++counts.imported;
            break;
        case ImportWrite::duplicate:
            ++counts.duplicates;
            break;
        case ImportWrite::failed:
            ++counts.failed;
            break;
    }
}
} // namespace

ImportSource splitImportSource (const juce::File& chosen, const juce::MemoryBlock& bytes)
{
    ImportSource source;

    // The first model with at least one valid preset decides the result, and later models are
    // never tried. This holds even when all of that model's presets are too long and no items
    // remain.
    for (const auto& model : DeviceCatalog::getModels())
    {
        auto batch = MidiSysex::extractPresets (model.info, bytes);

        if (batch.presets.empty())
            continue;

        source.kind = ImportSource::Kind::presets;
        source.model = model.info.name;
        source.modelId = model.info.modelId;

        // The library lists only .syx files; a preset imported under another extension would be
        // counted but never shown.
        if (batch.presets.size() == 1)
        {
            // A single preset takes the chosen file's name with the preset extension; its slot and
            // its preset name are not used.
            const auto& preset = batch.presets.front();
            if (MidiSysex::fitsSendableMessages (preset.messages))
                source.items.push_back ({FileChooserFolder::withPresetExtension (chosen).getFileName(),
                                         joinParts (preset.messages)});
            else
                ++source.tooLong;
            return source;
        }

        // Positions count every preset, skipped ones included, so the third preset of a bank falls
        // back to "Preset 3" even when the second one was left out.
        int position = 0;

        for (const auto& preset : batch.presets)
        {
            const auto fallback = "Preset " + juce::String (++position);
            if (!MidiSysex::fitsSendableMessages (preset.messages))
            {
                ++source.tooLong;
                continue;
            }
            // Slot 12 named "Warm Pad" gives "012_Warm Pad.syx". A preset without a slot (-1) gets
            // no prefix.
            source.items.push_back ({PresetFileNames::formatSlotPrefix (preset.slot) +
                                         PresetFileNames::legalFileNameOr (preset.name, fallback) + ".syx",
                                     joinParts (preset.messages)});
        }

        return source;
    }

    return source;
}

ImportSource readImportSource (const juce::File& chosen)
{
    std::vector<unsigned char> bytes;

    // A file over the limit is reported as incompatible, not as failed, and none of it is kept.
    switch (FolderFiles::readFileUpTo (chosen, kMaxImportFileSize, bytes))
    {
        case FolderFiles::ReadResult::ok:
            return splitImportSource (chosen, juce::MemoryBlock (bytes.data(), bytes.size()));
        case FolderFiles::ReadResult::tooLarge:
            return {ImportSource::Kind::incompatible, {}, {}, -1};
        case FolderFiles::ReadResult::unreadable:
            break;
    }

    // Unreadable sources have no items; importPresets counts them as failed.
    return {ImportSource::Kind::unreadable, {}, {}, -1};
}

ImportWrite writeImportItem (const juce::File& folder, const ImportItem& item)
{
    auto target = FolderFiles::childFile (folder, item.fileName);
    auto result = ImportWrite::imported;

    // A name taken between the look and the write (another window saving into the folder) is
    // looked at again: the file there is never replaced.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt)
    {
        if (target.exists())
        {
            // Identical bytes under this name, or under one of its numbered names from an earlier
            // import, mean nothing needs writing.
            if (holdsExactly (target, item.data) || numberedSiblingHolds (target, item.data))
                return ImportWrite::duplicate;

            target = FolderFiles::nonexistentSibling (target);
            result = ImportWrite::renamed;
        }

        // When writeNewFileSafely finds the name taken, the loop comes back to the exists check
        // with the same target. After kNameAttempts such clashes the item counts as failed.
        switch (writeNewFileSafely (target, item.data.getData(), item.data.getSize()))
        {
            case NewFile::written:
                return result;
            case NewFile::failed:
                return ImportWrite::failed;
            case NewFile::nameTaken:
                break;
        }
    }
    return ImportWrite::failed;
}

std::optional<ImportCounts> importPresets (const juce::Array<juce::File>& chosen, const juce::File& folder,
                                           int shownModelId)
{
    // Returning nothing lets the caller tell a missing folder apart from an import that wrote
    // nothing.
    if (!folder.isDirectory())
        return std::nullopt;

    ImportCounts counts;

    for (const auto& file : chosen)
    {
        const auto source = readImportSource (file);

        // Only sources with no items have these kinds, so these counts are per chosen file, not
        // per preset.
        if (source.kind == ImportSource::Kind::unreadable)
            ++counts.failed;
        else if (source.kind == ImportSource::Kind::incompatible)
            ++counts.incompatible;

        // Too-long presets are added even when other presets of the same file are written.
        counts.tooLong += source.tooLong;

        for (const auto& item : source.items)
        {
            const auto write = writeImportItem (folder, item);
            count (counts, write);
            // Duplicates and failures are not counted against another model. When several other
            // models occur, otherModelName holds the last one written.
            const auto written = write == ImportWrite::imported || write == ImportWrite::renamed;
            if (written && shownModelId >= 0 && source.modelId != shownModelId)
            {
                ++counts.otherModel;
                counts.otherModelName = source.model;
            }
        }
    }

    return counts;
}

juce::String importFolderLabel (const juce::File& folder)
{
    const auto name = folder.getFileName();
    // A root folder has an empty file name, so its full path is shown instead.
    return name.isNotEmpty() ? name : folder.getFullPathName();
}

juce::String importStatusText (const ImportCounts& counts, const juce::String& label)
{
    const auto presets = [] (int n) { return juce::String (n) + (n == 1 ? " preset" : " presets"); };
    // True only when every written preset belongs to another model, for example 2 imported and
    // otherModel 2.
    const auto onlyOtherModel = counts.imported > 0 && counts.otherModel == counts.imported;

    // Files that the library does not list are named as such, or the user looks for them in vain.
    juce::String text;
    if (counts.imported == 0)
        text = "No new files imported into " + label;
    else if (onlyOtherModel)
        text = "Imported " + juce::String (counts.imported) + " " + counts.otherModelName +
               (counts.imported == 1 ? " preset" : " presets") + " into " + label + " - listed when a " +
               counts.otherModelName + " is connected";
    else
        text = "Imported " + juce::String (counts.imported) + (counts.imported == 1 ? " file" : " files") +
               " into " + label;

    juce::StringArray details;

    // With 4 imported and otherModel 1, this adds "1 preset for the <model name>, not listed".
    if (counts.otherModel > 0 && !onlyOtherModel)
        details.add (presets (counts.otherModel) + " for the " + counts.otherModelName + ", not listed");

    if (counts.renamed > 0)
        details.add (juce::String (counts.renamed) + " renamed");

    if (counts.duplicates > 0)
        details.add (juce::String (counts.duplicates) + " duplicates removed");

    if (counts.incompatible > 0)
        details.add (juce::String (counts.incompatible) + " incompatible");

    if (counts.failed > 0)
        details.add (juce::String (counts.failed) + " failed");

    // The reason text comes from MidiSysex, so it matches the wording used elsewhere for parts
    // that are too long.
    if (counts.tooLong > 0)
        details.add (juce::String (counts.tooLong) + " not imported: " + MidiSysex::partTooLongReason());

    if (!details.isEmpty())
        text << " (" << details.joinIntoString (", ") << ")";

    return text;
}
} // namespace PresetImport
