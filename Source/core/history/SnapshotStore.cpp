#include "core/history/SnapshotStore.h"

#include "core/library/PresetContent.h"
#include "core/library/SafeFileWrite.h"
#include "core/library/SimpleXml.h"
#include "core/platform/FolderFiles.h"
#include "core/protocol/MidiSysex.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

namespace
{
const char* const recordName = "change.xml";
const char* const retentionName = "retention.txt";

juce::String folderNameFor (const juce::String& stableId)
{
    // Stable ids come from port identifiers: keep them to a plain, legal folder name.
    auto name = juce::File::createLegalFileName (stableId).replaceCharacters ("/\\ ", "___");
    if (name.isEmpty() || name.containsOnly ("."))
        name = "device";
    return name;
}

// New change folders: "c", the sequence number, "-", the UTC time in milliseconds.
constexpr int sequenceDigits = 10;

std::optional<int64_t> sequenceInFolderName (const juce::String& name)
{
    if (!name.startsWithChar ('c') || name.length() < sequenceDigits + 1)
        return std::nullopt;
    const auto digits = name.substring (1, sequenceDigits + 1);
    if (!digits.containsOnly ("0123456789"))
        return std::nullopt;
    return digits.getLargeIntValue();
}

juce::String presetFileName (int slot, const juce::String& name)
{
    auto legal = juce::File::createLegalFileName (name.trim());
    if (legal.isEmpty() || legal.containsOnly ("."))
        legal = "Slot";
    return juce::String::formatted ("%03d_", slot) + legal + ".syx";
}

// "Name.syx", or "Name(2).syx", "Name(3).syx"... when that is taken.
juce::String untakenName (const juce::String& fileName, const juce::StringArray& taken)
{
    if (!taken.contains (fileName))
        return fileName;
    const auto stem = fileName.upToLastOccurrenceOf (".", false, false);
    const auto extension = fileName.fromLastOccurrenceOf (".", true, false);
    for (int number = 2;; ++number)
        if (const auto candidate = stem + "(" + juce::String (number) + ")" + extension;
            !taken.contains (candidate))
            return candidate;
}

// The files a change's record names: kept presets and the packs that hold them.
juce::StringArray keptFileNames (const SnapshotStore::Change& change)
{
    juce::StringArray names;
    for (const auto& kept : change.slots)
    {
        if (kept.previousFile.isNotEmpty())
            names.add (kept.previousFile);
        if (kept.packFile.isNotEmpty())
            names.addIfNotAlreadyThere (kept.packFile);
    }
    return names;
}

// The files of a slot's entry, to go once the record no longer names them.
void addFilesOf (const SnapshotStore::Slot& kept, juce::StringArray& files)
{
    if (kept.previousFile.isNotEmpty())
        files.add (kept.previousFile);
    if (kept.packFile.isNotEmpty())
        files.addIfNotAlreadyThere (kept.packFile);
}

// A name for a new pack that neither the record nor the folder holds.
juce::String untakenPackName (const juce::File& folder, const juce::StringArray& taken)
{
    for (int number = 1;; ++number)
        if (const auto name = "kept-" + juce::String (number) + ".pack";
            !taken.contains (name) && !folder.getChildFile (name).exists())
            return name;
}

// A file name from a record must stay inside the change folder.
bool isPlainFileName (const juce::String& name)
{
    return name.isNotEmpty() && name == juce::File::createLegalFileName (name) && !name.containsOnly (".");
}

// Whether these bytes are the very preset the record kept for the slot.
bool holdsKeptPreset (const std::vector<unsigned char>& bytes, const SnapshotStore::Slot& kept)
{
    if (kept.previousFingerprint.isEmpty())
        return !bytes.empty();
    const juce::MemoryBlock block (bytes.data(), bytes.size());
    return PresetContent::fingerprint (MidiSysex::parseMessages (block)) == kept.previousFingerprint;
}

// The kept preset as its pack holds it; empty when the pack cannot be read there.
std::vector<unsigned char> readFromPack (const SnapshotStore::Change& change, const SnapshotStore::Slot& kept)
{
    if (kept.packFile.isEmpty() || kept.packLength <= 0)
        return {};
    juce::FileInputStream in (FolderFiles::childFile (change.folder, kept.packFile));
    if (!in.openedOk() || !in.setPosition (kept.packOffset))
        return {};
    std::vector<unsigned char> bytes (static_cast<size_t> (kept.packLength));
    if (in.read (bytes.data(), kept.packLength) != kept.packLength)
        return {};
    return bytes;
}

// Removes files the record no longer names (once it is saved so).
void removeUnnamedFiles (const SnapshotStore::Change& change, const juce::StringArray& files)
{
    const auto named = keptFileNames (change);
    for (const auto& file : files)
        if (!named.contains (file))
            FolderFiles::childFile (change.folder, file).deleteFile();
}
// The record of a change, as change.xml holds it.
juce::String recordText (const SnapshotStore::Change& change)
{
    juce::XmlElement root ("TessaryChange");
    root.setAttribute ("operation", change.operation);
    root.setAttribute ("when", change.when.toISO8601 (true));
    root.setAttribute ("sequence", juce::String (change.sequence));
    root.setAttribute ("modelId", change.modelId);
    root.setAttribute ("manufacturerId", change.manufacturerId);
    if (change.undoneSlots > 0)
        root.setAttribute ("undone", change.undoneSlots);
    if (change.ofOperation.isNotEmpty())
        root.setAttribute ("of", change.ofOperation);
    for (const auto& kept : change.slots)
    {
        auto* element = root.createNewChildElement ("Slot");
        element->setAttribute ("number", kept.slot);
        element->setAttribute ("wasEmpty", kept.wasEmpty ? 1 : 0);
        element->setAttribute ("previousName", kept.previousName);
        element->setAttribute ("file", kept.previousFile);
        element->setAttribute ("writtenName", kept.writtenName);
        element->setAttribute ("previousContent", kept.previousFingerprint);
        if (kept.writtenKnown)
            element->setAttribute ("writtenContent", kept.writtenFingerprint);
        if (kept.setAside)
            element->setAttribute ("setAside", 1);
        if (kept.restoredUnverified)
            element->setAttribute ("restoredUnverified", 1);
        if (kept.packFile.isNotEmpty())
        {
            element->setAttribute ("pack", kept.packFile);
            element->setAttribute ("packOffset", juce::String (kept.packOffset));
            element->setAttribute ("packLength", kept.packLength);
        }
    }
    return root.toString();
}

// Where a batch's pack holds each kept preset, by the slot's index.
struct PackPlace
{
    juce::String pack;
    std::vector<std::pair<int64_t, int>> ranges; // offset and length
};

// A change with slots added to it: every empty slot, and the filled ones whose kept file is in
// `files` (by the slot's index; empty names are left out), held in `packed` when it names a pack.
// A slot kept before gives way, and its files are listed to go.
struct WithKept
{
    SnapshotStore::Change change;
    juce::Array<int> kept;
    juce::StringArray replacedFiles;
    bool presetKept = false;
};

WithKept withKept (const SnapshotStore::Change& base, const std::vector<SnapshotStore::SlotToKeep>& slots,
                   const juce::StringArray& files, const PackPlace& packed = {})
{
    WithKept result{base, {}, {}, false};
    auto& change = result.change;
    for (size_t i = 0; i < slots.size(); ++i)
    {
        const auto& toKeep = slots[i];
        const auto filled = !toKeep.messages.empty();
        const auto& file = files[static_cast<int> (i)];
        if (filled && file.isEmpty())
            continue;

        const auto earlier = std::find_if (change.slots.begin(), change.slots.end(),
                                           [&] (const auto& slot) { return slot.slot == toKeep.slot; });
        if (earlier != change.slots.end())
        {
            addFilesOf (*earlier, result.replacedFiles);
            change.slots.erase (earlier);
        }

        SnapshotStore::Slot entry;
        entry.slot = toKeep.slot;
        entry.writtenName = toKeep.written.name;
        entry.writtenFingerprint = toKeep.written.fingerprint;
        if (filled)
        {
            entry.wasEmpty = false;
            entry.previousName = toKeep.name;
            entry.previousFile = file;
            entry.previousFingerprint = PresetContent::fingerprint (toKeep.messages);
            if (packed.pack.isNotEmpty())
            {
                entry.packFile = packed.pack;
                std::tie (entry.packOffset, entry.packLength) = packed.ranges[i];
            }
            result.presetKept = true;
        }
        else
        {
            ++change.unsavedEmptySlots;
        }
        change.slots.push_back (entry);
        change.recordUnsaved = true;
        result.kept.add (toKeep.slot);
    }
    return result;
}

// The record of `withSlots` as a file to put in place, not yet synced.
std::unique_ptr<PendingFile> pendingRecord (const SnapshotStore::Change& withSlots)
{
    const auto text = recordText (withSlots);
    return std::make_unique<PendingFile> (withSlots.folder.getChildFile (recordName), text.toRawUTF8(),
                                          text.getNumBytesAsUTF8());
}

// The batch's presets made durable together in a new pack, which the record then points to, and a
// copy of each in a file of its own that is not synced. Nothing when the pack could not be put in
// place (nothing changed then); the slots kept otherwise.
std::optional<juce::Array<int>> keepInPack (SnapshotStore::Change& change,
                                            const std::vector<SnapshotStore::SlotToKeep>& slots)
{
    // Every preset under a file name the record does not hold yet, so that no kept file is ever
    // written over, and all of them one after another in the pack.
    auto namesInUse = keptFileNames (change);
    juce::StringArray fileNames;
    PackPlace packed;
    juce::MemoryBlock packBytes;
    for (const auto& toKeep : slots)
    {
        fileNames.add ({});
        packed.ranges.emplace_back (0, 0);
        if (toKeep.messages.empty())
            continue;

        const auto offset = static_cast<int64_t> (packBytes.getSize());
        for (const auto& message : toKeep.messages)
            packBytes.append (message.data(), message.size());
        packed.ranges.back() = {offset,
                                static_cast<int> (static_cast<int64_t> (packBytes.getSize()) - offset)};
        const auto fileName = untakenName (presetFileName (toKeep.slot, toKeep.name), namesInUse);
        namesInUse.add (fileName);
        fileNames.set (fileNames.size() - 1, fileName);
    }
    if (packBytes.getSize() == 0)
        return std::nullopt;

    packed.pack = untakenPackName (change.folder, namesInUse);
    PendingFile pack (change.folder.getChildFile (packed.pack), packBytes.getData(), packBytes.getSize());
    if (!pack.isWritten())
        return std::nullopt;

    // The record is written as it will be with the pack in place, and synced with it: a batch
    // costs one round of syncs and one sync of the folder.
    const auto next = withKept (change, slots, fileNames, packed);
    auto record = pendingRecord (next.change);
    syncTogether ({&pack, record.get()});
    if (!(pack.isSynced() && pack.putInPlace()))
        return std::nullopt;
    if (!record->putInPlace())
    {
        // Without the record the pack is of no use: nothing of this batch counts as kept. Its name
        // was new, so no file the record names goes with it.
        FolderFiles::childFile (change.folder, packed.pack).deleteFile();
        return juce::Array<int>();
    }

    syncFolder (change.folder);
    change = next.change;
    change.recordUnsaved = false;
    change.unsavedEmptySlots = 0;
    removeUnnamedFiles (change, next.replacedFiles);

    // The copies, one file per kept preset for the history and for people. Their data is safe in
    // the pack, so they are not synced; one that a crash cut short is read from the pack.
    for (size_t i = 0; i < slots.size(); ++i)
        if (const auto& name = fileNames[static_cast<int> (i)]; name.isNotEmpty())
        {
            const auto [offset, length] = packed.ranges[i];
            PendingFile (change.folder.getChildFile (name),
                         static_cast<const char*> (packBytes.getData()) + offset,
                         static_cast<size_t> (length))
                .putInPlaceUnsynced();
        }
    return next.kept;
}

// Each preset in a file of its own, all synced together, then the record once: a preset whose file
// cannot be written is left out, and so is its slot.
juce::Array<int> keepEachFile (SnapshotStore::Change& change,
                               const std::vector<SnapshotStore::SlotToKeep>& slots)
{
    // Each preset's file under a name the record does not hold yet, so that no kept file is ever
    // written over.
    std::vector<std::optional<PendingFile>> files (slots.size());
    juce::StringArray fileNames;
    auto namesInUse = keptFileNames (change);
    for (size_t i = 0; i < slots.size(); ++i)
    {
        const auto& toKeep = slots[i];
        fileNames.add ({});
        if (toKeep.messages.empty())
            continue;

        juce::MemoryBlock bytes;
        for (const auto& message : toKeep.messages)
            bytes.append (message.data(), message.size());
        const auto fileName = untakenName (presetFileName (toKeep.slot, toKeep.name), namesInUse);
        namesInUse.add (fileName);
        files[i].emplace (change.folder.getChildFile (fileName), bytes.getData(), bytes.getSize());
        if (files[i]->isWritten())
            fileNames.set (static_cast<int> (i), fileName);
    }

    auto next = withKept (change, slots, fileNames);
    if (!next.presetKept && next.replacedFiles.isEmpty() &&
        next.change.unsavedEmptySlots < SnapshotStore::emptySlotsPerRecordWrite)
    {
        // Nothing of the user's is at stake in an empty slot: its note goes into the record with
        // the next kept preset, at the end of the job, or every few slots, not at the cost of a disk
        // sync each.
        change = next.change;
        return next.kept;
    }

    auto record = pendingRecord (next.change);
    std::vector<PendingFile*> toSync{record.get()};
    for (auto& file : files)
        if (file.has_value() && file->isWritten())
            toSync.push_back (&*file);
    syncTogether (toSync);

    // Files that did not make it leave the record, which is then written once more.
    auto placedNames = fileNames;
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i].has_value() && !(files[i]->isSynced() && files[i]->putInPlace()))
            placedNames.set (static_cast<int> (i), {});
    if (placedNames != fileNames)
    {
        next = withKept (change, slots, placedNames);
        record = pendingRecord (next.change);
        record->sync();
    }

    if (!record->putInPlace())
    {
        // Without the record the kept files are of no use: nothing of this batch counts as kept.
        // Their names were new, so no file the record names goes with them.
        for (const auto& name : placedNames)
            if (name.isNotEmpty())
                FolderFiles::childFile (change.folder, name).deleteFile();
        return {};
    }

    syncFolder (change.folder);
    change = next.change;
    change.recordUnsaved = false;
    change.unsavedEmptySlots = 0;
    removeUnnamedFiles (change, next.replacedFiles);
    return next.kept;
}
} // namespace

