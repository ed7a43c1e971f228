#pragma once

#include "core/library/PresetFiles.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <mutex>

// Reads one library folder for one model on a thread of its own, counting the presets as it
// goes, and hands the finished list to the message thread. A folder of thousands of presets takes
// long enough to read that the window would stop drawing meanwhile.
class LibraryReadThread final : private juce::Thread, private juce::AsyncUpdater
{
public:
    using Reader = std::function<juce::Array<LibraryPreset> (const DeviceInfo&, const juce::File&,
                                                             const MidiSysex::OnPresetBytes&)>;
    using OnRead = std::function<void (juce::Array<LibraryPreset>)>;

    // Starts at once; `onRead` runs on the message thread, unless the read was abandoned first.
    LibraryReadThread (const DeviceInfo& model, const juce::File& folder, Reader reader, OnRead onRead);
    // Waits for the read to end: it cannot be cut short, and it reads only what the window read
    // on its own thread before.
    ~LibraryReadThread() override;

    const juce::File& getFolder() const noexcept { return folder; }
    int presetsRead() const noexcept { return counted.load(); }
    bool hasEnded() const noexcept { return ended.load(); }

    // Its list is no longer wanted (another folder or model is shown now): `onRead` is not called.
    void abandon();

private:
    void run() override;
    void handleAsyncUpdate() override;

    const DeviceInfo model;
    const juce::File folder;
    Reader reader;
    OnRead onRead;
    std::atomic<int> counted{0};
    std::atomic<bool> ended{false};
    std::mutex resultLock;
    juce::Array<LibraryPreset> result;

    JUCE_DECLARE_NON_COPYABLE (LibraryReadThread)
};
