/*
 * Switches the Library pane between one folder and all library folders, and adds, removes and
 * restores folders, keeping AppSettings, the LibraryFolders list and the pane model in step. A
 * change updates the list and writes it back to the settings, picks a target folder, tells the
 * pane model, then starts a read through LibraryFolderReading (fill for one folder, fillAll for
 * several). That read may still be running when the method returns, so the status is set here only
 * when it is not. Rebuilding, filling all folders and rescanning first cancel the duplicate
 * search. One removal can be undone from a saved copy of the list and of the folder in use.
 */
#include "app/library/LibraryController.h"

#include "core/library/PresetFiles.h"
#include "core/platform/FolderFiles.h"
#include "core/settings/AppSettings.h"

namespace
{
// Skips listed folders that are not on disk; it returns empty when none is there, which
// rebuildLibraryFromFolder takes as no folder chosen.
juce::String firstExistingFolder (const LibraryFolders& folders)
{
    for (const auto& path : folders.getFolders())
        if (juce::File (path).isDirectory())
            return path;
    return {};
}
} // namespace

// reading and duplicates are built from other members, so the header must keep them declared after
// currentDevice, and duplicates after reading, for those to be initialised first.
LibraryController::LibraryController (AppSettings& settingsToUse, LibraryPaneModel& model, Shell& shellToUse,
                                      Dialogs& dialogsToUse, DeviceSource deviceSource)
    : settings (settingsToUse)
    , libraryModel (model)
    , shell (shellToUse)
    , dialogs (dialogsToUse)
    , currentDevice (std::move (deviceSource))
    , reading (model, shellToUse, currentDevice)
    , duplicates (model, shellToUse, reading)
{
}

juce::String LibraryController::restoreFolders()
{
    // The saved lists go through LibraryFolders and are written straight back, so the settings
    // hold the form the list keeps.
    libraryFolders.setUserFolders (settings.userLibraryFolders, settings.hiddenDefaultLibraryFolders);
    writeFoldersBack();

    auto folder = settings.defaultLibraryFolder;
    // A saved default that is empty or no longer listed falls back to the first listed folder,
    // whether or not it exists on disk, or to empty when the list is empty.
    if (folder.isEmpty() || !libraryFolders.contains (folder))
        folder = libraryFolders.getFolders().isEmpty() ? juce::String() : libraryFolders.getFolders()[0];
    settings.defaultLibraryFolder = folder;

    libraryModel.setFolderList (libraryFolders.getFolders(), folder, libraryFolders.numDefaults());
    // All-folders mode is restored only when there is a folder to send new files to.
    libraryModel.setShowingAllFolders (settings.showAllLibraryFolders && folder.isNotEmpty());
    // Starts the read of what is shown: every existing folder, or the one folder; with no folder
    // nothing is read.
    if (isShowingAllFolders())
        reading.fillAll (existingFolders());
    else if (folder.isNotEmpty())
        reading.fill (juce::File (folder));
    return folder;
}

void LibraryController::rebuildLibraryFromFolder (const juce::String& path)
{
    // An empty path is let through: it clears the pane and asks for a folder. A non-empty path
    // that is not a directory changes nothing but the status.
    if (path.isNotEmpty() && !juce::File (path).isDirectory())
    {
        shell.setStatus ("Library folder unavailable: " + path);
        return;
    }

    duplicates.cancel();
    // Choosing one folder always leaves all-folders mode, both in the settings and in the pane.
    settings.defaultLibraryFolder = path;
    settings.showAllLibraryFolders = false;
    libraryModel.setShowingAllFolders (false);
    // What a crash in the middle of a safe write left behind.
    if (path.isNotEmpty())
        FolderFiles::removeStaleTemporaryFiles (juce::File (path));
    const auto status =
        path.isEmpty() ? juce::String ("Choose a library folder") : "Library location set to " + path;
    if (path.isEmpty())
        reading.clear();
    else
        reading.fill (juce::File (path), status);
    // The folder list's selection follows the path, even when the path is empty.
    libraryModel.setFolderList (libraryFolders.getFolders(), path, libraryFolders.numDefaults());
    libraryModel.clearSelection();
    shell.updateActionStates();
    // A large folder reports its progress first and this once it is in.
    if (!reading.isReading())
        shell.setStatus (status + reading.unlistedNote());
}

