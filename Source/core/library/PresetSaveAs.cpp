#include "core/library/PresetSaveAs.h"

#include "core/library/FileInUse.h"
#include "core/library/PresetFileNames.h"
#include "core/library/ReplacedFiles.h"
#include "core/library/SafeFileWrite.h"
#include "core/platform/FolderFiles.h"

namespace PresetSaveAs
{
juce::File saveAsSuggestion (const juce::File& folder, const LibraryPreset& preset)
{
    return FolderFiles::childFile (
        folder,
        PresetFileNames::legalFileNameOr (preset.name, preset.file.getFileNameWithoutExtension()) + ".syx");
}

bool savePresetCopy (const juce::File& source, const juce::File& destination)
{
    std::vector<unsigned char> bytes;

    if (!FolderFiles::readWholeFile (source, bytes))
        return false;

    // Saving a file onto itself is writing what is already there.
    if (destination == source)
        return true;

    // A file already under that name goes to the bin, from where it can be restored.
    return ReplacedFiles::replaceKeepingInBin (destination, bytes.data(), bytes.size()) ==
           ReplacedFiles::Replaced::written;
}

juce::String saveAsStatusText (bool saved, const juce::File& destination)
{
    return saved ? "Saved preset to " + destination.getFullPathName()
                 : "Couldn't save preset" + FileInUse::whyNotWritten (destination);
}
} // namespace PresetSaveAs
