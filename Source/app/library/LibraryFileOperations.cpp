/*
 * Carries out the Library pane's file actions: moving selected presets to the Bin, renaming one
 * preset, and saving a copy of one elsewhere. Each action starts from a row id, finds the preset
 * through LibrarySelection, and asks any question through Dialogs. The action then goes on only
 * inside the dialog's callback, so the rows may have changed by the time the answer arrives. Each
 * ending updates the pane model directly, except when a rename leaves both files on disk, and
 * reports the outcome on the shell's status line.
 */
#include "app/library/LibraryFileOperations.h"

#include "app/library/LibrarySelection.h"
#include "core/library/Bin.h"
#include "core/library/FileChooserFolder.h"
#include "core/library/PresetRename.h"
#include "core/library/PresetSaveAs.h"
#include "core/settings/AppSettings.h"

LibraryFileOperations::LibraryFileOperations (AppSettings& settingsToUse, ConnectionManager& connectionToUse,
                                              LibraryController& libraryToUse, LibraryPaneModel& model,
                                              Shell& shellToUse, Dialogs& dialogsToUse)
    : settings (settingsToUse)
    , connection (connectionToUse)
    , library (libraryToUse)
    , libraryModel (model)
    , shell (shellToUse)
    , dialogs (dialogsToUse)
{
}

