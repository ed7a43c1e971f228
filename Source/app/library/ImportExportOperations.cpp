/*
 * Imports chosen or dropped .syx files into the library folder the pane shows, and exports a
 * selection of two or more library presets as one bank file. Import goes through importFolder and
 * then importInto, which hands the files to PresetImport for the current device model, lists the
 * shown folder again when anything was imported, and reports the counts. Export goes from
 * doExportPresets through an optional slot-number question to exportPresets (the save chooser),
 * exportChosen (the replace question) and writeBank. Each step after a dialog runs from that
 * dialog's callback, which captures this, so the object has to outlive every dialog it opens.
 */
#include "app/library/ImportExportOperations.h"

#include "app/library/LibrarySelection.h"
#include "core/library/BankExport.h"
#include "core/library/FileChooserFolder.h"
#include "core/library/PresetImport.h"
#include "core/settings/AppSettings.h"
#include "ui/Theme.h"

ImportExportOperations::ImportExportOperations (AppSettings& settingsToUse,
                                                ConnectionManager& connectionToUse,
                                                LibraryController& libraryToUse, LibraryPaneModel& model,
                                                Shell& shellToUse, Dialogs& dialogsToUse,
                                                juce::String& lastBankFolderToUse)
    : settings (settingsToUse)
    , connection (connectionToUse)
    , library (libraryToUse)
    , libraryModel (model)
    , shell (shellToUse)
    , dialogs (dialogsToUse)
    , lastBankFolder (lastBankFolderToUse)
{
}

//==============================================================================
juce::File ImportExportOperations::importFolder() const
{
    // The selected folder counts only when it names an existing directory; otherwise the empty
    // File is returned, and callers test for it to report that there is nowhere to import to.
    const auto shown = libraryModel.getSelectedFolder();
    return shown.isNotEmpty() && juce::File (shown).isDirectory() ? juce::File (shown) : juce::File();
}

