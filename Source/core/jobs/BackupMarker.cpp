#include "core/jobs/BackupMarker.h"

#include "core/library/SafeFileWrite.h"

#include <algorithm>

namespace BackupMarker
{
namespace
{
const juce::String deviceLine = "Device: ";
const juce::String idLine = "Device id: ";
const juce::String slotsLine = "Missing slots: ";
const juce::String totalLine = "Slots to back up: ";
} // namespace

juce::File fileIn (const juce::File& folder)
{
    return folder.getChildFile (fileName);
}

bool write (const Unfinished& backup)
{
    const auto marker = fileIn (backup.folder);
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
    for (const auto& line : lines)
    {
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

    if (unfinished.stableId.isEmpty() || unfinished.missingSlots.isEmpty())
        return std::nullopt;
    return unfinished;
}

std::vector<Unfinished> findIn (const juce::File& libraryFolder)
{
    std::vector<std::pair<juce::Time, Unfinished>> found;
    for (const auto& entry :
         juce::RangedDirectoryIterator (libraryFolder, false, "*", juce::File::findDirectories))
        if (auto unfinished = read (entry.getFile()))
            found.emplace_back (fileIn (entry.getFile()).getLastModificationTime(), std::move (*unfinished));

    std::stable_sort (found.begin(), found.end(),
                      [] (const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Unfinished> result;
    for (auto& [when, unfinished] : found)
        result.push_back (std::move (unfinished));
    return result;
}
} // namespace BackupMarker
