#include "core/panes/LibraryPaneModel.h"
#include "core/threads/ThreadChecks.h"

#include <algorithm>
#include <utility>

using namespace SelectionRows;

namespace
{
// "12,400": counts of thousands are read at a glance (not negative).
juce::String groupedDigits (int value)
{
    auto digits = juce::String (value);
    for (auto split = digits.length() - 3; split > 0; split -= 3)
        digits = digits.substring (0, split) + "," + digits.substring (split);
    return digits;
}
} // namespace

void LibraryPaneModel::setPresets (juce::Array<LibraryPreset> newPresets)
{
    ThreadChecks::expectMessageThread ("LibraryPaneModel::setPresets");
    library = std::move (newPresets);
    filteredBy.reset();
    presetsReadSoFar = -1;
    // Groups found in another list mean nothing in this one.
    showingGroups = false;
    groups.clear();
    sorted.reset();
    files.clear();
    files.reserve (static_cast<size_t> (library.size()));

    // Never reset, so that an id names one preset for the model's whole life.
    for (auto& preset : library)
    {
        preset.id = nextLibraryId++;
        files.insert (preset.file.getFullPathName());
    }

    refilter();
}

void LibraryPaneModel::showReading (int presetsRead)
{
    if (!isReading())
        setPresets ({});

    presetsReadSoFar = juce::jmax (0, presetsRead);
    notify (PaneChange::What::countLine);
}

void LibraryPaneModel::filterRows (const RememberedKeys& selected, AscendingRows& reselected)
{
    if (!showingGroups && filteredBy.has_value() && filter.narrows (*filteredBy))
    {
        narrowRows (selected, reselected);
        filteredBy = filter;
        return;
    }

    filteredLibrary.clearQuick();
    shownGroupOfRow.clear();
    if (showingGroups)
    {
        filteredBy.reset();
        filterGroups (selected, reselected);
        return;
    }

    for (const auto& preset : library)
    {
        if (!filter.matches (preset.name, preset.category))
            continue;

        if (selected.contains (preset.id))
            reselected.add (filteredLibrary.size());

        filteredLibrary.add (preset);
    }
    filteredBy = filter;
}

void LibraryPaneModel::narrowRows (const RememberedKeys& selected, AscendingRows& reselected)
{
    // A keystroke that lengthens the text hides rows and shows none: only the rows shown are
    // matched again, and the ones kept move up in place rather than being copied from the library.
    auto* rows = filteredLibrary.getRawDataPointer();
    int kept = 0;
    for (int row = 0; row < filteredLibrary.size(); ++row)
    {
        auto& preset = rows[row];
        if (!filter.matches (preset.name, preset.category))
            continue;

        if (selected.contains (preset.id))
            reselected.add (kept);

        if (kept != row)
            rows[kept] = std::move (preset);
        ++kept;
    }
    filteredLibrary.removeRange (kept, filteredLibrary.size() - kept);
}

void LibraryPaneModel::currentDeviceChanged()
{
    // The order depends on the number of slots, which slot prefixes count.
    sorted.reset();
    filteredBy.reset();
}

void LibraryPaneModel::filterGroups (const RememberedKeys& selected, AscendingRows& reselected)
{
    groupsShown = 0;
    groupPresetsShown = 0;

    // Where each id is listed. A list as it was read has its ids rising along it, so a binary
    // search over the rows finds them; one with rows placed in between is indexed apart. Either
    // way without a table entry per row, which for a hundred thousand rows takes longer than a frame.
    const auto idOrder = [] (const LibraryPreset& preset, int id) { return preset.id < id; };
    const auto idsRise =
        std::is_sorted (library.begin(), library.end(),
                        [] (const LibraryPreset& a, const LibraryPreset& b) { return a.id < b.id; });
    std::vector<std::pair<int, int>> rowOfId;
    if (!idsRise)
    {
        rowOfId.reserve (static_cast<size_t> (library.size()));
        for (int i = 0; i < library.size(); ++i)
            rowOfId.emplace_back (library.getReference (i).id, i);
        std::sort (rowOfId.begin(), rowOfId.end());
    }
    const auto indexOf = [&] (int id)
    {
        if (idsRise)
        {
            const auto found = std::lower_bound (library.begin(), library.end(), id, idOrder);
            return found != library.end() && found->id == id ? static_cast<int> (found - library.begin())
                                                             : -1;
        }
        const auto found = std::lower_bound (rowOfId.begin(), rowOfId.end(), std::make_pair (id, -1));
        return found != rowOfId.end() && found->first == id ? found->second : -1;
    };

    std::vector<int> present;
    for (const auto& group : groups)
    {
        present.clear();
        for (const auto id : group)
            if (const auto index = indexOf (id); index >= 0)
                present.push_back (index);
        // What went to the Bin leaves its group; a group of one is no longer a duplicate.
        if (present.size() < 2)
            continue;

        ++groupsShown;
        groupPresetsShown += static_cast<int> (present.size());
        for (const auto index : present)
        {
            const auto& preset = library.getReference (index);
            if (!filter.matches (preset.name, preset.category))
                continue;
            if (selected.contains (preset.id))
                reselected.add (filteredLibrary.size());
            filteredLibrary.add (preset);
            shownGroupOfRow.push_back (groupsShown - 1);
        }
    }
}

void LibraryPaneModel::showGroups (std::vector<std::vector<int>> groupIds)
{
    ThreadChecks::expectMessageThread ("LibraryPaneModel::showGroups");
    groups = std::move (groupIds);
    showingGroups = true;
    refilter();
}

void LibraryPaneModel::showAllRows()
{
    if (!showingGroups)
        return;
    showingGroups = false;
    groups.clear();
    refilter();
}

int LibraryPaneModel::groupOfRow (int row) const
{
    if (!showingGroups || !juce::isPositiveAndBelow (row, static_cast<int> (shownGroupOfRow.size())))
        return -1;
    return shownGroupOfRow[static_cast<size_t> (row)];
}

void LibraryPaneModel::setShowingAllFolders (bool all)
{
    if (showingAllFolders == all)
        return;
    showingAllFolders = all;
    sorted.reset();
    notify (PaneChange::What::folders);
}

juce::String LibraryPaneModel::getCountLine() const
{
    if (showingGroups)
    {
        // The same words as the command line's duplicates listing.
        if (groupsShown == 0)
            return "No duplicates found";
        return juce::String (groupPresetsShown) + (groupPresetsShown == 1 ? " preset in " : " presets in ") +
               juce::String (groupsShown) + (groupsShown == 1 ? " group" : " groups");
    }

    if (isReading())
        return "Reading library... " + groupedDigits (presetsReadSoFar) +
               (presetsReadSoFar == 1 ? " preset" : " presets");

    const auto numShown = juce::String (filteredLibrary.size());
    const auto narrowed = filter.isNarrowed();
    // The noun follows the last number: "1 preset", "0 of 1 preset", "1 of 3 presets".
    const auto counted = narrowed ? library.size() : filteredLibrary.size();
    const auto noun = counted == 1 ? " preset for this Device" : " presets for this Device";

    return narrowed ? numShown + " of " + juce::String (library.size()) + noun : numShown + noun;
}

void LibraryPaneModel::setFolderList (const juce::StringArray& folderPaths, const juce::String& selected,
                                      int numDefaults)
{
    folders = folderPaths;
    folderIndex.clear();
    for (int i = 0; i < folders.size(); ++i)
        folderIndex.emplace (folders[i], i);
    sorted.reset();
    selectedFolder = selected;
    numDefaultFolders = numDefaults;
    notify (PaneChange::What::folders);
}
