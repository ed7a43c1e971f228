#pragma once

#include "core/models/DeviceRecords.h"

// Renaming a library preset: the name inside the file is what the instrument shows, and the file
// name follows it, keeping the file's slot prefix.
namespace PresetRename
{
struct RenamePlan
{
    enum class Step
    {
        nothing,      // the typed name is blank
        invalidName,  // nothing of it is legal in a file name
        rewrite,      // write `target` (which may be the old file itself)
        askAboutClash // `target` is another, existing file: overwrite, keep both or cancel
    };

    Step step = Step::nothing;
    juce::String presetName; // the typed name, cut to the model's name length and trimmed
    juce::File target;
};

// The file a preset renamed to `typedName` goes to: the old file's sibling named
// prefix + legal name + ".syx".
RenamePlan planLibraryRename (const DeviceInfo& model, const juce::File& oldFile,
                              const juce::String& typedName);

// "Keep both": the next free name with a bracketed number, "Pad(2).syx".
juce::File keepBothTarget (const juce::File& clash);

enum class RenameResult
{
    renamed,
    notRewritten, // nothing changed on disk
    oldFileStayed // the renamed preset is written, but the old file could not be removed
};

// Writes the preset of `oldFile` to `newFile` under `newName`, then removes `oldFile` when it is
// another file. The old file goes only once the new one is complete on disk.
RenameResult renamePresetFile (const DeviceInfo& model, const juce::File& oldFile, const juce::File& newFile,
                               const juce::String& newName);

// The status line after a rename.
juce::String renameStatusText (RenameResult result, const juce::File& oldFile, const juce::String& newName);

// The message of the question asked when the new name is taken.
juce::String renameClashMessage (const juce::File& target, const DeviceInfo& model);

extern const char* const kInvalidPresetNameText;
} // namespace PresetRename
