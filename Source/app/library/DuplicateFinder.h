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
    // Starts over from the rows as they are now; false (with the reason on the status line) when
    // there is nothing to look through.
    bool start();
    // Whether the listed rows changed since the search started: new ids are handed out for every
    // row added, and removing rows only makes the list shorter.
    bool rowsChanged() const;
    // Gives back what the last search held a share at a time, so that no stretch of the message
    // thread frees a hundred thousand rows at once; true once all is given back.
    bool releaseSome (double untilMs);

    // What the search looks through: the rows as they were when it started, taken folder by folder.
    std::shared_ptr<DuplicateGroups::SoundCollector> sounds;
    int startedNextId = 0;
    int startedRows = 0;
    int rowAt = 0;
    std::unordered_map<juce::String, size_t> folderAt;
    std::vector<juce::Array<LibraryPreset>> byFolder;
    std::vector<juce::File> folderFiles;
    size_t attachAt = 0;
    // The folder being given its sounds, a share of its rows at a time.
    DuplicateGroups::ScannedFolder attaching;
    int attachedRows = 0;
    std::shared_ptr<DuplicateGroups::ScannedFolders> folders;
    std::unique_ptr<DuplicateGroups::DuplicateSearch> search;
    // The kept member of each group found, by library id.
    juce::Array<int> keptIds;
    // What a finished or cancelled search held, given back in the timer's next turns.
    std::vector<std::shared_ptr<DuplicateGroups::ScannedFolders>> released;
    std::vector<std::unique_ptr<DuplicateGroups::DuplicateSearch>> releasedSearches;
    std::vector<DuplicateGroups::Result> releasedResults;

    JUCE_DECLARE_NON_COPYABLE (DuplicateFinder)
};
