#include "core/panes/LibraryPaneModel.h"
#include "core/threads/ThreadChecks.h"

using namespace SelectionRows;

namespace
{
// "12,400": counts of thousands are read at a glance (not negative).
juce::String groupedDigits (int value)
{
    auto digits = juce::String (value);
    for (auto split = digits.length() - 3; split > 0; split -= 3)
        digits = digits.substring (0, split) + "," + digits.substring (split);
    return digits;
}
} // namespace

void LibraryPaneModel::setPresets (juce::Array<LibraryPreset> newPresets)
{
    ThreadChecks::expectMessageThread ("LibraryPaneModel::setPresets");
    library = std::move (newPresets);
    presetsReadSoFar = -1;
    sorted.reset();
    files.clear();
    files.reserve (static_cast<size_t> (library.size()));

    // Never reset, so that an id names one preset for the model's whole life.
    for (auto& preset : library)
    {
        preset.id = nextLibraryId++;
        files.insert (preset.file.getFullPathName());
    }

    refilter();
}

void LibraryPaneModel::showReading (int presetsRead)
{
    if (!isReading())
        setPresets ({});

    presetsReadSoFar = juce::jmax (0, presetsRead);
    notify (PaneChange::What::countLine);
}

void LibraryPaneModel::filterRows (const RememberedKeys& selected, AscendingRows& reselected)
{
    filteredLibrary.clearQuick();

    for (const auto& preset : library)
    {
        if (!filter.matches (preset.name, preset.category))
            continue;

        if (selected.contains (preset.id))
            reselected.add (filteredLibrary.size());

        filteredLibrary.add (preset);
    }
}

void LibraryPaneModel::currentDeviceChanged()
{
    // The order depends on the number of slots, which slot prefixes count.
    sorted.reset();
}

juce::String LibraryPaneModel::getCountLine() const
{
    if (isReading())
        return "Reading library... " + groupedDigits (presetsReadSoFar) +
               (presetsReadSoFar == 1 ? " preset" : " presets");

    const auto numShown = juce::String (filteredLibrary.size());
    const auto narrowed = filter.isNarrowed();
    // The noun follows the last number: "1 preset", "0 of 1 preset", "1 of 3 presets".
    const auto counted = narrowed ? library.size() : filteredLibrary.size();
    const auto noun = counted == 1 ? " preset for this Device" : " presets for this Device";

    return narrowed ? numShown + " of " + juce::String (library.size()) + noun : numShown + noun;
}

void LibraryPaneModel::setFolderList (const juce::StringArray& folderPaths, const juce::String& selected,
                                      int numDefaults)
{
    folders = folderPaths;
    selectedFolder = selected;
    numDefaultFolders = numDefaults;
    notify (PaneChange::What::folders);
}
