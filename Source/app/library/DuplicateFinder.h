#pragma once

#include "app/library/LibraryFolderReading.h"
#include "app/services/Shell.h"
#include "core/library/DuplicateSearch.h"
#include "core/panes/LibraryPaneModel.h"

#include <memory>
#include <unordered_map>
#include <vector>

// Find Duplicates in the Library pane: groups the listed presets by sound from what the folder
// read took (no file is read again, except one written since), a few milliseconds at a time on
// the message thread, and shows the groups in the pane until the user goes back to the list.
// Message thread.
class DuplicateFinder : private juce::Timer
{
public:
    // The longest the search works before the window gets to draw again.
    static constexpr int sliceMs = 4;

    DuplicateFinder (LibraryPaneModel& libraryModel, Shell& shell, LibraryFolderReading& reading);
    ~DuplicateFinder() override;

    void find();
    bool isSearching() const noexcept { return folders != nullptr; }
    // Every member of each shown group but the one kept, ready for the Bin.
    void selectAllButOne();
    // Back to the whole list (Escape, "Show All Presets", another folder).
    void showAll();
    // Stops a search whose list is gone, without a word.
    void cancel();
    bool isShowingGroups() const;

    // Runs when a search has ended and its groups are shown (for tests and the benchmark).
    std::function<void()> onFinished;
    // Runs when groups replace the list, so that the list can show them from the first.
    std::function<void()> onGroupsShown;

private:
    void timerCallback() override;
    // Sorts the listed presets into their folders and takes each one's sound, a share at a time;
    // true once every folder is ready for the search.
    bool prepareSome (double untilMs);
    void finish();

    LibraryPaneModel& libraryModel;
    Shell& shell;
    LibraryFolderReading& reading;
    // What the search looks through, made from the rows as they were when it started.
    juce::Array<LibraryPreset> rows;
    std::shared_ptr<DuplicateGroups::SoundCollector> sounds;
    int rowAt = 0;
    std::unordered_map<juce::String, size_t> folderAt;
    std::vector<juce::Array<LibraryPreset>> byFolder;
    std::vector<juce::File> folderFiles;
    size_t attachAt = 0;
    std::shared_ptr<DuplicateGroups::ScannedFolders> folders;
    std::unique_ptr<DuplicateGroups::DuplicateSearch> search;
    // The kept member of each group found, by library id.
    juce::Array<int> keptIds;

    JUCE_DECLARE_NON_COPYABLE (DuplicateFinder)
};
