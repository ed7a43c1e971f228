#pragma once

#include "core/library/PresetFiles.h"
#include "core/panes/PaneModel.h"

#include <optional>
#include <set>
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
};
