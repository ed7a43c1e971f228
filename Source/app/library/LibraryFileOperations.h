#pragma once

#include "app/connection/ConnectionManager.h"
#include "app/library/LibraryController.h"
#include "app/services/Dialogs.h"
#include "app/services/Shell.h"
#include "core/panes/LibraryPaneModel.h"

class AppSettings;

// Changing the preset files of the library folder from the Library pane: moving them to the
// Bin, renaming them (inside the file and on disk) and saving copies elsewhere. Runs on the
// message thread without the transfer runner, so it works while a transfer runs.
class LibraryFileOperations
{
public:
    LibraryFileOperations (AppSettings& settings, ConnectionManager& connection, LibraryController& library,
                           LibraryPaneModel& libraryModel, Shell& shell, Dialogs& dialogs);

    void doLibraryDelete();
    void doLibraryRename (int id, const juce::String& newName);
    void finishLibraryRename (int id, const juce::File& oldFile, const juce::File& newFile,
                              const juce::String& newName);
    void doLibrarySaveAs (int id);

private:
    void moveToBin (const juce::Array<juce::File>& files);
    void askAboutRenameClash (int id, const juce::File& oldFile, const juce::File& target,
                              const juce::String& newName);
    void saveAsChosen (const juce::File& source, const juce::File& chosen);
    void saveCopy (const juce::File& source, const juce::File& destination);

    AppSettings& settings;
    ConnectionManager& connection;
    LibraryController& library;
    LibraryPaneModel& libraryModel;
    Shell& shell;
    Dialogs& dialogs;

    JUCE_DECLARE_NON_COPYABLE (LibraryFileOperations)
};
