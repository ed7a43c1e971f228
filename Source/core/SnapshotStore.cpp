/*
 * Keeps, per instrument, one folder of change folders on disk, each holding the presets a change
 * replaced and an XML record of its slots. beginChange makes a time-stamped folder. keepPreset and
 * keepEmptySlot then add slots, writing each preset file before the record names it, and
 * saveRecord writes out notes that were held back. The Change's recordUnsaved and
 * unsavedEmptySlots fields track what is still unwritten. readChange, listChanges and prune read
 * the folders back and refuse any record whose file names could reach outside its folder.
 */
#include "SnapshotStore.h"

#include "SafeFileWrite.h"

#include <algorithm>

namespace
{
const char* const recordName = "change.xml";

// Spaces and slashes become underscores. A result that is empty or only dots falls back to
// "device", since it would otherwise point at the root or its parent.
juce::String folderNameFor (const juce::String& stableId)
{
    // Stable ids come from port identifiers: keep them to a plain, legal folder name.
    auto name = juce::File::createLegalFileName (stableId).replaceCharacters ("/\\ ", "___");
    if (name.isEmpty() || name.containsOnly ("."))
        name = "device";
    return name;
}

// Slot 7 named " Lead " gives "007_Lead.syx", and a blank or dots-only name gives "007_Slot.syx".
// Slot numbers past 999 just make the prefix wider.
juce::String presetFileName (int slot, const juce::String& name)
{
    auto legal = juce::File::createLegalFileName (name.trim());
    if (legal.isEmpty() || legal.containsOnly ("."))
        legal = "Slot";
    return juce::String::formatted ("%03d_", slot) + legal + ".syx";
}
} // namespace

juce::File SnapshotStore::defaultRoot()
{
    // An unset or relative XDG_DATA_HOME is ignored in favour of ~/.local/share under the home
    // folder.
    auto data = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    juce::File base;
    if (juce::File::isAbsolutePath (data))
        base = juce::File (data);
    else
        base = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    return base.getChildFile ("Tessary").getChildFile ("snapshots");
}

SnapshotStore::SnapshotStore (juce::File root, juce::String stableId)
    : deviceFolder (root.getChildFile (folderNameFor (stableId)))
{
}

std::optional<SnapshotStore::Change> SnapshotStore::beginChange (const juce::String& operation) const
{
    // Nothing exists on disk until this point. createDirectory also succeeds when the folder
    // already exists.
    if (!deviceFolder.createDirectory())
        return std::nullopt;

    Change change;
    change.operation = operation;
    change.when = juce::Time::getCurrentTime();

    // Sortable by name: the time to the millisecond, and a counter for changes started together.
    const auto stamp = change.when.formatted ("%Y%m%d-%H%M%S-") +
                       juce::String (change.when.getMilliseconds()).paddedLeft ('0', 3);
    auto folder = deviceFolder.getChildFile (stamp);
    // A second change in the same millisecond gets "<stamp>-002", then "-003". Those names sort
    // after the bare stamp, so newest-first order by name still holds.
    for (int n = 2; folder.exists(); ++n)
        folder = deviceFolder.getChildFile (stamp + "-" + juce::String (n).paddedLeft ('0', 3));
    if (!folder.createDirectory())
        return std::nullopt;

    change.folder = folder;
    return change;
}

bool SnapshotStore::keepPreset (Change& change, int slot, const juce::String& name,
                                const std::vector<std::vector<unsigned char>>& messages,
                                const juce::String& writtenName) const
{
    if (messages.empty() || change.folder == juce::File())
        return false;

    juce::MemoryBlock bytes;
    for (const auto& message : messages)
        bytes.append (message.data(), message.size());

    const auto fileName = presetFileName (slot, name);
    // The preset file is written before the record names it, so the record refers only to files
    // that exist.
    if (!writeFileSafely (change.folder.getChildFile (fileName), bytes))
        return false;

    // An earlier entry for this slot is dropped together with its file, so each slot appears once
    // in the record.
    forgetSlot (change, slot);
    change.slots.push_back ({slot, false, name, fileName, writtenName});
    change.recordUnsaved = true;
    if (saveRecord (change))
        return true;

    // The record could not be written, so the new entry and its file are taken back.
    change.slots.pop_back();
    change.folder.getChildFile (fileName).deleteFile();
    return false;
}

bool SnapshotStore::keepEmptySlot (Change& change, int slot, const juce::String& writtenName) const
{
    if (change.folder == juce::File())
        return false;

    forgetSlot (change, slot);
    change.slots.push_back ({slot, true, {}, {}, writtenName});

    // Nothing of the user's is at stake in an empty slot: its note goes into the record with the
    // next kept preset, at the end of the job, or every few slots, not at the cost of a disk
    // sync each.
    change.recordUnsaved = true;
    // With emptySlotsPerRecordWrite at 16, the first 15 notes return without touching disk and the
    // 16th writes the record. Any saveRecord in between restarts the count.
    if (++change.unsavedEmptySlots < emptySlotsPerRecordWrite)
        return true;
    return saveRecord (change);
}

bool SnapshotStore::saveRecord (Change& change) const
{
    // When the write fails, both flags stay set, so the next call tries again.
    if (!change.recordUnsaved)
        return true;
    if (!writeRecord (change))
        return false;
    change.recordUnsaved = false;
    change.unsavedEmptySlots = 0;
    return true;
}

