#pragma once

#include "core/HalvornDevice.h"

#include <memory>
#include <vector>

class TessaryAudioProcessor;
class TessaryAudioProcessorEditor;

// Decides which instrument the window talks to. On every timer tick it lists the MIDI ports,
// connects to a present instrument when none is in use, follows it as it goes away and comes
// back, reports instruments plugged in or unplugged, and waits (with tick limits) for the
// firmware answer and the slot names. It keeps the processor's device claim in step, so that
// two editors in one process never drive the same instrument. Message thread only.
class ConnectionManager
{
public:
    // Ticks the firmware answer and the slot names may take (250 ms each).
    static constexpr int firmwareTickLimit = 20;
    static constexpr int namesTickLimit = 12;
    static constexpr int failedOpenLimit = 20;

    ConnectionManager (TessaryAudioProcessorEditor& editor, TessaryAudioProcessor& processor);
    ~ConnectionManager();

    void timerCallback();
    void updateConnection (bool force);
    void refreshPresentDevices();
    void rememberPresentDevices();
    void reportPresenceChanges();
    void resolveStableIds (std::vector<DeviceModel>& devices) const;
    void applyDeviceLabels (std::vector<DeviceModel>& devices) const;
    const DeviceModel* findDeviceFor (const DeviceInfo& info) const;
    void switchToDevice (const DeviceModel& model);
    void applyDeviceState (DeviceState state);
    void applyDeviceAppearance();
    void refreshDeviceLabel();
    void openDeviceConnection();
    bool isWaitingForAssignedDevice() const;

    MidiDevice& getDevice() { return *device; }
    bool hasDevice() const { return device != nullptr; }
    const DeviceInfo& getCurrentDevice() const { return currentDevice; }
    DeviceState getDeviceState() const { return deviceState; }
    const std::vector<DeviceModel>& getPresentDevices() const { return presentDevices; }
    bool isNamesPending() const { return namesPending; }
    bool isAwaitingFirmware() const { return awaitingFirmware; }
    int getFailedConnectCount() const { return failedConnectCount; }
    bool transferRunning() const { return device != nullptr && device->transferRunning(); }

    // Closes the ports and releases the claim: the device went away or the user disconnected.
    void closeConnection();

private:
    void disconnectAfterLoss (const juce::String& statusText);
    void waitForAssignedDevice (const juce::String& claimed);
    bool isAutoConnectCandidate (const DeviceModel& candidate, const juce::String& claimed) const;

    TessaryAudioProcessorEditor& editor;
    TessaryAudioProcessor& processor;

    std::unique_ptr<MidiDevice> device;
    DeviceInfo currentDevice;
    std::vector<DeviceModel> presentDevices;
    juce::Array<juce::MidiDeviceInfo> knownOutputs;
    juce::Array<juce::MidiDeviceInfo> knownInputs;
    std::vector<MidiPortPair> portPairs;
    juce::String failedDeviceId;
    juce::String failedOutputId;
    int failedConnectCount = 0;
    juce::StringPairArray presentNames{true};

public:
    // Shared with the device menu and the probe.
    bool manuallyDisconnected = false;
    bool deviceMenuOpen = false;
    juce::StringArray deviceMenuIds;
    int probeModelIndex = -1;
    DeviceInfo probeSavedDevice;
    juce::String unrecognizedName;

private:
    bool namesPending = false;
    DeviceState deviceState = DeviceState::disconnected;
    bool awaitingFirmware = false;
    int pollTicks = 0;

    JUCE_DECLARE_NON_COPYABLE (ConnectionManager)
};
