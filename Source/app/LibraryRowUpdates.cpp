/*
 * Queues the preset files reported as saved and triggers an asynchronous update for each one.
 * flush turns the queue into library rows in one batch and keeps only files directly inside the
 * folder the library pane shows.
 */
#include "LibraryRowUpdates.h"

LibraryRowUpdates::LibraryRowUpdates (PresetPane& pane, DeviceSource deviceSource)
    : libraryPane (pane)
    , currentDevice (std::move (deviceSource))
{
}

LibraryRowUpdates::~LibraryRowUpdates()
{
    cancelPendingUpdate();
}

void LibraryRowUpdates::presetSaved (const juce::File& file)
{
    waiting.add (file);
    triggerAsyncUpdate();
}

void LibraryRowUpdates::flush()
{
    // A queued update is cancelled because this call already handles every waiting file.
    cancelPendingUpdate();
    if (waiting.isEmpty())
        return;

    const auto shown = libraryPane.getSelectedFolder();
    const auto device = currentDevice();
    juce::Array<LibraryPreset> rows;
    for (const auto& file : waiting)
        if (shown.isNotEmpty() && juce::File (shown) == file.getParentDirectory())
            rows.add (MidiSysex::makeLibraryPreset (device, file));
    waiting.clear();
    libraryPane.addOrUpdateLibraryPresets (rows);
}
