/*
 * Keeps a plain-text note in a backup folder that lists the slots a backup has not yet saved,
 * parses that note back, and finds such notes across a library. write and read share the same
 * label constants, so every line write produces under a label is one read looks for. The opening
 * sentences of the note start with none of the labels, so read passes over them. findIn calls read
 * on each subfolder, and slotsHoldingOtherPresets checks a parsed note against the instrument's
 * current slot list.
 */
#include "core/jobs/BackupMarker.h"

#include "core/library/SafeFileWrite.h"

#include <algorithm>
#include <map>

namespace BackupMarker
{
namespace
{
const juce::String deviceLine = "Device: ";
const juce::String idLine = "Device id: ";
const juce::String slotsLine = "Missing slots: ";
const juce::String totalLine = "Slots to back up: ";
// "Slot 12 was: Warm Pad", one line per missing slot.
const juce::String nameLine = "Slot ";
const juce::String nameSeparator = " was: ";
} // namespace

juce::File fileIn (const juce::File& folder)
{
    return folder.getChildFile (fileName);
}

bool write (const Unfinished& backup)
{
    const auto marker = fileIn (backup.folder);
    // No missing slots means the backup is complete, so the note goes. The result is true when
    // there was no note or it was deleted.
    if (backup.missingSlots.isEmpty())
        return !marker.existsAsFile() || marker.deleteFile();

    const auto missing = backup.missingSlots.size();
    const auto total = backup.total;
    juce::StringArray slots;
    for (const auto slot : backup.missingSlots)
        slots.add (juce::String (slot));

    juce::String text;
    text << "This backup of " << backup.deviceName << " did not finish: " << missing << " of " << total
         << (total == 1 ? " slot is" : " slots are") << " missing.\n"
         << "Tessary offers to finish it when " << backup.deviceName << " is connected; this note goes "
         << "once the backup is complete.\n\n"
         << deviceLine << backup.deviceName << "\n"
         << idLine << backup.stableId << "\n"
         << totalLine << total << "\n"
         << slotsLine << slots.joinIntoString (" ") << "\n";
    // Name lines stop at the shorter of the two lists. read keeps names only when every missing
    // slot has one, so a short list yields a note without names.
    for (int i = 0; i < juce::jmin (backup.missingSlots.size(), backup.missingNames.size()); ++i)
        text << nameLine << backup.missingSlots[i] << nameSeparator << backup.missingNames[i] << "\n";
    return writeFileSafely (marker, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

std::optional<Unfinished> read (const juce::File& folder)
{
    const auto marker = fileIn (folder);
    // A note is a few lines; anything far larger is not one of ours.
    if (!marker.existsAsFile() || marker.getSize() > maxNoteSize)
        return std::nullopt;

    Unfinished unfinished;
    unfinished.folder = folder;
    juce::StringArray lines;
    marker.readLines (lines);
    std::map<int, juce::String> names;
    for (const auto& line : lines)
    {
        // Name lines are handled first and then skipped. "Slot 12 was: Warm Pad" gives number
        // "12", so names[12] = "Warm Pad". "Slots to back up: " does not match, because "Slot "
        // needs a space after "Slot". A repeated slot number keeps its last name.
        if (line.startsWith (nameLine) && line.contains (nameSeparator))
        {
            const auto number =
                line.substring (nameLine.length()).upToFirstOccurrenceOf (nameSeparator, false, false);
            // The number must be digits only and not empty. Lines such as "Slot x was: Pad" are
            // dropped rather than read as slot 0.
            if (number.containsOnly ("0123456789") && number.isNotEmpty())
                names[number.getIntValue()] = line.fromFirstOccurrenceOf (nameSeparator, false, false);
            continue;
        }
        if (line.startsWith (deviceLine))
            unfinished.deviceName = line.fromFirstOccurrenceOf (deviceLine, false, false).trim();
        else if (line.startsWith (idLine))
            unfinished.stableId = line.fromFirstOccurrenceOf (idLine, false, false).trim();
        else if (line.startsWith (totalLine))
            unfinished.total = line.fromFirstOccurrenceOf (totalLine, false, false).getIntValue();
        else if (line.startsWith (slotsLine))
            for (const auto& slot : juce::StringArray::fromTokens (
                     line.fromFirstOccurrenceOf (slotsLine, false, false), " ", {}))
                if (const auto number = slot.getIntValue(); number > 0 && number <= maxSlotNumber)
                    unfinished.missingSlots.add (number);
    }

    // A note with no device id or no usable slot cannot be matched or resumed, so it counts as no
    // note.
    if (unfinished.stableId.isEmpty() || unfinished.missingSlots.isEmpty())
        return std::nullopt;

    // Names count only when every missing slot has one.
    juce::StringArray missingNames;
    // Names are collected in missing-slot order. With missing slots 3 and 7 but a name only for 3,
    // the size check below fails and the note is treated as having no names.
    for (const auto slot : unfinished.missingSlots)
        if (const auto named = names.find (slot); named != names.end())
            missingNames.add (named->second);
    if (missingNames.size() == unfinished.missingSlots.size())
        unfinished.missingNames = missingNames;
    return unfinished;
}

// Names are compared after trimming trailing spaces. A note saying slot 7 was "Pad" matches a
// current "Pad  " but not "Lead", so only the second case adds 7. A slot now empty is never added.
juce::Array<int> slotsHoldingOtherPresets (const Unfinished& backup, const juce::Array<DeviceSlot>& slotList)
{
    juce::Array<int> differing;
    if (backup.missingNames.size() != backup.missingSlots.size())
        return differing;

    for (int i = 0; i < backup.missingSlots.size(); ++i)
        for (const auto& now : slotList)
            if (now.slot == backup.missingSlots[i] && !now.isEmpty() &&
                now.name.trimEnd() != backup.missingNames[i].trimEnd())
                differing.add (now.slot);
    return differing;
}

std::vector<Unfinished> findIn (const juce::File& libraryFolder)
{
    std::vector<std::pair<juce::Time, Unfinished>> found;
    // Only folders directly inside libraryFolder are searched, not deeper ones.
    for (const auto& entry :
         juce::RangedDirectoryIterator (libraryFolder, false, "*", juce::File::findDirectories))
        if (auto unfinished = read (entry.getFile()))
            found.emplace_back (fileIn (entry.getFile()).getLastModificationTime(), std::move (*unfinished));

    // Newest note first, ordered by the note file's modification time rather than the folder's.
    // stable_sort keeps the directory order for equal times.
    std::stable_sort (found.begin(), found.end(),
                      [] (const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Unfinished> result;
    for (auto& [when, unfinished] : found)
        result.push_back (std::move (unfinished));
    return result;
}
} // namespace BackupMarker
