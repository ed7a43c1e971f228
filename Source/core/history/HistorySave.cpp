/*
 * Writes a kept preset's bytes into a folder as a preset file, in one of three ways: without
 * overwriting, replacing the file with the old one sent to the Bin, or under a numbered sibling
 * name. Before anything is written, the target's current contents are compared with the bytes, so
 * a file that already holds them reports alreadyThere and nothing is written. Empty bytes always
 * fail. statusText turns the tallied outcomes into one line.
 */
#include "core/history/HistorySave.h"

#include "core/library/PresetFileNames.h"
#include "core/library/ReplacedFiles.h"
#include "core/library/SafeFileWrite.h"
#include "core/platform/FolderFiles.h"

namespace HistorySave
{
namespace
{
// Reads at most FolderFiles::maxPresetFileSize; any result other than ok, such as a missing or too
// large file, counts as not holding the bytes.
bool holdsBytes (const juce::File& file, const std::vector<unsigned char>& bytes)
{
    std::vector<unsigned char> there;
    return FolderFiles::readFileUpTo (file, FolderFiles::maxPresetFileSize, there) ==
               FolderFiles::ReadResult::ok &&
           there == bytes;
}
} // namespace

juce::File targetFor (const juce::File& folder, const SnapshotStore::Slot& slot, bool addPrefix)
{
    return folder.getChildFile (PresetFileNames::downloadFileName (slot.slot, slot.previousName, addPrefix));
}

Saved save (const std::vector<unsigned char>& bytes, const juce::File& target)
{
    if (bytes.empty())
        return Saved::failed;
    if (!target.exists())
    {
        // Another window may save under the same name between the look and the write: that file
        // is never replaced, and its name counts as taken.
        const auto written = writeNewFileSafely (target, bytes.data(), bytes.size());
        // A name taken during the write falls through to the comparison below, as if the file had
        // been there at the look.
        if (written != NewFile::nameTaken)
            return written == NewFile::written ? Saved::written : Saved::failed;
    }
    // An existing file with the very bytes is alreadyThere; one with other bytes is nameTaken.
    return holdsBytes (target, bytes) ? Saved::alreadyThere : Saved::nameTaken;
}

Saved replace (const std::vector<unsigned char>& bytes, const juce::File& target)
{
    if (bytes.empty())
        return Saved::failed;
    // When the target already holds these bytes, neither the write nor the move to the Bin
    // happens.
    if (holdsBytes (target, bytes))
        return Saved::alreadyThere;
    return ReplacedFiles::replaceKeepingInBin (target, bytes.data(), bytes.size()) ==
                   ReplacedFiles::Replaced::written
               ? Saved::written
               : Saved::failed;
}

Saved saveBeside (const std::vector<unsigned char>& bytes, const juce::File& target, juce::File& written)
{
    // `written` is set before the save, so it names the sibling tried even when saving fails.
    written = target.getNonexistentSibling (true);
    return save (bytes, written);
}

juce::String statusText (const Counts& counts, const juce::String& folderLabel)
{
    // Renamed saves count toward the total: 2 saved and 1 renamed with 1 already there give "Saved
    // 3 kept presets to Pads (1 renamed, 1 already there)".
    const auto done = counts.saved + counts.renamed;
    auto text = "Saved " + juce::String (done) + (done == 1 ? " kept preset" : " kept presets") + " to " +
                folderLabel;
    juce::StringArray notes;
    if (counts.renamed > 0)
        notes.add (juce::String (counts.renamed) + " renamed");
    if (counts.alreadyThere > 0)
        notes.add (juce::String (counts.alreadyThere) + " already there");
    if (counts.failed > 0)
        notes.add (juce::String (counts.failed) + " failed");
    if (!notes.isEmpty())
        text << " (" << notes.joinIntoString (", ") << ")";
    return text;
}
} // namespace HistorySave
