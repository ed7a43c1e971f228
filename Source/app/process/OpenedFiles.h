#pragma once

#include "app/services/Dialogs.h"
#include "app/services/Shell.h"
#include "core/panes/LibraryPaneModel.h"

#include <functional>

// Preset files handed to the program when it starts or while it runs: "Tessary FILE.syx ...", or
// "Open With" in a file manager. They are offered for import into the library folder on show;
// nothing is copied until the user says so.
namespace OpenedFiles
{
// The files named on a command line, as absolute paths: every argument that is not an option,
// and every one after "--". Relative paths are taken from `workingDirectory`.
juce::StringArray fromCommandLine (const juce::StringArray& arguments, const juce::File& workingDirectory);

// The parts of the window an offer uses; `import` brings the files into the shown folder.
struct Window
{
    LibraryPaneModel& libraryModel;
    Shell& shell;
    Dialogs& dialogs;
    std::function<void (const juce::StringArray& paths)> import;
};

// Asks whether to import the files that exist into the library folder on show, and imports them
// on "Import". Every outcome ends in a status line.
void offerForImport (const Window& window, const juce::StringArray& paths);
} // namespace OpenedFiles