juce::File SnapshotStore::defaultRoot()
{
    auto data = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    juce::File base;
    if (juce::File::isAbsolutePath (data))
        base = juce::File (data);
    else
        base = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    return base.getChildFile ("Tessary").getChildFile ("snapshots");
}

SnapshotStore::SnapshotStore (juce::File root, juce::String stableId)
    : deviceFolder (FolderFiles::childFile (root, folderNameFor (stableId)))
{
}

SnapshotStore::SnapshotStore (juce::File deviceFolderToUse)
    : deviceFolder (std::move (deviceFolderToUse))
{
}

SnapshotStore SnapshotStore::holding (const Change& change)
{
    return SnapshotStore (change.folder.getParentDirectory());
}

int64_t SnapshotStore::nextSequence() const
{
    int64_t highest = 0;
    for (const auto& folder : deviceFolder.findChildFiles (juce::File::findDirectories, false))
        highest = std::max (highest, sequenceInFolderName (folder.getFileName()).value_or (0));
    return highest + 1;
}

std::optional<SnapshotStore::Change> SnapshotStore::beginChange (const juce::String& operation,
                                                                 const DeviceInfo& model) const
{
    if (!deviceFolder.createDirectory())
        return std::nullopt;

    Change change;
    change.operation = operation;
    change.when = juce::Time::getCurrentTime();
    change.modelId = model.modelId;
    change.manufacturerId = model.manufacturerId;

    // Another program (the command line) may begin a change at the same moment: a folder that
    // exists already takes the next number.
    for (auto sequence = nextSequence();; ++sequence)
    {
        const auto name = "c" + juce::String (sequence).paddedLeft ('0', sequenceDigits) + "-" +
                          juce::String (change.when.toMilliseconds());
        const auto folder = deviceFolder.getChildFile (name);
        if (folder.exists())
            continue;
        if (!folder.createDirectory())
            return std::nullopt;
        // The presets kept in it count only if the folder itself survives a crash.
        if (!syncFolder (deviceFolder))
        {
            folder.deleteRecursively();
            return std::nullopt;
        }
        change.folder = folder;
        change.sequence = sequence;
        return change;
    }
}

