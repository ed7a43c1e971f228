#pragma once

#include "app/library/DuplicateFinder.h"
#include "app/library/LibraryFolderReading.h"
#include "app/services/Dialogs.h"
#include "app/services/Shell.h"
#include "core/library/LibraryFolders.h"
#include "core/panes/LibraryPaneModel.h"

#include <functional>
#include <optional>

class AppSettings;

// The Library pane's folders: switching, adding and removing them with one step of undo. Keeps
// the folder list, the processor's saved lists and the Library pane in step. Message thread.
class LibraryController
{
public:
    // What undoing the last folder removal needs.
    struct FolderRemovalUndo
    {
        LibraryFolders folders;
        juce::String folderInUse;
    };

    using DeviceSource = std::function<DeviceInfo()>;

    LibraryController (AppSettings& settings, LibraryPaneModel& libraryModel, Shell& shell, Dialogs& dialogs,
                       DeviceSource currentDevice);

    // Cleans the saved folder lists and picks the folder to show first (does not scan it).
    juce::String restoreFolders();

    void rebuildLibraryFromFolder (const juce::String& path);
    // "All library folders": the presets of every library folder at once. New files still go to
    // the folder chosen last (the selected folder).
    void showAllFolders();
    bool isShowingAllFolders() const { return libraryModel.isShowingAllFolders(); }
    // Reads again what the pane shows: the folder, or all of them.
    void refreshShown();
    // Before a download while all folders are shown: asks once which folder new presets go to,
    // then runs `download` (not when the question is cancelled).
    void chooseDownloadFolderThen (std::function<void()> download);
    // Scans the shown folder again for the current model, e.g. after the model changed.
    void rescanForModel();
    void addUserFolder (const juce::String& path);
    void removeLibraryFolder (const juce::String& path);
    void undoLibraryFolderRemoval();
    void chooseLibraryFolder();
    // The add-folder chooser's result: warns when the folder holds no presets, then adds it anyway.
    void folderChosen (const juce::File& folder);

    const LibraryFolders& getFolders() const { return libraryFolders; }
    // A large folder is being read into the pane (see LibraryFolderReading).
    bool isReading() const { return reading.isReading(); }
    LibraryFolderReading& getReading() { return reading; }
    DuplicateFinder& getDuplicates() { return duplicates; }
    const std::optional<FolderRemovalUndo>& getFolderRemovalUndo() const { return folderRemovalUndo; }
    bool canUndoRemoval() const { return folderRemovalUndo.has_value(); }

private:
    void writeFoldersBack();
    // The folders of the list that are there.
    juce::StringArray existingFolders() const;
    void fillAllFolders (const juce::String& status);

    AppSettings& settings;
    LibraryPaneModel& libraryModel;
    Shell& shell;
    Dialogs& dialogs;
    DeviceSource currentDevice;
    LibraryFolders libraryFolders;
    std::optional<FolderRemovalUndo> folderRemovalUndo;
    LibraryFolderReading reading;
    DuplicateFinder duplicates;
    bool downloadFolderAsked = false;

    JUCE_DECLARE_NON_COPYABLE (LibraryController)
};
