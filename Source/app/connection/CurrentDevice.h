#pragma once

#include "app/connection/ConnectionCallbacks.h"
#include "app/connection/ConnectionView.h"
#include "app/services/Shell.h"
#include "core/device/ConnectFailures.h"
#include "core/device/DeviceHandshake.h"
#include "core/device/MidiDevice.h"

#include <cstdint>
#include <memory>

class AppSettings;
class DeviceClaimant;

// The instrument the window talks to: its device object, what it is, its state and handshake,
// the opening and closing of its ports (with the window's claim on it and the memory of failed
// opens), and the view kept in step with all of it. Message thread only.
class CurrentDevice
{
public:
    CurrentDevice (AppSettings& settings, DeviceClaimant& claim, Shell& shell, ConnectionView& view,
                   const ConnectionCallbacks& callbacks);
    ~CurrentDevice();

    // A new device object for `model`; kept as it is while a transfer runs.
    void switchTo (const DeviceModel& model);
    // In place of the device object: one whose model answered a probe.
    void adopt (std::unique_ptr<MidiDevice> answered) { device = std::move (answered); }
    // Shows `newInfo` as the device's; a new model brings its accent and `modelChanged`.
    void show (const DeviceInfo& newInfo);
    void rename (const juce::String& name);
    // The model's accent on the window.
    void applyDeviceAppearance();
    // The device's name and picture in the panes and the pill.
    void refreshDeviceLabel();

    // Opens the ports and asks for the firmware, then the names. A failure releases the claim and
    // is counted.
    bool open();
    // Closes the ports and releases the claim: the device went away or the user disconnected.
    void close();
    void disconnectAfterLoss (const juce::String& statusText);
    void setState (DeviceState newState);
    // Gives the device the "Pause Between Messages" setting.
    void applyMessagePause();

    MidiDevice& get() { return *device; }
    bool exists() const { return device != nullptr; }
    const DeviceInfo& getInfo() const { return currentDevice; }
    DeviceState getState() const { return deviceState; }
    bool transferRunning() const { return device != nullptr && device->transferRunning(); }
    // Disconnected, and the claim kept for a device that is away (inside a host).
    bool isWaitingForAssignedDevice() const;
    DeviceHandshake& getHandshake() { return handshake; }
    const DeviceHandshake& getHandshake() const { return handshake; }
    ConnectFailures& getFailures() { return failures; }
    const ConnectFailures& getFailures() const { return failures; }

    // The handshake's clock, moved on by the window's timer.
    int64_t now() const { return clockMs; }
    void advanceClock (int ms) { clockMs += ms; }

private:
    AppSettings& settings;
    DeviceClaimant& claim;
    Shell& shell;
    ConnectionView& view;
    const ConnectionCallbacks& callbacks;

    std::unique_ptr<MidiDevice> device;
    DeviceInfo currentDevice;
    DeviceState deviceState = DeviceState::disconnected;
    DeviceHandshake handshake;
    ConnectFailures failures;
    int64_t clockMs = 0;

    JUCE_DECLARE_NON_COPYABLE (CurrentDevice)
};
