#include "app/library/LibraryController.h"

#include "core/library/FolderFiles.h"
#include "core/library/PresetFiles.h"
#include "core/settings/AppSettings.h"

namespace
{
juce::String firstExistingFolder (const LibraryFolders& folders)
{
    for (const auto& path : folders.getFolders())
        if (juce::File (path).isDirectory())
            return path;
    return {};
}
} // namespace

LibraryController::LibraryController (AppSettings& settingsToUse, PresetPane& pane, Shell& shellToUse,
                                      Dialogs& dialogsToUse, DeviceSource deviceSource)
    : settings (settingsToUse)
    , libraryPane (pane)
    , libraryModel (*pane.getLibraryModel())
    , shell (shellToUse)
    , dialogs (dialogsToUse)
    , currentDevice (std::move (deviceSource))
    , reading (pane, shellToUse, currentDevice)
{
}

juce::String LibraryController::restoreFolders()
{
    folders.setUserFolders (settings.getUserLibraryFolders(), settings.getHiddenDefaultLibraryFolders());
    writeFoldersBack();

    auto folder = settings.getDefaultLibraryFolder();
    if (folder.isEmpty() || !folders.contains (folder))
        folder = folders.getFolders().isEmpty() ? juce::String() : folders.getFolders()[0];
    settings.setDefaultLibraryFolder (folder);

    if (folder.isNotEmpty())
        reading.fill (juce::File (folder));
    libraryModel.setFolderList (folders.getFolders(), folder, folders.numDefaults());
    return folder;
}

void LibraryController::rebuildLibraryFromFolder (const juce::String& path)
{
    if (path.isNotEmpty() && !juce::File (path).isDirectory())
    {
        shell.setStatus ("Library folder unavailable: " + path);
        return;
    }

    settings.setDefaultLibraryFolder (path);
    // What a crash in the middle of a safe write left behind.
    if (path.isNotEmpty())
        FolderFiles::removeStaleTemporaryFiles (juce::File (path));
    const auto status =
        path.isEmpty() ? juce::String ("Choose a library folder") : "Library location set to " + path;
    if (path.isEmpty())
        reading.clear();
    else
        reading.fill (juce::File (path), status);
    libraryModel.setFolderList (folders.getFolders(), path, folders.numDefaults());
    libraryPane.clearSelection();
    shell.updateActionStates();
    // A large folder reports its progress first and this once it is in.
    if (!reading.isReading())
        shell.setStatus (status);
}

void LibraryController::rescanForModel()
{
    const auto folder = libraryModel.getSelectedFolder();
    if (folder.isEmpty())
        return;
    reading.fill (juce::File (folder));
    libraryPane.clearSelection();
}

void LibraryController::addUserFolder (const juce::String& path)
{
    removalUndo.reset();
    libraryModel.setFolderUndoAvailable (false);
    folders.addUserFolder (path);
    writeFoldersBack();
}

void LibraryController::removeLibraryFolder (const juce::String& path)
{
    if (!folders.contains (path))
        return;

    removalUndo = FolderRemovalUndo{folders, libraryModel.getSelectedFolder()};
    libraryModel.setFolderUndoAvailable (true);
    folders.removeFolder (path);
    writeFoldersBack();

    const auto current = libraryModel.getSelectedFolder();
    if (current != path && folders.contains (current))
        libraryModel.setFolderList (folders.getFolders(), current, folders.numDefaults());
    else
        rebuildLibraryFromFolder (firstExistingFolder (folders));

    shell.setStatus ("Removed from list: " + path);
}

void LibraryController::undoLibraryFolderRemoval()
{
    if (!removalUndo.has_value())
        return;

    folders = removalUndo->folders;
    auto folder = removalUndo->folderInUse;
    removalUndo.reset();
    libraryModel.setFolderUndoAvailable (false);
    writeFoldersBack();

    if (folder.isEmpty() || !juce::File (folder).isDirectory())
        folder = firstExistingFolder (folders);

    rebuildLibraryFromFolder (folder);
    shell.setStatus ("Folder removal undone");
}

void LibraryController::chooseLibraryFolder()
{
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
    if (folder.findChildFiles (juce::File::findFiles, false, "*.syx").isEmpty())
        dialogs.inform ("No presets found", "The selected folder does not contain any .syx files");

    addUserFolder (folder.getFullPathName());
    rebuildLibraryFromFolder (folder.getFullPathName());
}

void LibraryController::writeFoldersBack()
{
    settings.setUserLibraryFolders (folders.getUserFolders());
    settings.setHiddenDefaultLibraryFolders (folders.getHiddenDefaults());
}