std::vector<SnapshotStore::Slot> SnapshotStore::Change::slotsToUndo() const
{
    std::vector<Slot> open;
    for (const auto& kept : slots)
        if (!kept.setAside && !kept.restoredUnverified)
            open.push_back (kept);
    return open;
}

juce::Array<int> SnapshotStore::keepSlots (Change& change, const std::vector<SlotToKeep>& slots) const
{
    if (change.folder == juce::File())
        return {};
    if (auto kept = keepInPack (change, slots); kept.has_value())
        return *kept;
    // No pack could be written (a batch of nothing but empty slots, or a disk too full for all of
    // it at once): each preset is kept in a file of its own, as many as fit.
    return keepEachFile (change, slots);
}

bool SnapshotStore::keepPreset (Change& change, int slot, const juce::String& name,
                                const std::vector<std::vector<unsigned char>>& messages,
                                const Written& written) const
{
    if (messages.empty())
        return false;
    return keepSlots (change, {{slot, name, messages, written}}).contains (slot);
}

bool SnapshotStore::keepEmptySlot (Change& change, int slot, const Written& written) const
{
    return keepSlots (change, {{slot, {}, {}, written}}).contains (slot);
}

bool SnapshotStore::saveRecord (Change& change) const
{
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
    return forgetSlots (change, {slot});
}

