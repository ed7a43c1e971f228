#pragma once

#include "app/connection/ConnectionView.h"
#include "app/window/Shell.h"
#include "core/device/DeviceHandshake.h"
#include "core/device/MidiDevice.h"

#include <functional>
#include <memory>
#include <vector>

class AppSettings;
class DeviceClaim;

// Decides which instrument the window talks to. On every timer tick it lists the MIDI ports,
// connects to a present instrument when none is in use, follows it as it goes away and comes
// back, reports instruments plugged in or unplugged, and waits (with tick limits) for the
// firmware answer and the slot names. It keeps the processor's device claim in step, so that
// two editors in one process never drive the same instrument. The user's side of it (connect,
// disconnect, and probing a port pair for the model that answers there) is in
// ManualConnection.cpp. Message thread only.
class ConnectionManager
{
public:
    // The timer's period: the handshake's clock moves on by this much each tick.
    static constexpr int tickMs = 250;
    // The handshake's limits in ticks (the same for each model a probe tries).
    static constexpr int firmwareTickLimit = DeviceHandshake::firmwareLimitMs / tickMs;
    static constexpr int namesTickLimit = DeviceHandshake::namesSilenceMs / tickMs;
    static constexpr int probeTickLimit = firmwareTickLimit;
    static constexpr int failedOpenLimit = 20;
    // With nothing open the ports are listed this often.
    static constexpr int defaultIdlePollTicks = 4;
    // A real port held by another program still opens, then nothing arrives.
    static constexpr const char* notRespondingHint =
        "check device firmware, or another program is using the port";

    // What the window decides when the connection changes.
    struct Callbacks
    {
        std::function<void()> beforeDeviceChange; // a running transfer must end first
        std::function<void()> modelChanged;       // e.g. rescan the library for the model
        std::function<void (const juce::String& stableId)> namesLoaded; // the Device pane has the slots
        std::function<void (const juce::String& name)> deviceInUse;     // another editor holds it
        std::function<void()> chooseDevice; // the user asked to connect while the assigned one is away
    };

    ConnectionManager (AppSettings& settings, DeviceClaim& claim, Shell& shell, ConnectionView& view);
    ~ConnectionManager();

    void setCallbacks (Callbacks newCallbacks) { callbacks = std::move (newCallbacks); }
    // Tests that tick the timer by hand list the ports on every tick.
    void setIdlePollTicks (int ticks) { idlePollTicks = juce::jmax (1, ticks); }

    void timerCallback();
    void updateConnection (bool force);
    void refreshPresentDevices();
    void rememberPresentDevices();
    void reportPresenceChanges();
    const DeviceModel* findDeviceFor (const DeviceInfo& info) const;
    void switchToDevice (const DeviceModel& model);
    void applyDeviceState (DeviceState state);
    void applyDeviceAppearance();
    void refreshDeviceLabel();
    void openDeviceConnection();
    bool isWaitingForAssignedDevice() const;

    // Probing a port pair for the model that answers on it.
    void startDeviceProbe (const MidiPortPair& pair);
    void tryDeviceModel();
    void updateDeviceProbe();
    void failDeviceProbe (const juce::String& message);
    void finishDeviceProbe();

    // The user's connection commands.
    bool connectToDevice (const DeviceModel& chosen);
    void disconnectDevice();
    void reconnectDevice();
    void toggleConnection();
    // Forgets the slot list and opens the connection again, asking for everything anew.
    void reloadDevice();
    // Names the present devices again (after a label changed) and takes the current one's name.
    void refreshCurrentDeviceName();
    // Gives the device the processor's "Pause Between Messages" (also done for every new device).
    void applyMessagePause();

    MidiDevice& getDevice() { return *device; }
    bool hasDevice() const { return device != nullptr; }
    const DeviceInfo& getCurrentDevice() const { return currentDevice; }
    DeviceState getDeviceState() const { return deviceState; }
    const std::vector<DeviceModel>& getPresentDevices() const { return presentDevices; }
    bool isNamesPending() const { return handshake.isLoadingNames(); }
    // Every slot's name has loaded since the connection opened: only then may anything be written
    // to the instrument or backed up (a gap would show filled slots as empty).
    bool areNamesComplete() const { return handshake.areNamesComplete(); }
    bool isAwaitingFirmware() const { return handshake.isAskingFirmware(); }
    int getFailedConnectCount() const { return failedConnectCount; }
    bool transferRunning() const { return device != nullptr && device->transferRunning(); }
    bool isManuallyDisconnected() const { return manuallyDisconnected; }
    bool isProbing() const { return probeModelIndex >= 0; }
    int getProbeModelIndex() const { return probeModelIndex; }
    const juce::String& getUnrecognizedName() const { return unrecognizedName; }

    // The device menu reports when it opens (with the ids it lists) and closes, so that it can be
    // closed when the present devices change under it.
    void deviceMenuOpened (const juce::StringArray& listedIds);
    void deviceMenuClosed();
    bool isDeviceMenuOpen() const { return deviceMenuOpen; }

    // Closes the ports and releases the claim: the device went away or the user disconnected.
    void closeConnection();

private:
    void disconnectAfterLoss (const juce::String& statusText);
    void waitForAssignedDevice (const juce::String& claimed);
    bool isAutoConnectCandidate (const DeviceModel& candidate, const juce::String& claimed) const;

    void reportMidiAvailability (bool available);
    void stopTransferBeforeChange();
    void step();
    void followHandshake();
    void requestSlotNames();
    void namesNotLoaded();
    void clearFailureMemory();

    AppSettings& settings;
    DeviceClaim& claim;
    Shell& shell;
    ConnectionView& view;
    Callbacks callbacks;

    std::unique_ptr<MidiDevice> device;
    DeviceInfo currentDevice;
    std::vector<DeviceModel> presentDevices;
    juce::String failedDeviceId;
    juce::String failedOutputId;
    int failedConnectCount = 0;
    juce::StringPairArray presentNames{true};

    bool manuallyDisconnected = false;
    bool deviceMenuOpen = false;
    juce::StringArray deviceMenuIds;
    int probeModelIndex = -1;
    DeviceInfo probeSavedDevice;
    juce::String unrecognizedName;
    juce::String waitingLabel;
    DeviceHandshake handshake;
    int64_t clockMs = 0;
    bool inTick = false;
    DeviceState deviceState = DeviceState::disconnected;
    int idleTicks = 0;
    int idlePollTicks = defaultIdlePollTicks;
    bool midiAvailable = true;

    JUCE_DECLARE_NON_COPYABLE (ConnectionManager)
};
