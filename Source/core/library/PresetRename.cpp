/*
 * Turns a typed preset name into a rename plan and carries it out. planLibraryRename cuts and
 * trims the name, makes it legal for a file, and builds the target beside the old file with the
 * old file's slot prefix. It then says whether that target is another file that already exists.
 * For that case renameClashMessage gives the question's text and keepBothTarget offers a free
 * sibling name. renamePresetFile bins a clashing file, rewrites the preset under the new name and
 * deletes the old file, and renameStatusText turns its result into the status line.
 */
#include "core/library/PresetRename.h"

#include "core/library/FileInUse.h"
#include "core/library/PresetFileNames.h"
#include "core/library/PresetFiles.h"
#include "core/library/ReplacedFiles.h"
#include "core/platform/FolderFiles.h"

namespace PresetRename
{
const char* const kInvalidPresetNameText = "Preset name is invalid";

RenamePlan planLibraryRename (const DeviceInfo& model, const juce::File& oldFile,
                              const juce::String& typedName)
{
    RenamePlan plan;
    // At most nameLength characters are kept before trimming. With nameLength 12, "  Warm Pad
    // Deluxe" becomes "  Warm Pad D" and then "Warm Pad D".
    plan.presetName = typedName.substring (0, model.nameLength).trim();

    // A blank name leaves step at nothing and target as an empty File.
    if (plan.presetName.isEmpty())
        return plan;

    const auto legal = PresetFileNames::legalFileName (plan.presetName);

    if (legal.isEmpty())
    {
        plan.step = RenamePlan::Step::invalidName;
        return plan;
    }

    plan.target =
        FolderFiles::childFile (oldFile.getParentDirectory(),
                                PresetFileNames::slotPrefixOf (oldFile, model.numSlots) + legal + ".syx");
    // A target equal to the old file is a plain rewrite in place. Only a different file that
    // already exists needs the clash question.
    plan.step = (plan.target != oldFile && plan.target.exists()) ? RenamePlan::Step::askAboutClash
                                                                 : RenamePlan::Step::rewrite;
    return plan;
}

juce::File keepBothTarget (const juce::File& clash)
{
    return FolderFiles::nonexistentSibling (clash);
}

RenameResult renamePresetFile (const DeviceInfo& model, const juce::File& oldFile, const juce::File& newFile,
                               const juce::String& newName)
{
    // Another file under the new name goes to the bin first, so that it can be restored.
    if (newFile != oldFile && !ReplacedFiles::binBeforeReplacing (newFile))
        return RenameResult::notRewritten;

    // The rewrite replaces `newFile` only once the whole preset is on disk; until then both files
    // are as they were.
    if (!MidiSysex::rewritePresetFile (model, oldFile, newFile, newName))
        return RenameResult::notRewritten;

    // The old file is deleted last, after the new file is complete. When the target is the old
    // file itself there is nothing to delete, because the rewrite already replaced it.
    if (newFile != oldFile && !oldFile.deleteFile())
        return RenameResult::oldFileStayed;

    return RenameResult::renamed;
}

juce::String renameStatusText (RenameResult result, const juce::File& oldFile, const juce::String& newName)
{
    switch (result)
    {
        case RenameResult::renamed:
            return "Renamed preset to " + newName;
        case RenameResult::notRewritten:
            return "Couldn't rename " + oldFile.getFileName();
        case RenameResult::oldFileStayed:
            return "Renamed preset, but couldn't delete the old file " + oldFile.getFileName() +
                   FileInUse::whyNotWritten (oldFile);
    }

    // Reached only for a value outside the enum's three cases.
    return {};
}

juce::String renameClashMessage (const juce::File& target, const DeviceInfo& model)
{
    return ReplacedFiles::replaceQuestionText (target, model);
}
} // namespace PresetRename
