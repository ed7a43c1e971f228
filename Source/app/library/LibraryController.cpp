#include "app/library/LibraryController.h"

#include "core/library/PresetFiles.h"
#include "core/platform/FolderFiles.h"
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
    libraryFolders.setUserFolders (settings.userLibraryFolders, settings.hiddenDefaultLibraryFolders);
    writeFoldersBack();

    auto folder = settings.defaultLibraryFolder;
    if (folder.isEmpty() || !libraryFolders.contains (folder))
        folder = libraryFolders.getFolders().isEmpty() ? juce::String() : libraryFolders.getFolders()[0];
    settings.defaultLibraryFolder = folder;

    if (folder.isNotEmpty())
        reading.fill (juce::File (folder));
    libraryModel.setFolderList (libraryFolders.getFolders(), folder, libraryFolders.numDefaults());
    return folder;
}

void LibraryController::rebuildLibraryFromFolder (const juce::String& path)
{
    if (path.isNotEmpty() && !juce::File (path).isDirectory())
    {
        shell.setStatus ("Library folder unavailable: " + path);
        return;
    }

    settings.defaultLibraryFolder = path;
    // What a crash in the middle of a safe write left behind.
    if (path.isNotEmpty())
        FolderFiles::removeStaleTemporaryFiles (juce::File (path));
    const auto status =
        path.isEmpty() ? juce::String ("Choose a library folder") : "Library location set to " + path;
    if (path.isEmpty())
        reading.clear();
    else
        reading.fill (juce::File (path), status);
    libraryModel.setFolderList (libraryFolders.getFolders(), path, libraryFolders.numDefaults());
    libraryPane.clearSelection();
    shell.updateActionStates();
    // A large folder reports its progress first and this once it is in.
    if (!reading.isReading())
        shell.setStatus (status + reading.unlistedNote());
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
    folderRemovalUndo.reset();
    libraryModel.setFolderUndoAvailable (false);
    libraryFolders.addUserFolder (path);
    writeFoldersBack();
}

void LibraryController::removeLibraryFolder (const juce::String& path)
{
    if (!libraryFolders.contains (path))
        return;

    folderRemovalUndo = FolderRemovalUndo{libraryFolders, libraryModel.getSelectedFolder()};
    libraryModel.setFolderUndoAvailable (true);
    libraryFolders.removeFolder (path);
    writeFoldersBack();

    const auto current = libraryModel.getSelectedFolder();
    if (current != path && libraryFolders.contains (current))
        libraryModel.setFolderList (libraryFolders.getFolders(), current, libraryFolders.numDefaults());
    else
        rebuildLibraryFromFolder (firstExistingFolder (libraryFolders));

    shell.setStatus ("Removed from list: " + path);
}

void LibraryController::undoLibraryFolderRemoval()
{
    if (!folderRemovalUndo.has_value())
        return;

    libraryFolders = folderRemovalUndo->folders;
    auto folder = folderRemovalUndo->folderInUse;
    folderRemovalUndo.reset();
    libraryModel.setFolderUndoAvailable (false);
    writeFoldersBack();

    if (folder.isEmpty() || !juce::File (folder).isDirectory())
        folder = firstExistingFolder (libraryFolders);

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
    settings.userLibraryFolders = libraryFolders.getUserFolders();
    settings.hiddenDefaultLibraryFolders = libraryFolders.getHiddenDefaults();
}