bool SnapshotStore::forgetSlots (Change& change, const juce::Array<int>& slotsToForget) const
{
    juce::StringArray keptFiles;
    auto found = false;
    for (auto it = change.slots.begin(); it != change.slots.end();)
    {
        if (!slotsToForget.contains (it->slot))
        {
            ++it;
            continue;
        }
        found = true;
        addFilesOf (*it, keptFiles);
        it = change.slots.erase (it);
    }
    if (!found)
        return false;

    change.recordUnsaved = true;
    if (keptFiles.isEmpty())
        return true;

    // The record must never name a file that is gone.
    if (!saveRecord (change))
        return false;
    removeUnnamedFiles (change, keptFiles);
    return true;
}

bool SnapshotStore::dropRestoredSlot (Change& change, int slot) const
{
    return dropRestoredSlots (change, {slot});
}

bool SnapshotStore::dropRestoredSlots (Change& change, const juce::Array<int>& slotsBack) const
{
    juce::Array<int> held;
    for (const auto& kept : change.slots)
        if (slotsBack.contains (kept.slot))
            held.addIfNotAlreadyThere (kept.slot);
    if (held.isEmpty())
        return false;
    change.undoneSlots += held.size();
    return forgetSlots (change, held) && saveRecord (change);
}

bool SnapshotStore::setAside (Change& change, const juce::Array<int>& slotsToSetAside) const
{
    for (auto& kept : change.slots)
        if (slotsToSetAside.contains (kept.slot) && !kept.setAside)
        {
            kept.setAside = true;
            change.recordUnsaved = true;
        }
    return saveRecord (change);
}

