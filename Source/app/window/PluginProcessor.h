#pragma once

#include "core/device/DeviceClaims.h"
#include "core/device/SavedDevices.h"
#include "core/history/SnapshotStore.h"
#include "core/models/DeviceRecords.h"
#include "ui/TessaryLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The program's model object: owns the state that outlives the window, serialises it, and
// takes part in the process-wide registry that decides which instance drives which device.
class TessaryAudioProcessor : public juce::AudioProcessor
{
public:
    // One physical device the user labelled or that a probe identified.
    using SavedDevice = ::SavedDevice;

    TessaryAudioProcessor();
    ~TessaryAudioProcessor() override;

    // The instrument this window drives, held against the other windows of the process.
    DeviceClaim& getDeviceClaim() { return deviceClaim; }
    const DeviceClaim& getDeviceClaim() const { return deviceClaim; }

    // Saved devices and their labels (message thread only). A record applies to a port while its
    // identifier and name both match; an empty port name matches any record of the identifier.
    const SavedDevice* findSavedDevice (const juce::String& id, const juce::String& portName = {}) const;
    SavedDevice& getOrCreateSavedDevice (const juce::String& id, const juce::String& portName = {});
    void setDeviceLabel (const juce::String& id, const juce::String& label,
                         const juce::String& portName = {});

    TessaryLookAndFeel& getTessaryLookAndFeel() { return lookAndFeel; }

    // juce::AudioProcessor
    const juce::String getName() const override { return "Tessary"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    int editorWidth = 1280;
    int editorHeight = 780;
    // The standalone window's top-left corner on the desktop, once it has been placed.
    std::optional<juce::Point<int>> windowPosition;
    juce::StringArray userLibraryFolders;
    juce::StringArray hiddenDefaultLibraryFolders;
    juce::String defaultLibraryFolder;
    juce::String lastFileChooserFolder;
    bool addSlotNumPrefix = false;
    // Stores are read back and deletes checked before they count as done ("Verify Device Writes").
    bool verifyDeviceWrites = true;
    // The least time between two messages sent to the instrument ("Pause Between Messages"), for
    // USB-MIDI interfaces that drop SysEx coming too fast.
    int pauseBetweenMessagesMs = 0;
    static constexpr int maxPauseBetweenMessagesMs = 1000;
    // How many changes the snapshot store keeps per instrument (0: all), as set in Device History.
    int snapshotRetention = SnapshotStore::maxChanges;
    juce::Array<SavedDevice> savedDevices;
    std::optional<DeviceInfo> lastDevice;
    // Where the application menu's web items lead.
    juce::String makerWebsiteAddress{"https://www.brannoc.com/"};
    juce::String manualAddress{"https://www.brannoc.com/downloads/tessary-manual.pdf"};
    TessaryLookAndFeel lookAndFeel;

private:
    DeviceClaim deviceClaim;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessaryAudioProcessor)
};
