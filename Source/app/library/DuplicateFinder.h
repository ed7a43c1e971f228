#pragma once

#include "app/library/LibraryFolderReading.h"
#include "app/services/Shell.h"
#include "core/library/DuplicateSearch.h"
#include "ui/PresetPane.h"

#include <memory>

// Find Duplicates in the Library pane: groups the listed presets by sound from what the folder
// read took (no file is read again, except one written since), a few milliseconds at a time on
// the message thread, and shows the groups in the pane until the user goes back to the list.
// Message thread.
class DuplicateFinder : private juce::Timer
{
public:
    // The longest the search works before the window gets to draw again.
    static constexpr int sliceMs = 4;

    DuplicateFinder (PresetPane& libraryPane, Shell& shell, LibraryFolderReading& reading);
    ~DuplicateFinder() override;

    void find();
    bool isSearching() const noexcept { return search != nullptr; }
    // Every member of each shown group but the one kept, ready for the Bin.
    void selectAllButOne();
    // Back to the whole list (Escape, "Show All Presets", another folder).
    void showAll();
    // Stops a search whose list is gone, without a word.
    void cancel();
    bool isShowingGroups() const;

    // Runs when a search has ended and its groups are shown (for tests and the benchmark).
    std::function<void()> onFinished;

private:
    void timerCallback() override;
    void finish();

    PresetPane& pane;
    LibraryPaneModel& libraryModel;
    Shell& shell;
    LibraryFolderReading& reading;
    std::shared_ptr<DuplicateGroups::ScannedFolders> folders;
    std::unique_ptr<DuplicateGroups::DuplicateSearch> search;
    // The kept member of each group found, by library id.
    juce::Array<int> keptIds;

    JUCE_DECLARE_NON_COPYABLE (DuplicateFinder)
};
