/*
 * Carries out the user's connection actions on the shared CurrentDevice and PresentDevices:
 * connecting, disconnecting, toggling, renaming, and probing a port pair for a model. Connecting
 * and probing first claim the stable id through the DeviceClaimant; when the claim is refused they
 * report through the deviceInUse callback and change nothing. Before the device changes,
 * beforeDeviceChange is called. A probe lives in `probe` from startDeviceProbe until
 * finishDeviceProbe or failDeviceProbe. stepProbe and tryDeviceModel pass its outcomes to
 * followProbe, which ends the probe on an answer, an unrecognized pair or busy ports.
 * manuallyDisconnected records that the user, or a failed probe, ended the connection.
 */
#include "app/connection/ManualConnection.h"

#include "core/device/DeviceClaimant.h"
#include "core/models/DeviceCatalog.h"
#include "core/settings/AppSettings.h"

ManualConnection::ManualConnection (AppSettings& settingsToUse, DeviceClaimant& claimToUse, Shell& shellToUse,
                                    ConnectionView& viewToUse, const ConnectionCallbacks& callbacksToUse,
                                    CurrentDevice& currentToUse, PresentDevices& presentToUse)
    : settings (settingsToUse)
    , claim (claimToUse)
    , shell (shellToUse)
    , view (viewToUse)
    , callbacks (callbacksToUse)
    , current (currentToUse)
    , present (presentToUse)
{
}

ManualConnection::~ManualConnection() = default;

//==============================================================================
bool ManualConnection::connectToDevice (const DeviceModel& chosen)
{
    unrecognizedName.clear();

    // Choosing the device already in use, in any state but disconnected, succeeds without
    // reopening it.
    if (current.getState() != DeviceState::disconnected && chosen.info.stableId == current.getInfo().stableId)
        return true;

    // A copy: the caller may hand in an entry of the present list, which the switch can rebuild.
    const auto target = chosen;

    if (!claim.claimDevice (target.info.stableId))
    {
        if (callbacks.deviceInUse)
            callbacks.deviceInUse (target.info.name);
        return false;
    }

    // The steps run in this order: forget earlier failures, remember the choice as the last
    // device, lift the manual hold, stop any transfer, then switch and open.
    current.getFailures().clear();
    settings.lastDevice = target.info;
    manuallyDisconnected = false;
    stopTransferBeforeChange();
    current.switchTo (target);
    current.open();
    return true;
}

void ManualConnection::disconnectDevice()
{
    // Read before the device is closed, because the status wording depends on the state the user
    // disconnected from.
    const auto waiting = current.isWaitingForAssignedDevice();

    unrecognizedName.clear();
    manuallyDisconnected = true;
    current.getHandshake().stop();
    stopTransferBeforeChange();
    current.close();
    settings.lastDevice.reset();
    present.refresh();
    // The state is set last, after the present list has been refreshed.
    current.setState (DeviceState::disconnected);

    shell.setStatus (waiting ? juce::String ("Device disconnected")
                             : current.getInfo().name + " disconnected");
}

