#pragma once

#include "app/connection/ConnectionManager.h"
#include "app/library/LibraryController.h"
#include "app/services/Dialogs.h"
#include "app/services/Shell.h"
#include "core/panes/LibraryPaneModel.h"

class AppSettings;

// Bringing preset and bank files from anywhere into the shown library folder, and writing the
// selected library presets out as one bank file. Message thread; no transfer runner involved.
class ImportExportOperations
{
public:
    // `lastBankFolder` is where the last bank was exported to, kept with the settings.
    ImportExportOperations (AppSettings& settings, ConnectionManager& connection, LibraryController& library,
                            LibraryPaneModel& libraryModel, Shell& shell, Dialogs& dialogs,
                            juce::String& lastBankFolder);

    // Asks for files and imports them into the shown folder.
    void doImportPresets();
    // Files dropped from the file manager: imported as if they had been chosen.
    void importDroppedFiles (const juce::StringArray& paths);

    // Checks the selection, asks whether to keep slot numbers, then exportPresets.
    void doExportPresets();
    // Asks for the bank file and writes it.
    void exportPresets (const juce::Array<LibraryPreset>& presets, bool preserveSlots);

private:
    juce::File importFolder() const;
    void importInto (const juce::File& folder, const juce::Array<juce::File>& files);
    void exportChosen (const juce::Array<LibraryPreset>& presets, bool preserveSlots,
                       const juce::File& chosen);
    void writeBank (const juce::Array<LibraryPreset>& presets, bool preserveSlots,
                    const juce::File& destination);

    AppSettings& settings;
    ConnectionManager& connection;
    LibraryController& library;
    LibraryPaneModel& libraryModel;
    Shell& shell;
    Dialogs& dialogs;
    juce::String& lastBankFolder;

    JUCE_DECLARE_NON_COPYABLE (ImportExportOperations)
};
