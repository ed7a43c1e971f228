#include "core/history/SnapshotPack.h"

#include "core/history/ChangeRecord.h"
#include "core/library/PresetContent.h"
#include "core/library/PresetFileNames.h"
#include "core/library/SafeFileWrite.h"
#include "core/platform/FolderFiles.h"
#include "core/protocol/MidiSysex.h"

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>

namespace SnapshotPack
{
namespace
{
juce::String presetFileName (int slot, const juce::String& name)
{
    auto legal = juce::File::createLegalFileName (name.trim());
    if (legal.isEmpty() || legal.containsOnly ("."))
        legal = "Slot";
    return juce::String::formatted ("%03d_", slot) + legal + ".syx";
}

// A name for a new pack that neither the record nor the folder holds.
juce::String untakenPackName (const juce::File& folder, const juce::StringArray& taken)
{
    for (int number = 1;; ++number)
        if (const auto name = "kept-" + juce::String (number) + ".pack";
            !taken.contains (name) && !folder.getChildFile (name).exists())
            return name;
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
    ChangeRecord::Change change;
    juce::Array<int> kept;
    juce::StringArray replacedFiles;
    bool presetKept = false;
};

WithKept withKept (const ChangeRecord::Change& base, const std::vector<SlotToKeep>& slots,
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

        ChangeRecord::Slot entry;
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
std::unique_ptr<PendingFile> pendingRecord (const ChangeRecord::Change& withSlots)
{
    const auto text = ChangeRecord::text (withSlots);
    return std::make_unique<PendingFile> (withSlots.folder.getChildFile (ChangeRecord::fileName),
                                          text.toRawUTF8(), text.getNumBytesAsUTF8());
}

} // namespace

juce::StringArray keptFileNames (const ChangeRecord::Change& change)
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

void addFilesOf (const ChangeRecord::Slot& kept, juce::StringArray& files)
{
    if (kept.previousFile.isNotEmpty())
        files.add (kept.previousFile);
    if (kept.packFile.isNotEmpty())
        files.addIfNotAlreadyThere (kept.packFile);
}

void removeUnnamedFiles (const ChangeRecord::Change& change, const juce::StringArray& files)
{
    const auto named = keptFileNames (change);
    for (const auto& file : files)
        if (!named.contains (file))
            FolderFiles::childFile (change.folder, file).deleteFile();
}

std::optional<juce::Array<int>> keepInPack (ChangeRecord::Change& change,
                                            const std::vector<SlotToKeep>& slots)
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
        const auto fileName =
            PresetFileNames::untakenName (presetFileName (toKeep.slot, toKeep.name), namesInUse);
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

juce::Array<int> keepEachFile (ChangeRecord::Change& change, const std::vector<SlotToKeep>& slots)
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
        const auto fileName =
            PresetFileNames::untakenName (presetFileName (toKeep.slot, toKeep.name), namesInUse);
        namesInUse.add (fileName);
        files[i].emplace (change.folder.getChildFile (fileName), bytes.getData(), bytes.getSize());
        if (files[i]->isWritten())
            fileNames.set (static_cast<int> (i), fileName);
    }

    auto next = withKept (change, slots, fileNames);
    if (!next.presetKept && next.replacedFiles.isEmpty() &&
        next.change.unsavedEmptySlots < emptySlotsPerRecordWrite)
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

std::vector<unsigned char> readFromPack (const ChangeRecord::Change& change, const ChangeRecord::Slot& kept)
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

bool holdsKeptPreset (const std::vector<unsigned char>& bytes, const ChangeRecord::Slot& kept)
{
    if (kept.previousFingerprint.isEmpty())
        return !bytes.empty();
    const juce::MemoryBlock block (bytes.data(), bytes.size());
    return PresetContent::fingerprint (MidiSysex::parseMessages (block)) == kept.previousFingerprint;
}

} // namespace SnapshotPack