bool SnapshotStore::markRestoredUnverified (Change& change, const juce::Array<int>& slotsBack) const
{
    for (auto& kept : change.slots)
        if (slotsBack.contains (kept.slot) && !kept.restoredUnverified)
        {
            kept.restoredUnverified = true;
            change.recordUnsaved = true;
        }
    return saveRecord (change);
}

bool SnapshotStore::writeRecord (const Change& change) const
{
    const auto text = recordText (change);
    return writeFileSafely (change.folder.getChildFile (recordName), text.toRawUTF8(),
                            text.getNumBytesAsUTF8());
}

namespace
{
// The text of a change record, when it is one the program could have written: whole UTF-8 and
// well-formed XML of the plain kind. A record damaged on disk or cut short by a crash is refused
// here, before the XML parser sees it (it may read past the end of invalid UTF-8).
std::optional<juce::String> readRecordText (const juce::File& folder)
{
    std::vector<unsigned char> bytes;
    if (FolderFiles::readFileUpTo (folder.getChildFile (recordName), 1024 * 1024, bytes) !=
        FolderFiles::ReadResult::ok)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*> (bytes.data());
    const auto size = static_cast<int> (bytes.size());
    if (std::find (bytes.begin(), bytes.end(), 0) != bytes.end() ||
        !juce::CharPointer_UTF8::isValidString (text, size))
        return std::nullopt;
    auto record = juce::String::fromUTF8 (text, size);
    if (!SimpleXml::isSimpleDocument (record, 4))
        return std::nullopt;
    return record;
}
} // namespace

