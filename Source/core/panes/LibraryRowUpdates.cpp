// The Library pane's rows changed a batch at a time. A transfer adds rows while the pane may list
// thousands, so adding a batch moves the rows after it instead of copying, comparing and
// filtering the whole list again.

#include "core/library/LibraryOrder.h"
#include "core/panes/LibraryPaneModel.h"

#include <algorithm>

using namespace SelectionRows;

namespace
{
// Places sorted new rows into `rows`: `at[k]` is the index of the row that added[k] goes before
// (non-decreasing). Only the rows after the first place move, and they are moved, not copied.
void insertAt (juce::Array<LibraryPreset>& rows, const std::vector<LibraryPreset>& added,
               const std::vector<int>& at)
{
    const auto oldSize = rows.size();
    const auto count = static_cast<int> (added.size());
    rows.insertMultiple (oldSize, LibraryPreset(), count);

    auto* data = rows.getRawDataPointer();
    auto read = oldSize - 1;
    auto write = oldSize + count - 1;
    for (auto k = count - 1; k >= 0; --k)
    {
        while (read >= at[static_cast<size_t> (k)])
            data[write--] = std::move (data[read--]);
        data[write--] = added[static_cast<size_t> (k)];
    }
}

} // namespace

std::function<bool (const LibraryPreset&, const LibraryPreset&)> LibraryPaneModel::rowOrder() const
{
    const auto numSlots = currentDevice.numSlots;
    if (!showingAllFolders)
        return [numSlots] (const LibraryPreset& a, const LibraryPreset& b)
        { return TessaryData::librarySort (a, b, numSlots); };

    // Every folder's rows together, the folders in the list's order, each in library order.
    return [this, numSlots] (const LibraryPreset& a, const LibraryPreset& b)
    {
        const auto folderA = folderIndexOf (a), folderB = folderIndexOf (b);
        if (folderA != folderB)
            return folderA < folderB;
        return TessaryData::librarySort (a, b, numSlots);
    };
}

int LibraryPaneModel::folderIndexOf (const LibraryPreset& preset) const
{
    const auto found = folderIndex.find (preset.file.getParentDirectory().getFullPathName());
    return found == folderIndex.end() ? folders.size() : found->second;
}

bool LibraryPaneModel::isSorted()
{
    // Told once per list and model: a list set from elsewhere may come in any order. One pass with
    // each row's folder and slot prefix found once, not once per comparison: the first batch after
    // a read of a hundred thousand rows would otherwise hold the window for a tenth of a second.
    if (sorted.has_value())
        return *sorted;

    const auto numSlots = currentDevice.numSlots;
    int previousFolder = -1;
    int previousPrefix = 0;
    juce::String previousParent;
    bool inOrder = true;
    for (int i = 0; i < library.size() && inOrder; ++i)
    {
        const auto& row = library.getReference (i);
        const auto& path = row.file.getFullPathName();
        auto folder = previousFolder;
        if (showingAllFolders)
        {
            // Rows of one folder follow each other: the folder is looked up when it changes.
            const auto sameParent =
                i > 0 && path.lastIndexOfChar (juce::File::getSeparatorChar()) == previousParent.length() &&
                path.startsWith (previousParent);
            if (!sameParent)
            {
                previousParent = row.file.getParentDirectory().getFullPathName();
                folder = folderIndexOf (row);
            }
        }
        const auto prefix = TessaryData::getSlotPrefix (row.file, numSlots);
        if (i > 0)
        {
            const auto& before = library.getReference (i - 1);
            inOrder = folder > previousFolder ||
                      (folder == previousFolder &&
                       !TessaryData::comesBeforeInLibrary (prefix, row.name, path, previousPrefix,
                                                           before.name, before.file.getFullPathName()));
        }
        previousFolder = folder;
        previousPrefix = prefix;
    }
    sorted = inOrder;
    return inOrder;
}

