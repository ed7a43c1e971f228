#pragma once

#include "app/services/Dialogs.h"
#include "core/library/PresetFiles.h"
#include "core/panes/LibraryPaneModel.h"

#include <functional>

// What the library file operations share: finding the presets behind the Library pane's rows,
// and the question asked before a chosen file replaces one the chooser did not warn about.
namespace LibrarySelection
{
// The presets with these ids, in library order (not the order they were clicked).
juce::Array<LibraryPreset> presetsWithIds (const LibraryPaneModel& library, const juce::Array<int>& ids);

// The preset with this id, if the pane still lists it.
const LibraryPreset* findPreset (const LibraryPaneModel& library, int id);

// The ids of the rows showing any of these files.
juce::Array<int> idsShowing (const LibraryPaneModel& library, const juce::Array<juce::File>& files);

// Whether the pane shows this folder, or a file that lies in it.
bool isShownFolder (const LibraryPaneModel& library, const juce::File& folder);
bool isInShownFolder (const LibraryPaneModel& library, const juce::File& file);

// Asks whether `file` may be replaced; `onReplace` runs only for "Overwrite".
void askBeforeReplacing (Dialogs& dialogs, const juce::File& file, std::function<void()> onReplace);
} // namespace LibrarySelection