std::optional<SnapshotStore::Change> SnapshotStore::readChange (const juce::File& folder)
{
    const auto text = readRecordText (folder);
    if (!text.has_value())
        return std::nullopt;

    const auto root = juce::parseXMLIfTagMatches (*text, "TessaryChange");
    if (root == nullptr)
        return std::nullopt;

    Change change;
    change.folder = folder;
    change.operation = root->getStringAttribute ("operation");
    change.when = juce::Time::fromISO8601 (root->getStringAttribute ("when"));
    change.sequence = root->getStringAttribute ("sequence").getLargeIntValue();
    change.modelId = root->getIntAttribute ("modelId", -1);
    change.manufacturerId = root->getIntAttribute ("manufacturerId", -1);
    change.undoneSlots = std::max (0, root->getIntAttribute ("undone"));
    change.ofOperation = root->getStringAttribute ("of");
    for (auto* element : root->getChildWithTagNameIterator ("Slot"))
    {
        Slot kept;
        kept.slot = element->getIntAttribute ("number");
        kept.wasEmpty = element->getIntAttribute ("wasEmpty") != 0;
        kept.previousName = element->getStringAttribute ("previousName");
        kept.previousFile = element->getStringAttribute ("file");
        kept.writtenName = element->getStringAttribute ("writtenName");
        kept.previousFingerprint = element->getStringAttribute ("previousContent");
        kept.writtenKnown = element->hasAttribute ("writtenContent");
        kept.writtenFingerprint = element->getStringAttribute ("writtenContent");
        kept.setAside = element->getIntAttribute ("setAside") != 0;
        kept.restoredUnverified = element->getIntAttribute ("restoredUnverified") != 0;
        kept.packFile = element->getStringAttribute ("pack");
        kept.packOffset = element->getStringAttribute ("packOffset").getLargeIntValue();
        kept.packLength = element->getIntAttribute ("packLength");

        if (kept.slot <= 0 || (!kept.wasEmpty && !isPlainFileName (kept.previousFile)))
            return std::nullopt;
        if (kept.packFile.isNotEmpty() &&
            (!isPlainFileName (kept.packFile) || kept.packOffset < 0 || kept.packLength <= 0 ||
             static_cast<size_t> (kept.packLength) > FolderFiles::maxPresetFileSize))
            return std::nullopt;
        change.slots.push_back (kept);
    }
    return change;
}

std::vector<SnapshotStore::Change> SnapshotStore::listChanges() const
{
    std::vector<Change> changes;
    for (const auto& folder : deviceFolder.findChildFiles (juce::File::findDirectories, false))
        if (auto change = readChange (folder); change.has_value() && !change->slots.empty())
            changes.push_back (std::move (*change));

    std::sort (changes.begin(), changes.end(), isNewer);
    return changes;
}

bool SnapshotStore::isNewer (const Change& a, const Change& b)
{
    // Records made before changes were numbered (sequence 0) are older than every numbered one;
    // among them the moment in UTC decides.
    if (a.sequence != b.sequence)
        return a.sequence > b.sequence;
    if (a.when != b.when)
        return a.when > b.when;
    return a.folder.getFileName() > b.folder.getFileName();
}

