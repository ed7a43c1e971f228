#pragma once

#include "core/library/PresetFiles.h"
#include "core/panes/PaneModel.h"

#include <functional>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The Library pane without its drawing: the preset files of the current library folder in
// library order, the ones the filter shows, the selection by library id, the folder list, and
// the count line. Each preset gets an id when it arrives, never reused while the model lives.
// The getters hand out references, so that the pane can show the data under the same names.
class LibraryPaneModel final : public PaneModel
{
public:
    void setPresets (juce::Array<LibraryPreset> presets);
    // While a large folder is read off the message thread the model lists nothing and its count
    // line says how many presets were read so far; setPresets ends this.
    void showReading (int presetsRead);
    bool isReading() const noexcept { return presetsReadSoFar >= 0; }
    // New presets go to their places in library order; one for a file already listed replaces it.
    void addOrUpdatePresets (const juce::Array<LibraryPreset>& presets);
    void removePresets (const juce::Array<int>& ids);

    const juce::Array<LibraryPreset>& getPresets() const noexcept { return library; }
    const juce::Array<LibraryPreset>& getShownPresets() const noexcept { return filteredLibrary; }
    // The id the next preset gets.
    const int& getNextLibraryId() const noexcept { return nextLibraryId; }
    juce::Array<int> getSelectedIds() const { return getSelectedKeys(); }

    void setFolderList (const juce::StringArray& folderPaths, const juce::String& selected, int numDefaults);
    const juce::StringArray& getFolders() const noexcept { return folders; }
    const juce::String& getSelectedFolder() const noexcept { return selectedFolder; }
    // "All library folders": the rows are those of every folder of the list, and the selected
    // folder stays the one new files go to.
    void setShowingAllFolders (bool all);
    const bool& isShowingAllFolders() const noexcept { return showingAllFolders; }

    // Find Duplicates: only the rows of these groups (library ids, in list order), group by group,
    // until showAllRows or another list. A group with fewer than two rows left is not shown.
    void showGroups (std::vector<std::vector<int>> groupIds);
    void showAllRows();
    bool isShowingGroups() const noexcept { return showingGroups; }
    // The group a shown row belongs to, counted from 0 (-1 outside the groups' view).
    int groupOfRow (int row) const;
    // The groups and presets the groups' view shows.
    int numGroupsShown() const noexcept { return groupsShown; }
    int numGroupPresetsShown() const noexcept { return groupPresetsShown; }

    // The first ones of the list are the program's own folders.
    const int& getNumDefaultFolders() const noexcept { return numDefaultFolders; }
    void setFolderUndoAvailable (bool available) { folderUndoAvailable = available; }
    const bool& isFolderUndoAvailable() const noexcept { return folderUndoAvailable; }

    int getNumRows() const override { return filteredLibrary.size(); }
    int keyOfRow (int row) const override { return filteredLibrary.getReference (row).id; }
    juce::String nameOfRow (int row) const override { return filteredLibrary.getReference (row).name; }
    bool isFilledRow (int row) const override
    {
        return juce::isPositiveAndBelow (row, filteredLibrary.size());
    }
    juce::String getCountLine() const override;

private:
    void filterRows (const SelectionRows::RememberedKeys& selected,
                     SelectionRows::AscendingRows& reselected) override;
    void currentDeviceChanged() override;

    bool isSorted();
    // Library order; with all folders shown, folder by folder first.
    std::function<bool (const LibraryPreset&, const LibraryPreset&)> rowOrder() const;
    int folderIndexOf (const LibraryPreset& preset) const;
    void mergeRows (const std::vector<LibraryPreset>& added, const std::set<juce::String>& files);
    void insertRows (const std::vector<LibraryPreset>& added);
    void eraseFile (const juce::String& path);

    // Every preset handed to the model, in library order, and those the filter shows.
    juce::Array<LibraryPreset> library;
    juce::Array<LibraryPreset> filteredLibrary;
    int presetsReadSoFar = -1;
    // Whether the rows are in library order for the current model (unknown until needed).
    std::optional<bool> sorted;
    // The files the rows show, to tell at once whether a new preset replaces a row.
    std::unordered_multiset<juce::String> files;
    int nextLibraryId = 0;
    juce::StringArray folders;
    int numDefaultFolders = 0;
    juce::String selectedFolder;
    bool folderUndoAvailable = false;
    bool showingAllFolders = false;
    std::unordered_map<juce::String, int> folderIndex;
    // The filter filteredLibrary was made with, while it still holds every row of the library that
    // filter lets through; cleared whenever the library changes otherwise.
    std::optional<PaneFilter> filteredBy;

    bool showingGroups = false;
    std::vector<std::vector<int>> groups;
    std::vector<int> shownGroupOfRow; // beside filteredLibrary in the groups' view
    int groupsShown = 0;
    int groupPresetsShown = 0;

    void filterGroups (const SelectionRows::RememberedKeys& selected,
                       SelectionRows::AscendingRows& reselected);
    void narrowRows (const SelectionRows::RememberedKeys& selected, SelectionRows::AscendingRows& reselected);
};