void LibraryController::showAllFolders()
{
    const auto folders = existingFolders();
    if (folders.isEmpty())
    {
        shell.setStatus ("No library folder to show - choose one first");
        return;
    }

    // New files go where they went before; without such a folder, to the first one.
    auto target = libraryModel.getSelectedFolder();
    // A selected folder that was removed from the list or is gone from disk gives way to the first
    // existing one.
    if (!libraryFolders.contains (target) || !juce::File (target).isDirectory())
        target = folders[0];
    settings.defaultLibraryFolder = target;
    settings.showAllLibraryFolders = true;
    libraryModel.setFolderList (libraryFolders.getFolders(), target, libraryFolders.numDefaults());
    libraryModel.setShowingAllFolders (true);
    // Stale temporary files are removed from each folder before the read, as
    // rebuildLibraryFromFolder does for its one folder.
    for (const auto& folder : folders)
        FolderFiles::removeStaleTemporaryFiles (juce::File (folder));
    fillAllFolders ("Showing all library folders");
}

void LibraryController::fillAllFolders (const juce::String& status)
{
    // Cancelled before the read, so the search does not run on over rows that are about to be
    // replaced.
    duplicates.cancel();
    reading.fillAll (existingFolders(), status);
    libraryModel.clearSelection();
    shell.updateActionStates();
    if (!reading.isReading())
        shell.setStatus (status);
}

