#pragma once

#include "core/panes/LibraryPaneModel.h"

#include <functional>

// New rows for presets that a transfer saved, added to the Library pane in batches: each saved
// preset would otherwise refilter the whole pane, and in a folder of thousands of presets the
// window would fall behind the transfer. Rows go only to the folder the pane shows when they are
// added. Message thread only.
class LibraryRowUpdates : private juce::AsyncUpdater
{
public:
    using DeviceSource = std::function<DeviceInfo()>;

    LibraryRowUpdates (LibraryPaneModel& libraryModel, DeviceSource currentDevice);
    ~LibraryRowUpdates() override;

    void presetSaved (const juce::File& file);
    // Adds what is waiting now, e.g. before a transfer's completion is shown, or once the pane's
    // folder has been read.
    void flush();

private:
    static constexpr int maxRowsPerUpdate = 16;

    void handleAsyncUpdate() override;
    void addRows (int count);

    LibraryPaneModel& libraryModel;
    DeviceSource currentDevice;
    juce::Array<juce::File> waiting;
};