std::optional<SnapshotStore::Change> SnapshotStore::latestUndoableChange (const DeviceInfo& model) const
{
    for (auto& change : listChanges())
        if (change.isOfModel (model) && !change.isUndo() && !change.slotsToUndo().empty())
            return change;
    return std::nullopt;
}

std::optional<SnapshotStore::Change> SnapshotStore::latestRedoableChange (const DeviceInfo& model) const
{
    // Every change, those undone in full too: an upload made after an Undo ends what Redo may do.
    std::vector<Change> changes;
    for (const auto& folder : deviceFolder.findChildFiles (juce::File::findDirectories, false))
        if (auto change = readChange (folder); change.has_value() && change->isOfModel (model))
            changes.push_back (std::move (*change));
    std::sort (changes.begin(), changes.end(), isNewer);

    for (auto& change : changes)
    {
        if (change.isUndo() && !change.slotsToUndo().empty())
            return change;
        if (!change.isUndo() && change.operation != "Redo" && !change.slots.empty())
            return std::nullopt;
    }
    return std::nullopt;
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
    if (slot.wasEmpty || slot.previousFile.isEmpty())
        return {};

    const auto copyFile = FolderFiles::childFile (change.folder, slot.previousFile);
    std::vector<unsigned char> copy;
    const auto readCopy = [&]
    {
        return FolderFiles::readFileUpTo (copyFile, FolderFiles::maxPresetFileSize, copy) ==
               FolderFiles::ReadResult::ok;
    };
    if (slot.packFile.isEmpty())
        return readCopy() ? copy : std::vector<unsigned char>();

    // The pack is what was synced; the copy serves only while it holds the very same preset.
    const auto packed = readFromPack (change, slot);
    if (!packed.empty() && holdsKeptPreset (packed, slot))
        return packed;
    if (readCopy() && ((!packed.empty() && copy == packed) || holdsKeptPreset (copy, slot)))
        return copy;
    return {};
}

juce::File SnapshotStore::keptPresetFile (const Change& change, const Slot& slot) const
{
    if (slot.wasEmpty || slot.previousFile.isEmpty())
        return {};
    const auto file = FolderFiles::childFile (change.folder, slot.previousFile);
    if (slot.packFile.isEmpty())
        return file;

    const auto bytes = readPreset (change, slot);
    if (bytes.empty())
        return {};
    std::vector<unsigned char> onDisk;
    if (FolderFiles::readFileUpTo (file, FolderFiles::maxPresetFileSize, onDisk) ==
            FolderFiles::ReadResult::ok &&
        onDisk == bytes)
        return file;
    return writeFileSafely (file, bytes.data(), bytes.size()) ? file : juce::File();
}

bool SnapshotStore::removeChange (const Change& change) const
{
    return change.folder.isAChildOf (deviceFolder) && change.folder.deleteRecursively();
}

int SnapshotStore::retentionIn (const juce::File& root)
{
    const auto file = root.getChildFile (retentionName);
    if (!file.existsAsFile() || file.getSize() > 64)
        return maxChanges;
    const auto text = file.loadFileAsString().trim();
    // Anything but a plain count keeps the default: a damaged setting must not empty the store.
    if (text.isEmpty() || !text.containsOnly ("0123456789") || text.length() > 6)
        return maxChanges;
    return text.getIntValue();
}

bool SnapshotStore::setRetention (const juce::File& root, int keep)
{
    keep = std::max (0, keep);
    if (retentionIn (root) == keep && root.getChildFile (retentionName).existsAsFile())
        return true;
    if (!root.createDirectory())
        return false;
    const auto text = juce::String (keep) + "\n";
    return writeFileSafely (root.getChildFile (retentionName), text.toRawUTF8(), text.getNumBytesAsUTF8());
}

namespace
{
std::mutex& readingLock()
{
    static std::mutex lock;
    return lock;
}

std::multiset<juce::String>& foldersRead()
{
    static std::multiset<juce::String> folders;
    return folders;
}
} // namespace

