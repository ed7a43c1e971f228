#include "core/history/SnapshotStore.h"

#include "core/history/ChangeRecord.h"
#include "core/history/SnapshotPack.h"
#include "core/library/SafeFileWrite.h"
#include "core/platform/FolderFiles.h"
#include "core/platform/UserFolders.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

namespace
{
const char* const retentionName = "retention.txt";

juce::String folderNameFor (const juce::String& stableId)
{
    // Stable ids come from port identifiers: keep them to a plain, legal folder name. The legal
    // name never holds '@', which parts the port from the model in a model's folder.
    auto name = juce::File::createLegalFileName (stableId).replaceCharacters ("/\\ ", "___");
    if (name.isEmpty() || name.containsOnly ("."))
        name = "device";
    return name;
}

constexpr juce::juce_wchar modelMark = '@';

// "3e2f": the manufacturer and model ids; "unknown" for records that do not name them.
juce::String modelKey (int manufacturerId, int modelId)
{
    if (manufacturerId < 0 || modelId < 0)
        return "unknown";
    return juce::String::toHexString (manufacturerId).paddedLeft ('0', 2) +
           juce::String::toHexString (modelId).paddedLeft ('0', 2);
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
} // namespace

juce::File SnapshotStore::defaultRoot()
{
    // $XDG_DATA_HOME on Linux, %LOCALAPPDATA% on Windows.
    return UserFolders::dataHome().getChildFile ("Tessary").getChildFile ("snapshots");
}

SnapshotStore::SnapshotStore (juce::File rootToUse, juce::String stableId)
    : root (std::move (rootToUse))
    , port (folderNameFor (stableId))
{
}

SnapshotStore SnapshotStore::holding (const Change& change)
{
    // The folder above the change is the port's (older layout) or a model's on that port.
    const auto unitFolder = change.folder.getParentDirectory();
    SnapshotStore store (unitFolder.getParentDirectory(), {});
    const auto name = unitFolder.getFileName();
    store.port = name.containsChar (modelMark) ? name.upToFirstOccurrenceOf ("@", false, false) : name;
    return store;
}

juce::File SnapshotStore::folderFor (const DeviceInfo& model) const
{
    return FolderFiles::childFile (root, port + juce::String::charToString (modelMark) +
                                             modelKey (model.manufacturerId, model.modelId));
}

juce::Array<juce::File> SnapshotStore::folders() const
{
    juce::Array<juce::File> found;
    const auto ofModels = port + juce::String::charToString (modelMark);
    for (const auto& folder : root.findChildFiles (juce::File::findDirectories, false))
        if (const auto name = folder.getFileName(); name == port || name.startsWith (ofModels))
            found.add (folder);
    return found;
}

int64_t SnapshotStore::nextSequence() const
{
    // Numbered on from every folder of the port, so that changes moved on from the older layout
    // still come after those kept there.
    int64_t highest = 0;
    for (const auto& unitFolder : folders())
        for (const auto& folder : unitFolder.findChildFiles (juce::File::findDirectories, false))
            highest = std::max (highest, sequenceInFolderName (folder.getFileName()).value_or (0));
    return highest + 1;
}

std::optional<SnapshotStore::Change> SnapshotStore::beginChange (const juce::String& operation,
                                                                 const DeviceInfo& model) const
{
    const auto deviceFolder = folderFor (model);
    const auto fresh = !deviceFolder.isDirectory();
    if (!deviceFolder.createDirectory())
        return std::nullopt;
    // A model's first change on this port: its folder counts only once the store's has it for good.
    if (fresh && !syncFolder (root))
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

juce::Array<int> SnapshotStore::keepSlots (Change& change, const std::vector<SlotToKeep>& slots) const
{
    if (change.folder == juce::File())
        return {};
    if (auto kept = SnapshotPack::keepInPack (change, slots); kept.has_value())
        return *kept;
    // No pack could be written (a batch of nothing but empty slots, or a disk too full for all of
    // it at once): each preset is kept in a file of its own, as many as fit.
    return SnapshotPack::keepEachFile (change, slots);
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
        SnapshotPack::addFilesOf (*it, keptFiles);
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
    SnapshotPack::removeUnnamedFiles (change, keptFiles);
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
    const auto text = ChangeRecord::text (change);
    return writeFileSafely (change.folder.getChildFile (ChangeRecord::fileName), text.toRawUTF8(),
                            text.getNumBytesAsUTF8());
}

std::optional<SnapshotStore::Change> SnapshotStore::readChange (const juce::File& folder)
{
    return ChangeRecord::read (folder);
}

std::vector<SnapshotStore::Change> SnapshotStore::listChanges() const
{
    std::vector<Change> changes;
    for (const auto& unitFolder : folders())
        for (const auto& folder : unitFolder.findChildFiles (juce::File::findDirectories, false))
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
    for (const auto& unitFolder : folders())
        for (const auto& folder : unitFolder.findChildFiles (juce::File::findDirectories, false))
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
    const auto packed = SnapshotPack::readFromPack (change, slot);
    if (!packed.empty() && SnapshotPack::holdsKeptPreset (packed, slot))
        return packed;
    if (readCopy() && ((!packed.empty() && copy == packed) || SnapshotPack::holdsKeptPreset (copy, slot)))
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
    return folders().contains (change.folder.getParentDirectory()) && change.folder.deleteRecursively();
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
    return folder.getChildFile (ChangeRecord::fileName).existsAsFile() && !readChange (folder).has_value();
}

namespace
{
// A change folder whose first batch was cut short by a crash: its presets were being kept, but
// the record that would name them never took its place, and no slot is written before it does.
// Left alone while young, as another program may be keeping that batch right now.
bool isLeftWithoutRecord (const juce::File& folder)
{
    if (folder.getChildFile (ChangeRecord::fileName).exists())
        return false;
    const auto settled = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (10);
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        if (file.isDirectory() || file.getLastModificationTime() > settled)
            return false;
    return true;
}

// Clears what a folder holds that kept nothing, and gathers its changes that keep something.
void pruneFolder (const juce::File& deviceFolder, std::vector<SnapshotStore::Change>& changes)
{
    FolderFiles::removeStaleTemporaryFiles (deviceFolder);
    for (const auto& folder : deviceFolder.findChildFiles (juce::File::findDirectories, false))
    {
        FolderFiles::removeStaleTemporaryFiles (folder);
        auto change = ChangeRecord::readOutline (folder);
        if (!change.has_value())
            change = SnapshotStore::readChange (folder);
        if (SnapshotStore::ReadingChange::isRead (folder))
            continue;
        if (change.has_value() && (!change->slots.empty() || change->undoneSlots > 0))
            changes.push_back (std::move (*change));
        // Only a record read whole says the change kept nothing: the outline looks at its ends.
        else if ((change.has_value() && SnapshotStore::readChange (folder).has_value()) ||
                 folder.getNumberOfChildFiles (juce::File::findFiles) == 0 || isLeftWithoutRecord (folder))
            folder.deleteRecursively(); // a change that kept nothing; an unreadable record is left alone
    }
}
} // namespace

void SnapshotStore::prune (int keep) const
{
    std::vector<Change> changes;
    for (const auto& unitFolder : folders())
        pruneFolder (unitFolder, changes);

    if (keep <= 0)
        return;
    std::sort (changes.begin(), changes.end(), isNewer);
    // Each model counts on its own: another model given this port later must not push this one's
    // changes out. Only changes that still keep slots count: a record of a change undone in full
    // holds no preset, and stays while a change older than it is kept. Only a record that reads
    // whole goes: a damaged one is left alone, as above.
    // A record from before changes named their model is older than every one that does: it goes
    // once any model has `keep` newer ones.
    std::map<juce::String, int> counted;
    for (const auto& change : changes)
    {
        bool beyond = false;
        if (change.modelId < 0 || change.manufacturerId < 0)
            beyond = std::any_of (counted.begin(), counted.end(),
                                  [keep] (const auto& model) { return model.second >= keep; });
        else
        {
            auto& count = counted[modelKey (change.manufacturerId, change.modelId)];
            beyond = count >= keep;
            if (!change.slots.empty())
                ++count;
        }
        if (beyond && readChange (change.folder).has_value())
            change.folder.deleteRecursively();
    }
}