void LibraryPaneModel::addOrUpdatePresets (const juce::Array<LibraryPreset>& batch)
{
    if (batch.isEmpty())
        return;

    // The batch replaces rows of the same files; the last entry for a file wins.
    std::vector<LibraryPreset> added;
    std::set<juce::String> batchFiles;
    for (int i = batch.size(); --i >= 0;)
    {
        if (!batchFiles.insert (batch.getReference (i).file.getFullPathName()).second)
            continue;
        auto preset = batch.getReference (i);
        preset.id = nextLibraryId++;
        added.push_back (std::move (preset));
    }
    std::stable_sort (added.begin(), added.end(), rowOrder());

    const auto replacesRows =
        std::any_of (batchFiles.begin(), batchFiles.end(),
                     [this] (const juce::String& file) { return files.count (file) > 0; });
    // The groups' view is made again by a refilter, never by placing rows among it.
    if (replacesRows || showingGroups || !isSorted())
        mergeRows (added, batchFiles);
    else
        insertRows (added);

    for (const auto& file : batchFiles)
        files.insert (file);
}

void LibraryPaneModel::mergeRows (const std::vector<LibraryPreset>& added,
                                  const std::set<juce::String>& replaced)
{
    const auto inOrder = rowOrder();

    // One pass over the rows: drop the replaced rows and merge the sorted batch in.
    juce::Array<LibraryPreset> merged;
    merged.ensureStorageAllocated (library.size() + static_cast<int> (added.size()));
    auto next = added.begin();
    for (const auto& row : library)
    {
        if (replaced.count (row.file.getFullPathName()) > 0)
        {
            eraseFile (row.file.getFullPathName());
            continue;
        }
        while (next != added.end() && !inOrder (row, *next))
            merged.add (*next++);
        merged.add (row);
    }
    while (next != added.end())
        merged.add (*next++);
    library.swapWith (merged);
    filteredBy.reset();
    // A sorted list stays sorted; any other is told again when next needed.
    if (sorted != true)
        sorted.reset();

    // One filter pass for the whole batch.
    refilter();
}

void LibraryPaneModel::insertRows (const std::vector<LibraryPreset>& added)
{
    const auto inOrder = rowOrder();
    const auto placesIn =
        [&] (const juce::Array<LibraryPreset>& rows, const std::vector<LibraryPreset>& batch)
    {
        std::vector<int> at;
        for (const auto& preset : batch)
            at.push_back (static_cast<int> (std::upper_bound (rows.begin(), rows.end(), preset, inOrder) -
                                            rows.begin()));
        return at;
    };

    // As a refilter does: the selection stays on the same presets.
    const auto hadSelection = numSelected() > 0;
    const auto remembered = rememberSelectedKeys();

    insertAt (library, added, placesIn (library, added));

    // The shown rows keep the library's order, so the shown ones are placed the same way.
    std::vector<LibraryPreset> passing;
    for (const auto& preset : added)
        if (filter.matches (preset.name, preset.category))
            passing.push_back (preset);
    insertAt (filteredLibrary, passing, placesIn (filteredLibrary, passing));

    AscendingRows reselected;
    if (hadSelection)
        for (int row = 0; row < filteredLibrary.size(); ++row)
            if (remembered.contains (filteredLibrary.getReference (row).id))
                reselected.add (row);
    setSelection (reselected);

    notify (PaneChange::What::rowsAdded);
}

void LibraryPaneModel::removePresets (const juce::Array<int>& ids)
{
    if (ids.isEmpty())
        return;

    const std::unordered_set<int> doomed (ids.begin(), ids.end());
    library.removeIf (
        [&] (const LibraryPreset& preset)
        {
            if (doomed.count (preset.id) == 0)
                return false;
            eraseFile (preset.file.getFullPathName());
            return true;
        });
    filteredBy.reset();

    refilter();
}

void LibraryPaneModel::eraseFile (const juce::String& path)
{
    if (const auto found = files.find (path); found != files.end())
        files.erase (found);
}
