/*
 * Turns command-line arguments into absolute paths and offers handed-over files for import.
 * offerForImport sorts the paths into files that exist and ones that don't. With none to import,
 * or no folder shown, it ends with a status line. Otherwise it asks through a dialog and passes
 * the existing paths to the window's import on "Import".
 */
#include "app/process/OpenedFiles.h"

#include "core/library/PresetImport.h"

namespace
{
constexpr int namesShown = 6;

// "a.syx, b.syx and 3 more".
juce::String listOfNames (const juce::Array<juce::File>& files)
{
    juce::StringArray names;
    // Six names at most, one a line; with 8 files the text is 6 names, then "and 2 more".
    for (int i = 0; i < juce::jmin (files.size(), namesShown); ++i)
        names.add (files[i].getFileName());
    auto text = names.joinIntoString ("\n");
    if (files.size() > namesShown)
        text << "\nand " << (files.size() - namesShown) << " more";
    return text;
}

juce::String countOfFiles (int count)
{
    // 1 gives "1 file"; 0 and 3 give "0 files" and "3 files".
    return juce::String (count) + (count == 1 ? " file" : " files");
}
} // namespace

namespace OpenedFiles
{
juce::StringArray fromCommandLine (const juce::StringArray& arguments, const juce::File& workingDirectory)
{
    juce::StringArray paths;
    bool optionsEnded = false;
    for (const auto& argument : arguments)
    {
        // Only the first "--" ends the options; a later "--" is taken as a file name.
        if (!optionsEnded && argument == "--")
        {
            optionsEnded = true;
            continue;
        }
        if (argument.isEmpty() || (!optionsEnded && argument.startsWith ("-")))
            continue;
        // getChildFile keeps an absolute argument as it is and resolves a relative one against
        // workingDirectory.
        paths.add (workingDirectory.getChildFile (argument).getFullPathName());
    }
    return paths;
}

void offerForImport (const Window& window, const juce::StringArray& paths)
{
    juce::Array<juce::File> present;
    juce::Array<juce::File> missing;
    for (const auto& path : paths)
    {
        // A relative path names nothing here: the program that was given it resolves it.
        const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
        // A relative path gives the default File, which never exists as a file. It is then listed
        // as missing, named as if under this process's working directory.
        if (file.existsAsFile())
            present.add (file);
        else
            missing.add (file == juce::File() ? juce::File::getCurrentWorkingDirectory().getChildFile (path)
                                              : file);
    }

    // Without files to import there is no dialog. The status names a single missing file or counts
    // several; empty input reports nothing.
    if (present.isEmpty())
    {
        if (!missing.isEmpty())
            window.shell.setStatus (
                "Couldn't open " +
                (missing.size() == 1 ? missing[0].getFileName() : countOfFiles (missing.size())) +
                ": no such file");
        return;
    }

    const auto shownFolder = window.libraryModel.getSelectedFolder();
    const juce::File folder (shownFolder);
    // With no folder shown in the library pane, or one no longer on disk, there is nowhere to
    // import.
    if (shownFolder.isEmpty() || !folder.isDirectory())
    {
        window.shell.setStatus (PresetImport::kNoImportFolderText);
        return;
    }

    auto message = listOfNames (present);
    if (!missing.isEmpty())
        message << "\n\n" << countOfFiles (missing.size()) << " not found:\n" << listOfNames (missing);

    auto* alert = window.dialogs.makeAlert ("Import " + countOfFiles (present.size()) + " into " +
                                                PresetImport::importFolderLabel (folder) + "?",
                                            message);
    alert->addButton ("Import", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::StringArray chosen;
    for (const auto& file : present)
        chosen.add (file.getFullPathName());

    // The callback copies the import function and the path list and holds the shell by address.
    window.dialogs.show (alert,
                         [shell = &window.shell, import = window.import, chosen] (int result)
                         {
                             // 1 is the Import button's result; Cancel and Escape give 0.
                             if (result == 1)
                                 import (chosen);
                             else
                                 shell->setStatus ("Nothing imported");
                         });
}
} // namespace OpenedFiles
