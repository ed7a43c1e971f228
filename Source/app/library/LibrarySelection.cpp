/*
 * Maps between the Library pane's rows, their ids and their files, tells whether a file lies in a
 * folder the pane shows, and asks before a chosen file is overwritten.
 */
#include "app/library/LibrarySelection.h"

#include <unordered_set>

namespace LibrarySelection
{
juce::Array<LibraryPreset> presetsWithIds (const LibraryPaneModel& library, const juce::Array<int>& ids)
{
    // Thousands of rows against thousands of ids: looked up, not searched.
    const std::unordered_set<int> wanted (ids.begin(), ids.end());
    juce::Array<LibraryPreset> presets;

    // Walks the rows, so the result follows library order; a duplicate id yields one preset, and
    // ids with no row are ignored.
    for (const auto& preset : library.getPresets())
        if (wanted.count (preset.id) > 0)
            presets.add (preset);

    return presets;
}

const LibraryPreset* findPreset (const LibraryPaneModel& library, int id)
{
    // Linear search: the first row with this id wins, and null means the pane no longer lists it.
    for (const auto& preset : library.getPresets())
        if (preset.id == id)
            return &preset;

    return nullptr;
}

juce::Array<int> idsShowing (const LibraryPaneModel& library, const juce::Array<juce::File>& files)
{
    std::unordered_set<juce::String> paths;
    for (const auto& file : files)
        paths.insert (file.getFullPathName());
    juce::Array<int> ids;

    // Matching is by exact full path string, and the ids come back in library order.
    for (const auto& preset : library.getPresets())
        if (paths.count (preset.file.getFullPathName()) > 0)
            ids.add (preset.id);

    return ids;
}

bool isShownFolder (const LibraryPaneModel& library, const juce::File& folder)
{
    // When all folders are shown, the folder must equal one of the listed folders; otherwise it
    // must equal the selected folder, and an empty selection shows none.
    if (library.isShowingAllFolders())
    {
        for (const auto& listed : library.getFolders())
            if (folder == juce::File (listed))
                return true;
        return false;
    }
    const auto shown = library.getSelectedFolder();
    return shown.isNotEmpty() && folder == juce::File (shown);
}

bool isInShownFolder (const LibraryPaneModel& library, const juce::File& file)
{
    return isShownFolder (library, file.getParentDirectory());
}

void askBeforeReplacing (Dialogs& dialogs, const juce::File& file, std::function<void()> onReplace)
{
    auto* alert =
        dialogs.makeAlert ("File already exists", "\"" + file.getFileName() + "\" already exists in " +
                                                      file.getParentDirectory().getFullPathName());
    alert->addButton ("Overwrite", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialogs.show (alert,
                  [onReplace = std::move (onReplace)] (int result)
                  {
                      // Only button 1 (Overwrite, or Return) runs onReplace; Cancel or Escape
                      // gives 0 and nothing happens.
                      if (result == 1)
                          onReplace();
                  });
}
} // namespace LibrarySelection