//==============================================================================
void LibraryFileOperations::doLibraryDelete()
{
    const auto ids = libraryModel.getSelectedIds();
    // With nothing selected, the status line says so and no dialog opens.
    if (ids.isEmpty())
    {
        shell.setStatus ("Select library presets to delete");
        return;
    }

    juce::Array<juce::File> files;
    for (const auto& preset : LibrarySelection::presetsWithIds (libraryModel, ids))
        files.add (preset.file);

    // Ids the pane no longer lists drop out, so a selection made only of such ids ends here
    // without a question.
    if (files.isEmpty())
        return;

    const auto message = files.size() == 1
                             ? juce::String ("Move the selected preset to the Bin?")
                             : "Move " + juce::String (files.size()) + " selected presets to the Bin?";
    auto* alert = dialogs.makeAlert ("Delete requested", message);
    alert->addButton ("Delete", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // The files are captured by value, so the list acted on is the one asked about even if the
    // selection changes while the alert is open; only button 1 (Delete, or Return) moves them.
    dialogs.show (alert,
                  [this, files] (int result)
                  {
                      if (result == 1)
                          moveToBin (files);
                  });
}

void LibraryFileOperations::moveToBin (const juce::Array<juce::File>& files)
{
    const auto result = Bin::moveToBin (files);

    // By file rather than by id: the rows may have been listed anew while the question was open.
    libraryModel.removePresets (LibrarySelection::idsShowing (libraryModel, result.moved));
    libraryModel.clearSelection();
    shell.updateActionStates();
    // Both counts are passed, so a move where some files stayed is reported as such.
    shell.setStatus (Bin::binStatusText (result.moved.size(), result.notMoved.size()));
}

//==============================================================================
void LibraryFileOperations::doLibraryRename (int id, const juce::String& newName)
{
    const auto* preset = LibrarySelection::findPreset (libraryModel, id);
    if (preset == nullptr)
        return;

    const auto oldFile = preset->file;
    const auto plan = PresetRename::planLibraryRename (connection.getCurrentDevice(), oldFile, newName);

    // planLibraryRename decides: nothing does nothing, invalidName only reports, rewrite renames
    // at once, and askAboutClash asks first.
    switch (plan.step)
    {
        case PresetRename::RenamePlan::Step::nothing:
            break;
        case PresetRename::RenamePlan::Step::invalidName:
            shell.setStatus (PresetRename::kInvalidPresetNameText);
            break;
        case PresetRename::RenamePlan::Step::rewrite:
            finishLibraryRename (id, oldFile, plan.target, plan.presetName);
            break;
        case PresetRename::RenamePlan::Step::askAboutClash:
            askAboutRenameClash (id, oldFile, plan.target, plan.presetName);
            break;
    }
}

void LibraryFileOperations::askAboutRenameClash (int id, const juce::File& oldFile, const juce::File& target,
                                                 const juce::String& newName)
{
    dialogs.askFileExists (PresetRename::renameClashMessage (target, connection.getCurrentDevice()), false,
                           [this, id, oldFile, target, newName] (int result, bool)
                           {
                               // Result 1 renames onto the clashing target, and 2 renames to
                               // keepBothTarget(target) instead; any other answer leaves the
                               // preset as it was.
                               if (result == 1)
                                   finishLibraryRename (id, oldFile, target, newName);
                               else if (result == 2)
                                   finishLibraryRename (id, oldFile, PresetRename::keepBothTarget (target),
                                                        newName);
                           });
}

void LibraryFileOperations::finishLibraryRename (int id, const juce::File& oldFile, const juce::File& newFile,
                                                 const juce::String& newName)
{
    const auto& model = connection.getCurrentDevice();
    const auto result = PresetRename::renamePresetFile (model, oldFile, newFile, newName);

    switch (result)
    {
        case PresetRename::RenameResult::notRewritten:
            break;
        case PresetRename::RenameResult::oldFileStayed:
            // Both files are on disk now: list what is there.
            library.refreshShown();
            break;
        case PresetRename::RenameResult::renamed:
            // A rename that keeps the same file changes only its contents, so the row keeps its id
            // and addOrUpdatePresets refreshes it; otherwise the old row is dropped before the new
            // file is added.
            if (newFile != oldFile)
                libraryModel.removePresets ({id});
            // The new file gets a row only if its folder is one the pane shows.
            if (LibrarySelection::isInShownFolder (libraryModel, newFile))
                libraryModel.addOrUpdatePresets ({MidiSysex::makeLibraryPreset (model, newFile)});
            libraryModel.clearSelection();
            shell.updateActionStates();
            break;
    }

    // Reached for every result, including notRewritten.
    shell.setStatus (PresetRename::renameStatusText (result, oldFile, newName));
}

//==============================================================================
void LibraryFileOperations::doLibrarySaveAs (int id)
{
    const auto* preset = LibrarySelection::findPreset (libraryModel, id);
    if (preset == nullptr)
        return;

    // Starts from lastFileChooserFolder, which saveAsChosen updates after each choice.
    const auto start = fileChooserStartFolder (settings.lastFileChooserFolder,
                                               juce::File (libraryModel.getSelectedFolder()));

    Dialogs::ChooserRequest request;
    request.title = "Save preset as";
    // A name of its own: proposing the preset's own file would only ask to overwrite itself.
    const auto suggestion = PresetSaveAs::saveAsSuggestion (start, *preset);
    request.start = suggestion;
    // Each name is built from the suggestion, not from the previous try: if "Pad.syx" is taken it
    // tries "Pad (2).syx", then "Pad (3).syx", until a name is free.
    for (int copy = 2; request.start.exists(); ++copy)
        request.start = suggestion.getSiblingFile (suggestion.getFileNameWithoutExtension() + " (" +
                                                   juce::String (copy) + ")" + suggestion.getFileExtension());
    request.patterns = "*.syx";
    // A file already there is asked about in the window's own question, not the chooser's.
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;

    dialogs.chooseFiles (request,
                         [this, source = preset->file] (const juce::Array<juce::File>& chosen)
                         {
                             // An empty list or a default File means the chooser was dismissed,
                             // and nothing is saved.
                             if (!chosen.isEmpty() && chosen[0] != juce::File())
                                 saveAsChosen (source, chosen[0]);
                         });
}

void LibraryFileOperations::saveAsChosen (const juce::File& source, const juce::File& chosen)
{
    // Remembered before any question, so even a declined overwrite moves the next chooser's start.
    settings.lastFileChooserFolder = chosen.getParentDirectory().getFullPathName();
    // Existence is checked on the target saveTargetFor derives, which is the file saveCopy writes,
    // not on the raw choice.
    const auto target = FileChooserFolder::saveTargetFor (chosen);

    if (target.file.exists())
        LibrarySelection::askBeforeReplacing (
            dialogs, target.file, [this, source, file = target.file] { saveCopy (source, file); });
    else
        saveCopy (source, target.file);
}

void LibraryFileOperations::saveCopy (const juce::File& source, const juce::File& destination)
{
    const auto saved = PresetSaveAs::savePresetCopy (source, destination);

    // A failed save adds no row but still sets the status.
    if (saved && LibrarySelection::isInShownFolder (libraryModel, destination))
        libraryModel.addOrUpdatePresets (
            {MidiSysex::makeLibraryPreset (connection.getCurrentDevice(), destination)});

    shell.setStatus (PresetSaveAs::saveAsStatusText (saved, destination));
}
