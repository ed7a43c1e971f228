#include "app/library/SavedPresetRows.h"

#include "app/library/LibrarySelection.h"

LibraryRowUpdates::LibraryRowUpdates (LibraryPaneModel& model, DeviceSource deviceSource)
    : libraryModel (model)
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

void LibraryRowUpdates::handleAsyncUpdate()
{
    // A bounded share at a time, so that the window keeps drawing while a fast transfer saves.
    addRows (maxRowsPerUpdate);
    if (!waiting.isEmpty() && !libraryModel.isReading())
        triggerAsyncUpdate();
}

void LibraryRowUpdates::flush()
{
    cancelPendingUpdate();
    addRows (waiting.size());
}

void LibraryRowUpdates::addRows (int count)
{
    // Rows wait while the pane's folder is being read: the finished list would replace them.
    count = juce::jmin (count, waiting.size());
    if (count <= 0 || libraryModel.isReading())
        return;

    const auto device = currentDevice();
    juce::Array<LibraryPreset> rows;
    for (int i = 0; i < count; ++i)
        if (const auto& file = waiting.getReference (i);
            LibrarySelection::isInShownFolder (libraryModel, file))
            rows.add (MidiSysex::makeLibraryPreset (device, file));
    waiting.removeRange (0, count);
    libraryModel.addOrUpdatePresets (rows);
}
