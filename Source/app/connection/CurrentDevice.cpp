/*
 * Owns the device object and keeps the view, the window's claim and the failure memory in step
 * with it. `open` either starts the handshake at the current clock and marks the device connected,
 * or closes the ports, stops the handshake, releases the claim and shows the failure text recorded
 * by ConnectFailures. State changes shown here go through `setState`, which also clears the
 * waiting face and refreshes the action states.
 */
#include "app/connection/CurrentDevice.h"

#include "core/device/DeviceClaimant.h"
#include "core/protocol/MidiLog.h"
#include "core/settings/AppSettings.h"

CurrentDevice::CurrentDevice (AppSettings& settingsToUse, DeviceClaimant& claimToUse, Shell& shellToUse,
                              ConnectionView& viewToUse, const ConnectionCallbacks& callbacksToUse)
    : settings (settingsToUse)
    , claim (claimToUse)
    , shell (shellToUse)
    , view (viewToUse)
    , callbacks (callbacksToUse)
{
}

CurrentDevice::~CurrentDevice() = default;

void CurrentDevice::switchTo (const DeviceModel& model)
{
    // Refused during a transfer, so the running job keeps the device object it was given.
    if (transferRunning())
        return;

    view.showSlots ({});
    device.reset(); // the previous device stops its transfer thread and closes its ports first
    device = model.create (model.info);
    applyMessagePause();
    show (model.info);
}

void CurrentDevice::show (const DeviceInfo& newInfo)
{
    // The accent and `modelChanged` follow only a change of model id; the label is refreshed on
    // every call.
    const auto modelChanged = newInfo.modelId != currentDevice.modelId;
    currentDevice = newInfo;

    if (modelChanged)
        applyDeviceAppearance();
    refreshDeviceLabel();
    if (modelChanged && callbacks.modelChanged)
        callbacks.modelChanged();
}

void CurrentDevice::rename (const juce::String& name)
{
    currentDevice.name = name;
    refreshDeviceLabel();
}

void CurrentDevice::applyDeviceAppearance()
{
    view.showAccent (currentDevice.accent);
}

void CurrentDevice::refreshDeviceLabel()
{
    view.showDevice (currentDevice);
}

bool CurrentDevice::open()
{
    if (device->openPorts())
    {
        handshake.start (*device, clockMs);
        setState (DeviceState::connected);
        view.showConnecting (true);
        // A successful open clears the memory of failed opens, so any later failures count from
        // here.
        failures.clear();
        shell.setStatus (currentDevice.name + " connected");
        return true;
    }

    device->closePorts();
    handshake.stop();
    claim.releaseDevice();
    setState (DeviceState::disconnected);
    shell.setStatus (failures.recordFailedOpen (currentDevice));
    MidiLog::shared().note (ConnectFailures::failedOpenCauses (currentDevice.name));
    return false;
}

void CurrentDevice::close()
{
    device->closePorts();
    claim.releaseDevice();
}

void CurrentDevice::disconnectAfterLoss (const juce::String& statusText)
{
    close();
    handshake.stop();
    setState (DeviceState::disconnected);
    shell.setStatus (statusText);
}

void CurrentDevice::setState (DeviceState newState)
{
    deviceState = newState;
    view.showDeviceState (deviceState);
    // Each state change clears the waiting face, so callers that wait set the state first and show
    // the waiting face after.
    view.showWaiting ({}, {});
    shell.updateActionStates();
}

void CurrentDevice::applyMessagePause()
{
    if (device != nullptr)
        device->setMessagePauseMs (settings.getPauseBetweenMessagesMs());
}

bool CurrentDevice::isWaitingForAssignedDevice() const
{
    // True only while disconnected with a non-empty claim.
    return deviceState == DeviceState::disconnected && claim.getClaimedDeviceId().isNotEmpty();
}