bool SnapshotStore::forgetSlot (Change& change, int slot) const
{
    const auto found = std::find_if (change.slots.begin(), change.slots.end(),
                                     [slot] (const Slot& kept) { return kept.slot == slot; });
    if (found == change.slots.end())
        return false;

    const auto keptFile = found->previousFile;
    change.slots.erase (found);
    // An empty-slot entry has no file, so its removal just waits for the next record write.
    if (keptFile.isEmpty())
    {
        change.recordUnsaved = true;
        return true;
    }

    // The record must never name a file that is gone.
    change.recordUnsaved = true;
    // The record is rewritten without the entry before the file is deleted. The result reports
    // only the record write.
    const auto saved = saveRecord (change);
    change.folder.getChildFile (keptFile).deleteFile();
    return saved;
}

bool SnapshotStore::writeRecord (const Change& change) const
{
    juce::XmlElement root ("TessaryChange");
    root.setAttribute ("operation", change.operation);
    root.setAttribute ("when", change.when.toISO8601 (true));
    for (const auto& kept : change.slots)
    {
        auto* element = root.createNewChildElement ("Slot");
        element->setAttribute ("number", kept.slot);
        element->setAttribute ("wasEmpty", kept.wasEmpty ? 1 : 0);
        element->setAttribute ("previousName", kept.previousName);
        element->setAttribute ("file", kept.previousFile);
        element->setAttribute ("writtenName", kept.writtenName);
    }

    const auto text = root.toString();
    return writeFileSafely (change.folder.getChildFile (recordName), text.toRawUTF8(),
                            text.getNumBytesAsUTF8());
}

std::optional<SnapshotStore::Change> SnapshotStore::readChange (const juce::File& folder)
{
    const auto record = folder.getChildFile (recordName);
    // Records larger than 1 MiB are refused before parsing.
    if (!record.existsAsFile() || record.getSize() > 1024 * 1024)
        return std::nullopt;

    const auto root = juce::parseXMLIfTagMatches (record, "TessaryChange");
    if (root == nullptr)
        return std::nullopt;

    Change change;
    change.folder = folder;
    change.operation = root->getStringAttribute ("operation");
    change.when = juce::Time::fromISO8601 (root->getStringAttribute ("when"));
    for (auto* element : root->getChildWithTagNameIterator ("Slot"))
    {
        Slot kept;
        // A missing number reads as 0 and is refused below. One bad Slot rejects the whole record.
        // A filled slot's file name must be non-empty, unchanged by createLegalFileName and not
        // only dots.
        kept.slot = element->getIntAttribute ("number");
        kept.wasEmpty = element->getIntAttribute ("wasEmpty") != 0;
        kept.previousName = element->getStringAttribute ("previousName");
        kept.previousFile = element->getStringAttribute ("file");
        kept.writtenName = element->getStringAttribute ("writtenName");

        // A file name from the record must stay inside the change folder.
        if (kept.slot <= 0 ||
            (!kept.wasEmpty && (kept.previousFile.isEmpty() ||
                                kept.previousFile != juce::File::createLegalFileName (kept.previousFile) ||
                                kept.previousFile.containsOnly ("."))))
            return std::nullopt;
        change.slots.push_back (kept);
    }
    return change;
}

std::vector<SnapshotStore::Change> SnapshotStore::listChanges() const
{
    std::vector<Change> changes;
    // Only direct sub-folders are looked at. Unreadable records and changes that kept nothing are
    // left out.
    for (const auto& folder : deviceFolder.findChildFiles (juce::File::findDirectories, false))
        if (auto change = readChange (folder); change.has_value() && !change->slots.empty())
            changes.push_back (std::move (*change));

    // Folder names start with the sortable stamp, so descending name order is newest first.
    std::sort (changes.begin(), changes.end(),
               [] (const Change& a, const Change& b)
               { return a.folder.getFileName() > b.folder.getFileName(); });
    return changes;
}

std::optional<SnapshotStore::Change> SnapshotStore::latestChange() const
{
    auto changes = listChanges();
    if (changes.empty())
        return std::nullopt;
    return changes.front();
}

std::vector<unsigned char> SnapshotStore::readPreset (const Change& change, const Slot& slot) const
{
    // An empty result stands for an empty slot, a missing file name or a failed read alike.
    if (slot.wasEmpty || slot.previousFile.isEmpty())
        return {};

    juce::MemoryBlock block;
    if (!change.folder.getChildFile (slot.previousFile).loadFileAsData (block))
        return {};
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    return {bytes, bytes + block.getSize()};
}

bool SnapshotStore::removeChange (const Change& change) const
{
    // A folder outside the device folder is never deleted, whatever the Change names.
    return change.folder.isAChildOf (deviceFolder) && change.folder.deleteRecursively();
}

void SnapshotStore::prune (int keep) const
{
    std::vector<juce::File> folders;
    for (const auto& folder : deviceFolder.findChildFiles (juce::File::findDirectories, false))
    {
        // A folder holding no files at all, such as one from a change begun but never given a
        // slot, is deleted too.
        const auto change = readChange (folder);
        if (change.has_value() && !change->slots.empty())
            folders.push_back (folder);
        else if (change.has_value() || folder.getNumberOfChildFiles (juce::File::findFiles) == 0)
            folder.deleteRecursively(); // a change that kept nothing; an unreadable record is left alone
    }

    std::sort (folders.begin(), folders.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFileName() > b.getFileName(); });
    // A negative keep counts as zero and removes every change. With the default of 50, the 51st
    // newest and all older changes go.
    for (size_t i = static_cast<size_t> (std::max (0, keep)); i < folders.size(); ++i)
        folders[i].deleteRecursively();
}
