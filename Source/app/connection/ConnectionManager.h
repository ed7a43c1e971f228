#pragma once

#include "app/connection/ConnectionCallbacks.h"
#include "app/connection/ConnectionView.h"
#include "app/connection/CurrentDevice.h"
#include "app/connection/ManualConnection.h"
#include "app/connection/PresentDevices.h"
#include "app/services/Shell.h"

class AppSettings;
class DeviceClaimant;

// Decides which instrument the window talks to. On every timer tick it lists the MIDI ports,
// connects to a present instrument when none is in use, follows it as it goes away and comes
// back, reports instruments plugged in or unplugged, and follows the handshake (firmware, then
// the slot names, with tick limits) on the view. It keeps the processor's device claim in step,
// so that two editors in one process never drive the same instrument. The user's commands and
// probes are ManualConnection's; the device object and its ports, CurrentDevice's. Message thread only.
class ConnectionManager
{
public:
    // The timer's period: the handshake's clock moves on by this much each tick.
    static constexpr int tickMs = 250;
    // The handshake's limits in ticks (the same for each model a probe tries).
    static constexpr int firmwareTickLimit = DeviceHandshake::firmwareLimitMs / tickMs;
    static constexpr int namesTickLimit = DeviceHandshake::namesSilenceMs / tickMs;
    static constexpr int probeTickLimit = firmwareTickLimit;
    // With nothing open the ports are listed this often.
    static constexpr int defaultIdlePollTicks = 4;

    using Callbacks = ConnectionCallbacks;

    ConnectionManager (AppSettings& settings, DeviceClaimant& claim, Shell& shell, ConnectionView& view);
    ~ConnectionManager();

    void setCallbacks (Callbacks newCallbacks) { callbacks = std::move (newCallbacks); }
    // Tests that tick the timer by hand list the ports on every tick.
    void setIdlePollTicks (int ticks) { idlePollTicks = juce::jmax (1, ticks); }

    // Shows the device disconnected and takes the devices present now as known: only later
    // arrivals and departures are reported.
    void start();
    void timerCallback();
    void updateConnection (bool force);
    // Says which instruments came or went since the last report, leaving out the one in use;
    // nothing while a transfer runs.
    void reportPresenceChanges();
    void noteOwnChecksums();
    // One timer tick of a running probe.
    void updateDeviceProbe();
    void switchToDevice (const DeviceModel& model) { current.switchTo (model); }
    void openDeviceConnection() { current.open(); }
    // Forgets the slot list and opens the connection again, asking for everything anew.
    void reloadDevice();
    void toggleConnection() { manual.toggleConnection(); }
    // Gives the device, and a probe's, the "Pause Between Messages" setting.
    void applyMessagePause();

    ManualConnection& getManual() { return manual; }
    CurrentDevice& getCurrent() { return current; }
    PresentDevices& getPresent() { return present; }
    const PresentDevices& getPresent() const { return present; }
    const ConnectFailures& getFailures() const { return current.getFailures(); }
    MidiDevice& getDevice() { return current.get(); }
    bool hasDevice() const { return current.exists(); }
    const DeviceInfo& getCurrentDevice() const { return current.getInfo(); }
    DeviceState getDeviceState() const { return current.getState(); }
    const std::vector<DeviceModel>& getPresentDevices() const { return present.get(); }
    // A probe is asking for the firmware too.
    bool isNamesPending() const { return isProbing() || current.getHandshake().isLoadingNames(); }
    bool isAwaitingFirmware() const { return isProbing() || current.getHandshake().isAskingFirmware(); }
    // Every slot's name has loaded since the connection opened: only then may anything be written
    // to the instrument or backed up (a gap would show filled slots as empty).
    bool areNamesComplete() const { return current.getHandshake().areNamesComplete(); }
    bool transferRunning() const { return current.transferRunning(); }
    bool isProbing() const { return manual.isProbing(); }
    bool isWaitingForAssignedDevice() const { return current.isWaitingForAssignedDevice(); }

private:
    void step();
    void followHandshake();
    const DeviceModel* claimAutoConnectCandidate (const juce::String& claimed);
    void waitForAssignedDevice (const juce::String& claimed);

    AppSettings& settings;
    DeviceClaimant& claim;
    Shell& shell;
    ConnectionView& view;
    Callbacks callbacks;

    PresentDevices present{settings, shell};
    CurrentDevice current{settings, claim, shell, view, callbacks};
    ManualConnection manual{settings, claim, shell, view, callbacks, current, present};

    juce::String waitingLabel;
    int idleTicks = 0;
    int idlePollTicks = defaultIdlePollTicks;

    JUCE_DECLARE_NON_COPYABLE (ConnectionManager)
};