SnapshotStore::ReadingChange::ReadingChange (const juce::File& changeFolder)
    : path (changeFolder.getFullPathName())
{
    const std::lock_guard<std::mutex> guard (readingLock());
    foldersRead().insert (path);
}

SnapshotStore::ReadingChange::~ReadingChange()
{
    const std::lock_guard<std::mutex> guard (readingLock());
    if (const auto found = foldersRead().find (path); found != foldersRead().end())
        foldersRead().erase (found);
}

bool SnapshotStore::ReadingChange::isRead (const juce::File& changeFolder)
{
    const std::lock_guard<std::mutex> guard (readingLock());
    return foldersRead().count (changeFolder.getFullPathName()) > 0;
}

bool SnapshotStore::hasDamagedRecord (const juce::File& folder)
{
    return folder.getChildFile (recordName).existsAsFile() && !readChange (folder).has_value();
}

namespace
{
// What pruning needs of a change: its order and whether it holds anything, read from the record's
// outer element and text without building the whole record (a change of 360 slots is large, and a
// job prunes at every end). Nothing when the record is missing or does not end whole.
std::optional<SnapshotStore::Change> readChangeOutline (const juce::File& folder)
{
    const auto read = readRecordText (folder);
    if (!read.has_value())
        return std::nullopt;
    const auto& text = *read;
    const auto end = text.trimEnd();
    const auto hasSlots = text.contains ("<Slot ");
    if (!(end.endsWith ("</TessaryChange>") || (!hasSlots && end.endsWith ("/>"))))
        return std::nullopt;

    juce::XmlDocument document (text);
    const auto root = document.getDocumentElement (true);
    if (root == nullptr || !root->hasTagName ("TessaryChange"))
        return std::nullopt;

    SnapshotStore::Change change;
    change.folder = folder;
    change.when = juce::Time::fromISO8601 (root->getStringAttribute ("when"));
    change.sequence = root->getStringAttribute ("sequence").getLargeIntValue();
    change.undoneSlots = std::max (0, root->getIntAttribute ("undone"));
    if (hasSlots)
        change.slots.emplace_back(); // stands for "holds slots": pruning never looks inside
    return change;
}
} // namespace

namespace
{
// A change folder whose first batch was cut short by a crash: its presets were being kept, but
// the record that would name them never took its place, and no slot is written before it does.
// Left alone while young, as another program may be keeping that batch right now.
bool isLeftWithoutRecord (const juce::File& folder)
{
    if (folder.getChildFile (recordName).exists())
        return false;
    const auto settled = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (10);
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        if (file.isDirectory() || file.getLastModificationTime() > settled)
            return false;
    return true;
}
} // namespace

void SnapshotStore::prune (int keep) const
{
    std::vector<Change> changes;
    FolderFiles::removeStaleTemporaryFiles (deviceFolder);
    for (const auto& folder : deviceFolder.findChildFiles (juce::File::findDirectories, false))
    {
        FolderFiles::removeStaleTemporaryFiles (folder);
        auto change = readChangeOutline (folder);
        if (!change.has_value())
            change = readChange (folder);
        if (ReadingChange::isRead (folder))
            continue;
        if (change.has_value() && (!change->slots.empty() || change->undoneSlots > 0))
            changes.push_back (std::move (*change));
        // Only a record read whole says the change kept nothing: the outline looks at its ends.
        else if ((change.has_value() && readChange (folder).has_value()) ||
                 folder.getNumberOfChildFiles (juce::File::findFiles) == 0 || isLeftWithoutRecord (folder))
            folder.deleteRecursively(); // a change that kept nothing; an unreadable record is left alone
    }

    if (keep <= 0)
        return;
    std::sort (changes.begin(), changes.end(), isNewer);
    // Only changes that still keep slots count: a record of a change undone in full holds no
    // preset, and stays while a change older than it is kept. Only a record that reads whole
    // goes: a damaged one is left alone, as above.
    int counted = 0;
    for (const auto& change : changes)
    {
        const auto beyond = counted >= keep;
        if (!change.slots.empty())
            ++counted;
        if (beyond && readChange (change.folder).has_value())
            change.folder.deleteRecursively();
    }
}
