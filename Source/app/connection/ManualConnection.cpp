// The user's side of the connection: connecting to a chosen device, disconnecting, and probing a
// port pair whose name carries no model for the model that answers there.

#include "app/connection/ConnectionManager.h"

#include "core/device/DeviceClaims.h"
#include "core/models/DeviceCatalog.h"
#include "core/settings/AppSettings.h"

//==============================================================================
void ConnectionManager::startDeviceProbe (const MidiPortPair& pair)
{
    unrecognizedName.clear();

    if (!claim.claim (pair.stableId))
    {
        if (callbacks.deviceInUse)
            callbacks.deviceInUse (pair.output.name);
        return;
    }

    probeSavedDevice = currentDevice;
    manuallyDisconnected = false;
    stopTransferBeforeChange();
    device->closePorts();
    view.showSlots ({});
    handshake.stop();
    probeModelIndex = 0;
    clearFailureMemory();

    currentDevice.name = pair.output.name;
    currentDevice.inputId = pair.input.identifier;
    currentDevice.outputId = pair.output.identifier;
    currentDevice.stableId = pair.stableId;
    currentDevice.outputPortName = pair.output.name;
    refreshDeviceLabel();
    applyDeviceState (DeviceState::disconnected);
    view.showConnecting (true);
    shell.setStatus ("Checking " + pair.output.name + "...");

    tryDeviceModel();
}

void ConnectionManager::tryDeviceModel()
{
    const auto models = DeviceCatalog::getModels();

    if (probeModelIndex < 0 || probeModelIndex >= static_cast<int> (models.size()))
    {
        unrecognizedName = currentDevice.name;
        failDeviceProbe ("Tessary couldn't recognize " + currentDevice.name);
        return;
    }

    auto candidate = models[static_cast<size_t> (probeModelIndex)];
    candidate.info.name = currentDevice.name;
    candidate.info.inputId = currentDevice.inputId;
    candidate.info.outputId = currentDevice.outputId;
    candidate.info.stableId = currentDevice.stableId;
    candidate.info.outputPortName = currentDevice.outputPortName;

    device.reset(); // the previous model's object closes its ports first
    device = candidate.create (candidate.info);
    applyMessagePause();

    if (!device->openPorts())
    {
        failDeviceProbe ("Couldn't connect to " + currentDevice.name +
                         " - its MIDI connection may be in use");
        return;
    }

    // Each model gets the whole wait in ticks after it was asked, also when asked during a tick.
    handshake.start (*device, inTick ? clockMs + tickMs : clockMs, false);
}

void ConnectionManager::updateDeviceProbe()
{
    switch (handshake.step (*device, clockMs))
    {
        case DeviceHandshake::Event::firmwareArrived:
            finishDeviceProbe();
            break;
        case DeviceHandshake::Event::firmwareMissing:
            device->closePorts();
            ++probeModelIndex;
            tryDeviceModel();
            break;
        default:
            break;
    }
}

void ConnectionManager::finishDeviceProbe()
{
    const auto& answered = device->getInfo();
    const auto modelChanged = answered.modelId != currentDevice.modelId;

    settings.getOrCreateSavedDevice (answered.stableId, answered.outputPortName).productId = answered.modelId;
    settings.setLastDevice (answered);
    currentDevice = answered;

    // The pair is now listed as a device of the answering model, with its label or number.
    refreshPresentDevices();
    if (const auto* present = findDeviceFor (currentDevice))
        currentDevice = present->info;

    if (modelChanged)
        applyDeviceAppearance();
    refreshDeviceLabel();
    if (modelChanged && callbacks.modelChanged)
        callbacks.modelChanged();

    view.showFirmware (device->getFirmwareVersion());
    probeModelIndex = -1;
    requestSlotNames();
    applyDeviceState (DeviceState::connected);
    view.showConnecting (true);
    shell.setStatus (currentDevice.name + " connected");
}

void ConnectionManager::failDeviceProbe (const juce::String& message)
{
    device->closePorts();
    claim.release();

    for (const auto& model : DeviceCatalog::getModels())
    {
        if (model.info.modelId != probeSavedDevice.modelId)
            continue;

        auto previous = model;
        previous.info = probeSavedDevice;
        switchToDevice (previous);
        break;
    }

    probeModelIndex = -1;
    handshake.stop();
    manuallyDisconnected = true;
    view.showConnecting (false);
    applyDeviceState (DeviceState::disconnected);
    shell.setStatus (message);
}

//==============================================================================
bool ConnectionManager::connectToDevice (const DeviceModel& chosen)
{
    unrecognizedName.clear();

    if (deviceState != DeviceState::disconnected && chosen.info.stableId == currentDevice.stableId)
        return true;

    // A copy: the caller may hand in an entry of presentDevices, which the switch can rebuild.
    const auto target = chosen;

    if (!claim.claim (target.info.stableId))
    {
        if (callbacks.deviceInUse)
            callbacks.deviceInUse (target.info.name);
        return false;
    }

    clearFailureMemory();
    settings.setLastDevice (target.info);
    manuallyDisconnected = false;
    stopTransferBeforeChange();
    switchToDevice (target);
    openDeviceConnection();
    return true;
}

void ConnectionManager::disconnectDevice()
{
    const auto waiting = isWaitingForAssignedDevice();

    unrecognizedName.clear();
    manuallyDisconnected = true;
    handshake.stop();
    stopTransferBeforeChange();
    closeConnection();
    settings.forgetLastDevice();
    refreshPresentDevices();
    applyDeviceState (DeviceState::disconnected);

    shell.setStatus (waiting ? juce::String ("Device disconnected") : currentDevice.name + " disconnected");
}

void ConnectionManager::reconnectDevice()
{
    manuallyDisconnected = false;
    refreshPresentDevices();

    if (const auto* present = findDeviceFor (currentDevice))
    {
        if (!connectToDevice (*present))
            manuallyDisconnected = true;
    }
    else
    {
        // Automatic connection is on again: the instrument it finds next is reported as taking
        // the place of one that a probe could not recognize.
        shell.setStatus ("No device found");
    }

    shell.updateActionStates();
}

void ConnectionManager::toggleConnection()
{
    if (isWaitingForAssignedDevice())
    {
        if (callbacks.chooseDevice)
            callbacks.chooseDevice();
    }
    else if (deviceState == DeviceState::disconnected)
    {
        reconnectDevice();
    }
    else if (isNamesPending())
    {
        shell.setStatus ("Loading presets - please wait...");
    }
    else
    {
        disconnectDevice();
    }
}

void ConnectionManager::reloadDevice()
{
    device->getData().clear();
    handshake.stop(); // the list shown until the names arrive is not the instrument's
    view.showSlots (device->getData().getSlotList());
    updateConnection (true);
}

void ConnectionManager::refreshCurrentDeviceName()
{
    refreshPresentDevices();

    for (const auto& present : presentDevices)
    {
        if (present.info.stableId == currentDevice.stableId)
        {
            currentDevice.name = present.info.name;
            break;
        }
    }

    refreshDeviceLabel();
}

void ConnectionManager::clearFailureMemory()
{
    failedDeviceId.clear();
    failedOutputId.clear();
    failedConnectCount = 0;
}
