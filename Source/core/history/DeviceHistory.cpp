/*
 * Lists the changes kept under a store root laid out as one folder per instrument, each holding
 * one folder per change. Each instrument folder is read into its own list: unreadable records are
 * counted as damaged, and changes with nothing left to show are dropped. Each list is sorted by
 * the store's own order, filtered by the caller's test, and then merged by time into one
 * newest-first list. The other functions work from that listing (kept presets, a search by name)
 * or from the store folder (its size, moving a change to the Bin). The rest turn a change or a
 * count into text.
 */
#include "core/history/DeviceHistory.h"

#include "core/library/Bin.h"
#include "core/platform/FolderFiles.h"

#include <algorithm>

namespace DeviceHistory
{
namespace
{
using Change = SnapshotStore::Change;

// One instrument's changes, in its own numbered order, newest first.
std::vector<Change> changesIn (const juce::File& deviceFolder, int& damaged)
{
    std::vector<Change> changes;
    for (const auto& folder : deviceFolder.findChildFiles (juce::File::findDirectories, false))
    {
        // A folder whose change cannot be read counts as damaged only when
        // SnapshotStore::hasDamagedRecord says so; any other such folder is skipped without a
        // count.
        auto change = SnapshotStore::readChange (folder);
        if (!change.has_value())
        {
            if (SnapshotStore::hasDamagedRecord (folder))
                ++damaged;
            continue;
        }
        // A change with no slots and none undone holds nothing, so it is dropped; one whose every
        // slot was undone stays, so the list can show it as undone.
        if (!change->slots.empty() || change->undoneSlots > 0)
            changes.push_back (std::move (*change));
    }
    std::sort (changes.begin(), changes.end(), SnapshotStore::isNewer);
    return changes;
}

// Merges the instruments' lists: each keeps its order, the newest head goes first.
std::vector<Change> merged (std::vector<std::vector<Change>> lists)
{
    std::vector<Change> result;
    // next[i] is the index of the head still to be taken from list i.
    std::vector<size_t> next (lists.size(), 0);
    for (;;)
    {
        int best = -1;
        // Picks the list whose head has the latest `when`; on equal times the lower index wins,
        // since only a strictly later time replaces `best`. Heads at 10:05 and 10:02 take the
        // 10:05 one first; lists are never re-sorted, so each instrument's order survives even
        // where its times disagree.
        for (size_t i = 0; i < lists.size(); ++i)
            if (next[i] < lists[i].size() &&
                (best < 0 || lists[i][next[i]].when > lists[(size_t) best][next[(size_t) best]].when))
                best = static_cast<int> (i);
        // Every list is used up.
        if (best < 0)
            return result;
        result.push_back (std::move (lists[(size_t) best][next[(size_t) best]++]));
    }
}

template <typename Keep>
Listing listWhere (const juce::File& root, Keep keep)
{
    Listing listing;
    std::vector<std::vector<Change>> lists;
    for (const auto& deviceFolder : root.findChildFiles (juce::File::findDirectories, false))
    {
        // The damaged count adds up across all instrument folders of the root.
        auto changes = changesIn (deviceFolder, listing.damaged);
        // Filtering happens per instrument before merging, so each list keeps its sorted order.
        changes.erase (std::remove_if (changes.begin(), changes.end(),
                                       [&keep] (const Change& change) { return !keep (change); }),
                       changes.end());
        lists.push_back (std::move (changes));
    }
    listing.changes = merged (std::move (lists));
    return listing;
}
} // namespace

Listing listChanges (const juce::File& root, const DeviceInfo& model)
{
    return listWhere (root, [&model] (const Change& change) { return change.isOfModel (model); });
}

Listing listAllChanges (const juce::File& root)
{
    return listWhere (root, [] (const Change&) { return true; });
}

std::vector<KeptPreset> keptPresetsOf (const Listing& listing, size_t change)
{
    std::vector<KeptPreset> kept;
    // An index past the listing gives no kept presets rather than failing.
    if (change >= listing.changes.size())
        return kept;
    // Slots that were empty before the change kept no preset; each entry copies the slot and notes
    // the change's index.
    for (const auto& slot : listing.changes[change].slots)
        if (!slot.wasEmpty)
            kept.push_back ({change, slot});
    std::sort (kept.begin(), kept.end(),
               [] (const KeptPreset& a, const KeptPreset& b) { return a.slot.slot < b.slot.slot; });
    return kept;
}

std::vector<KeptPreset> search (const Listing& listing, const juce::String& text)
{
    // The outer loop runs over changes, so results come newest change first, and in slot order
    // within a change; a text of only spaces matches every kept preset.
    const auto wanted = text.trim();
    std::vector<KeptPreset> found;
    for (size_t i = 0; i < listing.changes.size(); ++i)
        for (auto& kept : keptPresetsOf (listing, i))
            if (wanted.isEmpty() || kept.slot.previousName.containsIgnoreCase (wanted))
                found.push_back (std::move (kept));
    return found;
}

std::vector<unsigned char> readKept (const SnapshotStore::Change& change, const SnapshotStore::Slot& slot)
{
    // Reading goes through the holder SnapshotStore picks for this change.
    return SnapshotStore::holding (change).readPreset (change, slot);
}

int64_t sizeOnDisk (const juce::File& root)
{
    int64_t total = 0;
    // Recursive over files only, so folders themselves add nothing to the total.
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFiles))
        total += entry.getFileSize();
    return total;
}

juce::String sizeText (int64_t bytes)
{
    // Binary steps of 1024 with one decimal: 512 gives "512 bytes", 1536 gives "1.5 KB", 1048576
    // gives "1.0 MB".
    if (bytes < 1024)
        return juce::String (bytes) + " bytes";
    if (bytes < 1024 * 1024)
        return juce::String (static_cast<double> (bytes) / 1024.0, 1) + " KB";
    return juce::String (static_cast<double> (bytes) / (1024.0 * 1024.0), 1) + " MB";
}

bool moveChangeToBin (const juce::File& root, const SnapshotStore::Change& change)
{
    // Only a change folder two levels below the store: never the store or anything outside it.
    const auto& folder = change.folder;
    if (!folder.isDirectory() || folder.getParentDirectory().getParentDirectory() != root)
        return false;
    return Bin::moveToBin (folder);
}

juce::String operationText (const SnapshotStore::Change& change)
{
    // A change with no operation is shown as "Change".
    return change.operation.isNotEmpty() ? change.operation : juce::String ("Change");
}

juce::String localTimeText (const SnapshotStore::Change& change)
{
    // juce::Time keeps UTC milliseconds; formatting shows them in the local time zone.
    return change.when.formatted ("%Y-%m-%d %H:%M:%S");
}

bool isUndone (const SnapshotStore::Change& change)
{
    // A change with some slots undone and some still held is not undone: both conditions must
    // hold.
    return change.undoneSlots > 0 && change.slots.empty();
}

juce::String damagedText (int damaged)
{
    // Zero, or any negative count, gives an empty text.
    if (damaged <= 0)
        return {};
    return juce::String (damaged) +
           (damaged == 1 ? " damaged change record skipped" : " damaged change records skipped");
}
} // namespace DeviceHistory
