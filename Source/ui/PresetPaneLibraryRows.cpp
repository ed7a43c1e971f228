// The Library pane's rows: the whole list at once, and presets added, replaced or removed a
// batch at a time. A transfer adds rows while the pane may list thousands, so adding a batch
// moves the rows after it instead of copying, comparing and filtering the whole list again.

#include "PresetPane.h"
#include "core/library/LibraryOrder.h"

#include "SelectionRows.h"
#include "core/models/TessaryData.h"

#include <algorithm>
#include <set>
#include <unordered_set>
#include <vector>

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

bool PresetPane::passesLibraryFilter (const LibraryPreset& preset, const juce::String& text, int category)
{
    return (text.isEmpty() || preset.name.containsIgnoreCase (text)) &&
           (category < 0 || preset.category == category);
}

void PresetPane::setLibrary (juce::Array<LibraryPreset> presets)
{
    library = std::move (presets);
    presetsReadSoFar = -1;
    librarySorted.reset();
    libraryFiles.clear();
    libraryFiles.reserve (static_cast<size_t> (library.size()));

    // Never reset, so that an id names one preset for the pane's whole life.
    for (auto& preset : library)
    {
        preset.id = nextLibraryId++;
        libraryFiles.insert (preset.file.getFullPathName());
    }

    refilter();
    repaint();
}

void PresetPane::showReading (int presetsRead)
{
    if (kind != Kind::library)
        return;

    if (!isReading())
    {
        cancelRename();
        setLibrary ({});
    }

    presetsReadSoFar = juce::jmax (0, presetsRead);
    repaint (getPaneLayout().subtitle);
}

bool PresetPane::isLibrarySorted()
{
    // Told once per list and model: a list set from elsewhere may come in any order.
    if (!librarySorted.has_value())
    {
        const auto numSlots = currentDevice.numSlots;
        librarySorted = std::is_sorted (library.begin(), library.end(),
                                        [numSlots] (const LibraryPreset& a, const LibraryPreset& b)
                                        { return LibraryOrder::librarySort (a, b, numSlots); });
    }
    return *librarySorted;
}

void PresetPane::addOrUpdateLibraryPreset (LibraryPreset preset)
{
    addOrUpdateLibraryPresets ({std::move (preset)});
}

void PresetPane::addOrUpdateLibraryPresets (const juce::Array<LibraryPreset>& presets)
{
    if (kind != Kind::library || presets.isEmpty())
        return;

    const auto numSlots = currentDevice.numSlots;
    const auto inOrder = [numSlots] (const LibraryPreset& a, const LibraryPreset& b)
    { return LibraryOrder::librarySort (a, b, numSlots); };

    // The batch replaces rows of the same files; the last entry for a file wins.
    std::vector<LibraryPreset> added;
    std::set<juce::String> files;
    for (int i = presets.size(); --i >= 0;)
    {
        if (!files.insert (presets.getReference (i).file.getFullPathName()).second)
            continue;
        auto preset = presets.getReference (i);
        preset.id = nextLibraryId++;
        added.push_back (std::move (preset));
    }
    std::stable_sort (added.begin(), added.end(), inOrder);

    const auto replacesRows =
        std::any_of (files.begin(), files.end(),
                     [this] (const juce::String& file) { return libraryFiles.count (file) > 0; });
    if (replacesRows || !isLibrarySorted())
        mergeLibraryRows (added, files);
    else
        insertLibraryRows (added);

    for (const auto& file : files)
        libraryFiles.insert (file);
}

void PresetPane::mergeLibraryRows (const std::vector<LibraryPreset>& added,
                                   const std::set<juce::String>& files)
{
    const auto numSlots = currentDevice.numSlots;
    const auto inOrder = [numSlots] (const LibraryPreset& a, const LibraryPreset& b)
    { return LibraryOrder::librarySort (a, b, numSlots); };

    // One pass over the rows: drop the replaced rows and merge the sorted batch in.
    juce::Array<LibraryPreset> merged;
    merged.ensureStorageAllocated (library.size() + static_cast<int> (added.size()));
    auto next = added.begin();
    for (const auto& row : library)
    {
        if (files.count (row.file.getFullPathName()) > 0)
        {
            eraseLibraryFile (row.file.getFullPathName());
            continue;
        }
        while (next != added.end() && !inOrder (row, *next))
            merged.add (*next++);
        merged.add (row);
    }
    while (next != added.end())
        merged.add (*next++);
    library.swapWith (merged);
    // A sorted list stays sorted; any other is told again when next needed.
    if (librarySorted != true)
        librarySorted.reset();

    // One filter pass for the whole batch.
    refilter();
    repaint();
}

void PresetPane::insertLibraryRows (const std::vector<LibraryPreset>& added)
{
    const auto numSlots = currentDevice.numSlots;
    const auto inOrder = [numSlots] (const LibraryPreset& a, const LibraryPreset& b)
    { return LibraryOrder::librarySort (a, b, numSlots); };
    const auto placesIn =
        [&] (const juce::Array<LibraryPreset>& rows, const std::vector<LibraryPreset>& sorted)
    {
        std::vector<int> at;
        for (const auto& preset : sorted)
            at.push_back (static_cast<int> (std::upper_bound (rows.begin(), rows.end(), preset, inOrder) -
                                            rows.begin()));
        return at;
    };

    // As refilter does: the box belongs to a row that may move, and the selection stays on the
    // same presets.
    cancelRename();
    RememberedKeys remembered;
    forEachSelectedRow (list,
                        [&] (int row)
                        {
                            if (juce::isPositiveAndBelow (row, filteredLibrary.size()))
                                remembered.add (filteredLibrary.getReference (row).id);
                        });
    remembered.seal();
    const auto hadSelection = list.getNumSelectedRows() > 0;

    insertAt (library, added, placesIn (library, added));

    // The filtered rows keep the library's order, so the shown ones are placed the same way.
    const auto text = searchField.getText().trim();
    const auto category = selectedCategory();
    std::vector<LibraryPreset> shown;
    for (const auto& preset : added)
        if (passesLibraryFilter (preset, text, category))
            shown.push_back (preset);
    insertAt (filteredLibrary, shown, placesIn (filteredLibrary, shown));

    restoringSelection = true;
    list.deselectAllRows();
    list.updateContent();
    if (hadSelection)
    {
        AscendingRows reselected;
        for (int row = 0; row < filteredLibrary.size(); ++row)
            if (remembered.contains (filteredLibrary.getReference (row).id))
                reselected.add (row);
        if (!reselected.isEmpty())
            list.setSelectedRows (reselected.build(), juce::sendNotification);
    }
    restoringSelection = false;

    if (onSelectionChanged)
        onSelectionChanged();

    // The rows and the count line; the rest of the pane is as it was.
    list.repaint();
    repaint (getPaneLayout().subtitle);
}

void PresetPane::removeLibraryPresets (const juce::Array<int>& ids)
{
    if (kind != Kind::library || ids.isEmpty())
        return;

    const std::unordered_set<int> doomed (ids.begin(), ids.end());
    library.removeIf (
        [&] (const LibraryPreset& preset)
        {
            if (doomed.count (preset.id) == 0)
                return false;
            eraseLibraryFile (preset.file.getFullPathName());
            return true;
        });

    refilter();
    repaint();
}

void PresetPane::eraseLibraryFile (const juce::String& path)
{
    if (const auto found = libraryFiles.find (path); found != libraryFiles.end())
        libraryFiles.erase (found);
}