void ManualConnection::reconnectDevice()
{
    manuallyDisconnected = false;
    present.refresh();

    // find returns nothing for a device without an output id, so such a device falls through to
    // "No device found".
    if (const auto* listed = present.find (current.getInfo()))
    {
        // A refused claim puts the manual hold back, so the automatic connection does not take
        // over.
        if (!connectToDevice (*listed))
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

// The cases are taken in order: choose a device while waiting for one, reconnect when
// disconnected, refuse while preset names load, and otherwise disconnect.
void ManualConnection::toggleConnection()
{
    if (current.isWaitingForAssignedDevice())
    {
        if (callbacks.chooseDevice)
            callbacks.chooseDevice();
    }
    else if (current.getState() == DeviceState::disconnected)
    {
        reconnectDevice();
    }
    else if (current.getHandshake().isLoadingNames())
    {
        shell.setStatus ("Loading presets - please wait...");
    }
    else
    {
        disconnectDevice();
    }
}

void ManualConnection::refreshCurrentDeviceName()
{
    present.refresh();

    auto name = current.getInfo().name;
    // The current device is found by stable id. When it is not listed, it keeps the name it has.
    for (const auto& listed : present.get())
    {
        if (listed.info.stableId == current.getInfo().stableId)
        {
            name = listed.info.name;
            break;
        }
    }

    current.rename (name);
}

//==============================================================================
void ManualConnection::startDeviceProbe (const MidiPortPair& pair)
{
    unrecognizedName.clear();

    if (!claim.claimDevice (pair.stableId))
    {
        if (callbacks.deviceInUse)
            callbacks.deviceInUse (pair.output.name);
        return;
    }

    // The current device's info is kept so that a failed probe can switch back to it.
    probeSavedDevice = current.getInfo();
    manuallyDisconnected = false;
    stopTransferBeforeChange();
    // The current ports are closed before the probe opens the pair, and the slots and handshake
    // are cleared because no model is known yet.
    current.get().closePorts();
    view.showSlots ({});
    current.getHandshake().stop();
    probe = std::make_unique<PortPairProbe> (pair, settings.getPauseBetweenMessagesMs());
    current.getFailures().clear();

    // Shown as the pair until a model answers.
    current.show (PortPairProbe::onPair (current.getInfo(), pair));
    // The state stays disconnected for as long as the probe runs.
    current.setState (DeviceState::disconnected);
    view.showConnecting (true);
    shell.setStatus ("Checking " + pair.output.name + "...");

    // Starting the probe can already end it, for example with busy ports, so the first outcome
    // goes through followProbe as well.
    followProbe (probe->start (current.now()));
}

void ManualConnection::stepProbe (int64_t nextTickMs)
{
    if (probe != nullptr)
        followProbe (probe->step (current.now(), nextTickMs));
}

void ManualConnection::tryDeviceModel()
{
    if (probe != nullptr)
        followProbe (probe->tryDeviceModel (current.now()));
}

void ManualConnection::followProbe (PortPairProbe::Outcome outcome)
{
    switch (outcome)
    {
        // The probe is still waiting for an answer; a later tick steps it again.
        case PortPairProbe::Outcome::asking:
            break;
        case PortPairProbe::Outcome::answered:
            finishDeviceProbe();
            break;
        case PortPairProbe::Outcome::unrecognized:
            // The name shown for the pair is recorded before failDeviceProbe switches back to the
            // earlier device.
            unrecognizedName = current.getInfo().name;
            failDeviceProbe (probe->describe (outcome));
            break;
        case PortPairProbe::Outcome::portsBusy:
            failDeviceProbe (probe->describe (outcome));
            break;
    }
}

void ManualConnection::finishDeviceProbe()
{
    if (probe == nullptr)
        return;

    // The probe hands over its device. Then the answering model id is saved against this stable id
    // and port, and the device becomes the last one used.
    current.adopt (probe->takeDevice());
    const auto answered = current.get().getInfo();

    settings.getOrCreateSavedDevice (answered.stableId, answered.outputPortName).productId = answered.modelId;
    settings.lastDevice = answered;

    // The pair is now listed as a device of the answering model, with its label or number.
    present.refresh();
    const auto* listed = present.find (answered);
    // The present entry is preferred, since it carries the label or lookalike number; otherwise
    // the bare answer is shown.
    current.show (listed != nullptr ? listed->info : answered);

    view.showFirmware (current.get().getFirmwareVersion());
    // The probe is dropped before preset names start loading from the adopted device.
    probe.reset();
    current.getHandshake().loadNames (current.get(), current.now());
    current.setState (DeviceState::connected);
    view.showConnecting (true);
    shell.setStatus (current.getInfo().name + " connected");
}

void ManualConnection::failDeviceProbe (const juce::String& message)
{
    if (probe == nullptr)
        return;

    probe.reset(); // its device closes the pair's ports
    claim.releaseDevice();

    // The earlier device is rebuilt from the catalog model with its model id, carrying the saved
    // info. If no model matches, the current device is left as it is.
    for (const auto& model : DeviceCatalog::getModels())
    {
        if (model.info.modelId != probeSavedDevice.modelId)
            continue;

        auto previous = model;
        previous.info = probeSavedDevice;
        current.switchTo (previous);
        break;
    }

    current.getHandshake().stop();
    manuallyDisconnected = true;
    view.showConnecting (false);
    current.setState (DeviceState::disconnected);
    shell.setStatus (message);
}

void ManualConnection::applyMessagePause()
{
    // Only a running probe takes the new pause; a later probe reads it from settings when it is
    // made.
    if (probe != nullptr)
        probe->setMessagePause (settings.getPauseBetweenMessagesMs());
}

void ManualConnection::stopTransferBeforeChange()
{
    if (callbacks.beforeDeviceChange)
        callbacks.beforeDeviceChange();
}