void LibraryController::chooseDownloadFolderThen (std::function<void()> download)
{
    const auto folders = existingFolders();
    // The question is asked only when all folders are shown and at least two exist, and only until
    // it has once been answered with Download; otherwise download runs at once.
    if (!isShowingAllFolders() || downloadFolderAsked || folders.size() < 2)
    {
        download();
        return;
    }

    auto* alert = dialogs.makeAlert ("Download to which folder?",
                                     "All library folders are shown. Downloaded presets go into:");
    alert->addComboBox ("folder", folders);
    auto* box = alert->getComboBoxComponent ("folder");
    // indexOf gives -1 when the selected folder is not among the existing ones, and jmax turns
    // that into the first entry.
    const auto current = juce::jmax (0, folders.indexOf (libraryModel.getSelectedFolder()));
    box->setSelectedItemIndex (current, juce::dontSendNotification);
    // Shared by onChange and the dialog callback so the pick lasts until the dialog closes; it
    // starts as the preselected folder because setting the index sent no change notification.
    auto chosen = std::make_shared<juce::String> (folders[current]);
    box->onChange = [box, chosen, folders] { *chosen = folders[box->getSelectedItemIndex()]; };
    alert->addButton ("Download", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    dialogs.show (alert,
                  [this, chosen, download = std::move (download)] (int result)
                  {
                      // Cancelling (result 0) leaves downloadFolderAsked false, so the next
                      // download asks again.
                      if (result != 1)
                      {
                          shell.setStatus ("Download cancelled");
                          return;
                      }
                      // Checked again, as the folder may have gone while the dialog was open.
                      if (!juce::File (*chosen).isDirectory())
                      {
                          shell.setStatus ("Library folder unavailable: " + *chosen);
                          return;
                      }
                      // The chosen folder becomes the default and is selected in the pane, without
                      // leaving all-folders mode.
                      downloadFolderAsked = true;
                      settings.defaultLibraryFolder = *chosen;
                      libraryModel.setFolderList (libraryFolders.getFolders(), *chosen,
                                                  libraryFolders.numDefaults());
                      download();
                  });
}

void LibraryController::refreshShown()
{
    if (isShowingAllFolders())
        fillAllFolders ("Library refreshed");
    else
        rebuildLibraryFromFolder (libraryModel.getSelectedFolder());
}

juce::StringArray LibraryController::existingFolders() const
{
    juce::StringArray existing;
    for (const auto& path : libraryFolders.getFolders())
        if (juce::File (path).isDirectory())
            existing.add (path);
    return existing;
}

void LibraryController::rescanForModel()
{
    // The search is cancelled before either read. With no selected folder outside all-folders
    // mode, nothing is read and the selection stays.
    duplicates.cancel();
    if (isShowingAllFolders())
    {
        reading.fillAll (existingFolders());
        libraryModel.clearSelection();
        return;
    }
    const auto folder = libraryModel.getSelectedFolder();
    if (folder.isEmpty())
        return;
    reading.fill (juce::File (folder));
    libraryModel.clearSelection();
}

void LibraryController::addUserFolder (const juce::String& path)
{
    // Adding a folder drops any pending removal undo, whose saved list would lack the new folder.
    folderRemovalUndo.reset();
    libraryModel.setFolderUndoAvailable (false);
    libraryFolders.addUserFolder (path);
    writeFoldersBack();
}

void LibraryController::removeLibraryFolder (const juce::String& path)
{
    if (!libraryFolders.contains (path))
        return;

    // The whole list and the selected folder are saved before the removal, so undo restores both;
    // a second removal replaces the first one's undo.
    folderRemovalUndo = FolderRemovalUndo{libraryFolders, libraryModel.getSelectedFolder()};
    libraryModel.setFolderUndoAvailable (true);
    libraryFolders.removeFolder (path);
    writeFoldersBack();

    const auto current = libraryModel.getSelectedFolder();
    // When all folders are shown but none exists after the removal, this falls through to the
    // one-folder branches below.
    if (isShowingAllFolders() && !existingFolders().isEmpty())
    {
        // The other folders stay shown; new files go to another folder if they went to this one.
        const auto target = current != path && libraryFolders.contains (current)
                                ? current
                                : firstExistingFolder (libraryFolders);
        // The target is chosen from the list after the removal, so the removed path can never be
        // the default.
        settings.defaultLibraryFolder = target;
        libraryModel.setFolderList (libraryFolders.getFolders(), target, libraryFolders.numDefaults());
        fillAllFolders ("Removed from list: " + path);
    }
    else if (current != path && libraryFolders.contains (current))
        libraryModel.setFolderList (libraryFolders.getFolders(), current, libraryFolders.numDefaults());
    else
        rebuildLibraryFromFolder (firstExistingFolder (libraryFolders));

    // Set last, so it replaces the status of any rebuild or refill above.
    shell.setStatus ("Removed from list: " + path);
}

void LibraryController::undoLibraryFolderRemoval()
{
    if (!folderRemovalUndo.has_value())
        return;

    libraryFolders = folderRemovalUndo->folders;
    auto folder = folderRemovalUndo->folderInUse;
    // The undo is used up before anything else runs, so a second call does nothing.
    folderRemovalUndo.reset();
    libraryModel.setFolderUndoAvailable (false);
    writeFoldersBack();

    // A saved folder that is gone falls back to the first existing one, or to empty, which clears
    // the pane.
    if (folder.isEmpty() || !juce::File (folder).isDirectory())
        folder = firstExistingFolder (libraryFolders);

    if (isShowingAllFolders() && folder.isNotEmpty())
    {
        settings.defaultLibraryFolder = folder;
        libraryModel.setFolderList (libraryFolders.getFolders(), folder, libraryFolders.numDefaults());
        fillAllFolders ("Folder removal undone");
        return;
    }
    // Outside all-folders mode, or with no folder left, one folder is rebuilt and the undo message
    // replaces its status.
    rebuildLibraryFromFolder (folder);
    shell.setStatus ("Folder removal undone");
}

void LibraryController::chooseLibraryFolder()
{
    // The chooser opens on the selected folder when it exists, else on the home directory.
    auto start = juce::File (libraryModel.getSelectedFolder());
    if (!start.isDirectory())
        start = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    Dialogs::ChooserRequest request;
    request.title = "Choose library folder";
    request.start = start;
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;

    dialogs.chooseFiles (request,
                         [this] (const juce::Array<juce::File>& chosen)
                         {
                             if (!chosen.isEmpty() && chosen[0] != juce::File())
                                 folderChosen (chosen[0]);
                         });
}

void LibraryController::folderChosen (const juce::File& folder)
{
    // Only .syx files directly inside the folder count, since subfolders are not searched; the
    // folder is added and shown even when the warning appears.
    if (folder.findChildFiles (juce::File::findFiles, false, "*.syx").isEmpty())
        dialogs.inform ("No presets found", "The selected folder does not contain any .syx files");

    addUserFolder (folder.getFullPathName());
    rebuildLibraryFromFolder (folder.getFullPathName());
}

// Called after every change to libraryFolders, so the settings match the list.
void LibraryController::writeFoldersBack()
{
    settings.userLibraryFolders = libraryFolders.getUserFolders();
    settings.hiddenDefaultLibraryFolders = libraryFolders.getHiddenDefaults();
}
