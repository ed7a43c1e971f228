#pragma once

#include "app/connection/CurrentDevice.h"
#include "app/connection/PresentDevices.h"
#include "core/device/PortPairProbe.h"

#include <memory>
#include <utility>

// The user's side of the connection: connecting to a chosen device, disconnecting and connecting
// again, taking a new label's name, and probing a port pair whose name carries no model for the
// model that answers there. After the user disconnects, or a probe ends without an answer, the
// automatic connection holds back until the user connects again. Message thread only.
class ManualConnection
{
public:
    ManualConnection (AppSettings& settings, DeviceClaimant& claim, Shell& shell, ConnectionView& view,
                      const ConnectionCallbacks& callbacks, CurrentDevice& current, PresentDevices& present);
    ~ManualConnection();

    bool connectToDevice (const DeviceModel& chosen);
    void disconnectDevice();
    void reconnectDevice();
    void toggleConnection();
    // Names the present devices again (after a label changed) and takes the current one's name.
    void refreshCurrentDeviceName();

    void startDeviceProbe (const MidiPortPair& pair);
    // A timer tick while probing; a model asked now gets its wait from `nextTickMs`.
    void stepProbe (int64_t nextTickMs);
    // Asks the running probe's current model again, from now; nothing without a probe.
    void tryDeviceModel();
    // End the running probe: with the model that answered, or back to the device of before with
    // `message` on the status line. Nothing without a probe.
    void finishDeviceProbe();
    void failDeviceProbe (const juce::String& message);
    bool isProbing() const { return probe != nullptr; }
    const PortPairProbe* getProbe() const { return probe.get(); }
    void applyMessagePause();

    bool isManuallyDisconnected() const { return manuallyDisconnected; }
    // The pair a probe could not recognize: the automatic connection that follows says it took its place.
    const juce::String& getUnrecognizedName() const { return unrecognizedName; }
    juce::String takeUnrecognizedName() { return std::exchange (unrecognizedName, {}); }

private:
    void followProbe (PortPairProbe::Outcome outcome);
    void stopTransferBeforeChange();

    AppSettings& settings;
    DeviceClaimant& claim;
    Shell& shell;
    ConnectionView& view;
    const ConnectionCallbacks& callbacks;
    CurrentDevice& current;
    PresentDevices& present;

    bool manuallyDisconnected = false;
    juce::String unrecognizedName;
    std::unique_ptr<PortPairProbe> probe;
    DeviceInfo probeSavedDevice;

    JUCE_DECLARE_NON_COPYABLE (ManualConnection)
};
