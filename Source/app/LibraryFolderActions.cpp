// The editor's library folder operations: switching, adding and removing folders, with one
// step of undo. They keep the folder list, the processor's saved lists and the Library pane
// in step.
#include "PluginEditor.h"

namespace
{
// The first folder in list order that exists on disk. When none does it returns an empty path,
// which rebuildLibraryFromFolder takes to mean no library.
juce::String firstExistingFolder (const LibraryFolders& folders)
{
    for (const auto& path : folders.getFolders())
        if (juce::File (path).isDirectory())
            return path;
    return {};
}
} // namespace

void TessaryAudioProcessorEditor::rebuildLibraryFromFolder (const juce::String& path)
{
    // An empty path is allowed and clears the library. Only a non-empty path that is not a
    // directory is refused, and then the saved folder and the pane stay as they were.
    if (path.isNotEmpty() && !juce::File (path).isDirectory())
    {
        setStatus ("Library folder unavailable: " + path);
        return;
    }

    processor.defaultLibraryFolder = path;
    // The scan is given the device info the connection reports at this moment.
    libraryPane.setLibrary (path.isEmpty()
                                ? juce::Array<LibraryPreset>()
                                : MidiSysex::scanLibrary (connection.getCurrentDevice(), juce::File (path)));
    libraryPane.setFolderList (libraryFolders.getFolders(), path, libraryFolders.numDefaults());
    libraryPane.clearSelection();
    updateActionStates();
    setStatus (path.isEmpty() ? "Choose a library folder" : "Library location set to " + path);
}

void TessaryAudioProcessorEditor::addUserFolder (const juce::String& path)
{
    // Adding a folder discards any pending removal undo, because restoring the older list would
    // drop the folder just added.
    folderRemovalUndo.reset();
    libraryPane.setFolderUndoAvailable (false);
    libraryFolders.addUserFolder (path);
    writeFoldersBack();
}

void TessaryAudioProcessorEditor::removeLibraryFolder (const juce::String& path)
{
    if (!libraryFolders.contains (path))
        return;

    // The snapshot is taken before the removal and holds the whole list and the folder on show, so
    // undo can restore both.
    folderRemovalUndo = FolderRemovalUndo{libraryFolders, libraryPane.getSelectedFolder()};
    libraryPane.setFolderUndoAvailable (true);
    libraryFolders.removeFolder (path);
    writeFoldersBack();

    const auto current = libraryPane.getSelectedFolder();
    // The shown folder stays if it is not the removed one and is still listed, and only the list
    // is redrawn. Otherwise the library is rebuilt from the first folder that still exists, or
    // emptied when there is none.
    if (current != path && libraryFolders.contains (current))
        libraryPane.setFolderList (libraryFolders.getFolders(), current, libraryFolders.numDefaults());
    else
        rebuildLibraryFromFolder (firstExistingFolder (libraryFolders));

    setStatus ("Removed from list: " + path);
}

void TessaryAudioProcessorEditor::undoLibraryFolderRemoval()
{
    if (!folderRemovalUndo.has_value())
        return;

    libraryFolders = folderRemovalUndo->folders;
    auto folder = folderRemovalUndo->folderInUse;
    // The snapshot is used up here, so one removal can be undone only once.
    folderRemovalUndo.reset();
    libraryPane.setFolderUndoAvailable (false);
    writeFoldersBack();

    // If the folder that was in use has since gone from disk, the first existing folder of the
    // restored list is shown instead.
    if (folder.isEmpty() || !juce::File (folder).isDirectory())
        folder = firstExistingFolder (libraryFolders);

    rebuildLibraryFromFolder (folder);
    setStatus ("Folder removal undone");
}

void TessaryAudioProcessorEditor::chooseLibraryFolder()
{
    auto start = juce::File (libraryPane.getSelectedFolder());
    if (!start.isDirectory())
        start = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    // The callback captures the shared_ptr, which keeps the chooser alive until the asynchronous
    // dialog ends.
    auto chooser = std::make_shared<juce::FileChooser> ("Choose library folder", start);
    chooser->launchAsync (
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
        [chooser, safe = safeThis] (const juce::FileChooser& finished)
        {
            const auto folder = finished.getResult();
            // An empty result means the dialog was cancelled. A null safe pointer means the editor
            // was closed while the dialog was open.
            if (folder == juce::File() || safe == nullptr)
                return;

            // Only the folder's top level is searched for .syx files. The alert does not block,
            // and the folder is still added and shown.
            if (folder.findChildFiles (juce::File::findFiles, false, "*.syx").isEmpty())
            {
                auto* alert = safe->makeAlert ("No presets found",
                                               "The selected folder does not contain any .syx files");
                alert->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey),
                                  juce::KeyPress (juce::KeyPress::escapeKey));
                alert->enterModalState (true, nullptr, true);
            }

            safe->addUserFolder (folder.getFullPathName());
            safe->rebuildLibraryFromFolder (folder.getFullPathName());
        });
}