void ImportExportOperations::doImportPresets()
{
    const auto folder = importFolder();
    if (folder == juce::File())
    {
        shell.setStatus (PresetImport::kNoImportFolderText);
        return;
    }

    Dialogs::ChooserRequest request;
    request.title = "Import presets into " + PresetImport::importFolderLabel (folder);
    // Starts at the folder last picked from in any chooser, with the home directory passed as the
    // fallback.
    request.start = fileChooserStartFolder (settings.lastFileChooserFolder,
                                            juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    request.patterns = "*.syx";
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
                    juce::FileBrowserComponent::canSelectMultipleItems;

    // The folder is captured by value, so the import goes where it was aimed when the chooser
    // opened, even if the pane turns to another folder before the user picks.
    dialogs.chooseFiles (request,
                         [this, folder] (const juce::Array<juce::File>& chosen)
                         {
                             // An empty result or an empty first file counts as cancelled: nothing
                             // is imported and the start folder is not remembered.
                             if (chosen.isEmpty() || chosen[0] == juce::File())
                                 return;

                             // The next chooser starts where the first chosen file lies.
                             settings.lastFileChooserFolder =
                                 chosen[0].getParentDirectory().getFullPathName();
                             importInto (folder, chosen);
                         });
}

void ImportExportOperations::importDroppedFiles (const juce::StringArray& paths)
{
    juce::Array<juce::File> files;
    // Relative paths in the drop are skipped; a drop with no absolute path is ignored without any
    // status.
    for (const auto& path : paths)
        if (juce::File::isAbsolutePath (path))
            files.add (juce::File (path));

    if (files.isEmpty())
        return;

    // The folder is checked only once there is something to import, so an unusable drop sets no
    // status.
    const auto folder = importFolder();
    if (folder == juce::File())
    {
        shell.setStatus (PresetImport::kNoImportFolderText);
        return;
    }

    importInto (folder, files);
}

void ImportExportOperations::importInto (const juce::File& folder, const juce::Array<juce::File>& files)
{
    // An empty optional is reported with the same no-folder text as a missing shown folder, and
    // nothing is listed again.
    const auto counts = PresetImport::importPresets (files, folder, connection.getCurrentDevice().modelId);
    if (!counts.has_value())
    {
        shell.setStatus (PresetImport::kNoImportFolderText);
        return;
    }

    // Only the folder on show is listed anew; another one the user turned to meanwhile stays.
    if (counts->imported > 0 && LibrarySelection::isShownFolder (libraryModel, folder))
        library.rebuildLibraryFromFolder (folder.getFullPathName());
    else
        shell.updateActionStates();

    // After the rescan, whose own status this replaces.
    shell.setStatus (PresetImport::importStatusText (*counts, PresetImport::importFolderLabel (folder)));
}

//==============================================================================
void ImportExportOperations::doExportPresets()
{
    // Fewer than two selected ids stops here, so a single preset is never written as a bank.
    const auto ids = libraryModel.getSelectedIds();
    if (ids.size() < 2)
    {
        shell.setStatus (BankExport::kSelectTwoToExportText);
        return;
    }

    const auto presets = LibrarySelection::presetsWithIds (libraryModel, ids);
    // When anyHasSlotPrefix finds none for the current device's slot count, the question is
    // skipped and slots are not preserved.
    if (!BankExport::anyHasSlotPrefix (presets, connection.getCurrentDevice().numSlots))
    {
        exportPresets (presets, false);
        return;
    }

    // The message is left empty; the toggle added below carries the choice.
    auto* alert = dialogs.makeAlert ("Slot numbers found in selected preset files", {});

    // Owned by the callback, which outlives the window's use of it.
    auto preserve = std::make_shared<juce::ToggleButton> ("Preserve associated slot numbers");
    preserve->setName ({}); // the alert would print a custom component's name above it as a label
    // Preserving slots is the default, so pressing Return exports with slot numbers kept.
    preserve->setToggleState (true, juce::dontSendNotification);
    preserve->setColour (juce::ToggleButton::textColourId, Theme::text);
    preserve->setSize (320, 28);
    alert->addCustomComponent (preserve.get());

    // Result 1 is Export and 0 is Cancel; only 1 goes on to the chooser, reading the toggle as it
    // stands when the window closes.
    alert->addButton ("Export", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialogs.show (alert,
                  [this, presets, preserve] (int result)
                  {
                      if (result == 1)
                          exportPresets (presets, preserve->getToggleState());
                  });
}

void ImportExportOperations::exportPresets (const juce::Array<LibraryPreset>& presets, bool preserveSlots)
{
    // Used both as the last fallback start folder and by suggestedBankFile.
    const juce::File libraryFolder (libraryModel.getSelectedFolder());
    // A bank is not listed in the Library pane: the next one goes where the last one went.
    const auto start = fileChooserStartFolder (
        lastBankFolder, fileChooserStartFolder (settings.lastFileChooserFolder, libraryFolder));

    Dialogs::ChooserRequest request;
    request.title = "Export selected presets as a bank";
    // The chooser opens on a suggested bank file built from the start folder and the library
    // folder.
    request.start = BankExport::suggestedBankFile (start, libraryFolder);
    request.patterns = "*.syx";
    // A file already there is asked about in the window's own question, not the chooser's.
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;

    dialogs.chooseFiles (request,
                         [this, presets, preserveSlots] (const juce::Array<juce::File>& chosen)
                         {
                             // Only a non-empty first choice goes on; cancelling leaves the
                             // remembered folders as they were.
                             if (!chosen.isEmpty() && chosen[0] != juce::File())
                                 exportChosen (presets, preserveSlots, chosen[0]);
                         });
}

void ImportExportOperations::exportChosen (const juce::Array<LibraryPreset>& presets, bool preserveSlots,
                                           const juce::File& chosen)
{
    // Remembered before the replace question, so even a declined replace moves the next chooser's
    // start.
    settings.lastFileChooserFolder = chosen.getParentDirectory().getFullPathName();
    // Existence is tested on the target that saveTargetFor derives from the choice, which is the
    // file writeBank is given.
    const auto target = FileChooserFolder::saveTargetFor (chosen);

    // An existing file is written only from the question's callback; the lambda copies the presets
    // and the file so they outlive this call.
    if (target.file.exists())
        LibrarySelection::askBeforeReplacing (dialogs, target.file,
                                              [this, presets, preserveSlots, file = target.file]
                                              { writeBank (presets, preserveSlots, file); });
    else
        writeBank (presets, preserveSlots, target.file);
}

void ImportExportOperations::writeBank (const juce::Array<LibraryPreset>& presets, bool preserveSlots,
                                        const juce::File& destination)
{
    const auto result =
        BankExport::exportBank (connection.getCurrentDevice(), presets, preserveSlots, destination);
    auto status = BankExport::exportStatusText (result);
    // Only a successful export moves lastBankFolder, which exportPresets tries first for the next
    // bank's start folder.
    if (result.outcome == BankExport::ExportResult::Outcome::exported)
    {
        lastBankFolder = destination.getParentDirectory().getFullPathName();
        // A bank saved into the shown folder gets a note, since the new file will not show up in
        // the list.
        if (LibrarySelection::isInShownFolder (libraryModel, destination))
            status << " - a bank is not listed in the Library pane";
    }
    shell.setStatus (status);
}
