#include "app/connection/ConnectionManager.h"

#include "core/device/DeviceClaims.h"
#include "core/device/DeviceDiscovery.h"
#include "core/models/DeviceCatalog.h"
#include "core/settings/AppSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::String countedReport (const juce::StringArray& names, const juce::String& one,
                            const juce::String& several)
{
    return names.size() == 1 ? names[0] + one : juce::String (names.size()) + several;
}
} // namespace

ConnectionManager::ConnectionManager (AppSettings& settingsToUse, DeviceClaim& claimToUse, Shell& shellToUse,
                                      ConnectionView& viewToUse)
    : settings (settingsToUse)
    , claim (claimToUse)
    , shell (shellToUse)
    , view (viewToUse)
{
}

ConnectionManager::~ConnectionManager() = default;

//==============================================================================
void ConnectionManager::timerCallback()
{
    inTick = true;
    step();
    inTick = false;
    // Moved on after the tick: what the user starts between two ticks counts from the next one.
    clockMs += tickMs;
}

void ConnectionManager::step()
{
    if (isProbing())
    {
        updateDeviceProbe();
        return;
    }

    // With nothing open, the ports are listed about once a second: each listing costs the system
    // a client of its MIDI service.
    if (deviceState == DeviceState::disconnected && idleTicks++ % idlePollTicks != 0)
        return;

    updateConnection (false);
    reportPresenceChanges();

    followHandshake();

    // Said once a connection: the instrument's own checksums differ from ours, and its answers
    // are taken when the same bytes arrive twice.
    if (device->checksumsDiffer())
        shell.setStatus (currentDevice.name +
                         " sends checksums of its own - answers are taken when they arrive twice alike");

    view.showConnecting (deviceState == DeviceState::connected && isNamesPending());
}

void ConnectionManager::followHandshake()
{
    switch (handshake.step (*device, clockMs))
    {
        case DeviceHandshake::Event::firmwareArrived:
            view.showFirmware (device->getFirmwareVersion());
            if (deviceState == DeviceState::noResponse)
            {
                applyDeviceState (DeviceState::connected);
                shell.setStatus (currentDevice.name + " reconnected");
            }
            break;
        case DeviceHandshake::Event::firmwareMissing:
            applyDeviceState (DeviceState::noResponse);
            shell.setStatus (currentDevice.name + " not responding - " + notRespondingHint);
            break;
        case DeviceHandshake::Event::namesArrived:
            view.showSlots (device->getData().getSlotList());
            shell.updateActionStates();
            if (callbacks.namesLoaded)
                callbacks.namesLoaded (currentDevice.stableId);
            break;
        case DeviceHandshake::Event::namesIncomplete:
        case DeviceHandshake::Event::namesMissing:
            namesNotLoaded();
            break;
        case DeviceHandshake::Event::none:
            break;
    }
}

//==============================================================================
void ConnectionManager::refreshPresentDevices()
{
    const auto ports = DeviceDiscovery::listPorts (MidiPortSystem::get());
    presentDevices =
        DeviceDiscovery::findInstruments (DeviceCatalog::getModels(), ports, settings.getSavedDevices());
    reportMidiAvailability (ports.midiAvailable);

    // A record written before port names were kept takes the name of the port it applies to.
    for (const auto& present : presentDevices)
        if (auto* saved = settings.findSavedDevice (present.info.stableId, present.info.outputPortName);
            saved != nullptr && saved->portName.isEmpty())
            settings.getOrCreateSavedDevice (present.info.stableId, present.info.outputPortName);

    if (settings.getLastDevice().has_value())
        for (const auto& present : presentDevices)
            if (present.info.stableId == settings.getLastDevice()->stableId)
            {
                settings.setLastDevice (present.info);
                break;
            }
}

void ConnectionManager::reportMidiAvailability (bool available)
{
    if (available == midiAvailable)
        return;
    midiAvailable = available;
    if (!available)
        shell.setStatus (DeviceDiscovery::unavailableText());
}

const DeviceModel* ConnectionManager::findDeviceFor (const DeviceInfo& info) const
{
    if (info.outputId.isEmpty())
        return nullptr;

    for (const auto& d : presentDevices)
        if (d.info.stableId == info.stableId)
            return &d;
    return nullptr;
}

void ConnectionManager::rememberPresentDevices()
{
    presentNames.clear();
    for (const auto& d : presentDevices)
        presentNames.set (d.info.stableId, d.info.name);
}

void ConnectionManager::reportPresenceChanges()
{
    const auto own = manuallyDisconnected ? juce::String() : currentDevice.stableId;

    juce::StringArray added, gone;
    juce::StringArray presentIds;
    for (const auto& d : presentDevices)
    {
        presentIds.add (d.info.stableId);
        if (d.info.stableId != own && !presentNames.containsKey (d.info.stableId))
            added.add (d.info.name);
    }

    const auto& keys = presentNames.getAllKeys();
    for (int i = 0; i < keys.size(); ++i)
        if (keys[i] != own && !presentIds.contains (keys[i]))
            gone.add (presentNames.getAllValues()[i]);

    rememberPresentDevices();

    if (transferRunning())
        return;

    if (!added.isEmpty())
        shell.setStatus (countedReport (added, " plugged in", " new devices plugged in"));
    else if (!gone.isEmpty())
        shell.setStatus (countedReport (gone, " unplugged", " devices unplugged"));
}

//==============================================================================
bool ConnectionManager::isAutoConnectCandidate (const DeviceModel& candidate,
                                                const juce::String& claimed) const
{
    if (claimed.isNotEmpty() && claimed != candidate.info.stableId)
        return false;

    const auto givenUp = failedConnectCount >= failedOpenLimit && candidate.info.stableId == failedDeviceId &&
                         candidate.info.outputId == failedOutputId;
    return !givenUp;
}

void ConnectionManager::updateConnection (bool force)
{
    refreshPresentDevices();

    if (deviceMenuOpen)
    {
        juce::StringArray ids;
        for (const auto& d : presentDevices)
            ids.add (d.info.stableId);
        if (ids != deviceMenuIds)
        {
            juce::PopupMenu::dismissAllActiveMenus();
            deviceMenuClosed();
        }
    }

    if (manuallyDisconnected)
        return;

    const auto wasConnected = deviceState != DeviceState::disconnected;
    const auto claimed = claim.deviceId();
    const DeviceModel* chosen = nullptr;
    bool found = false;

    if (wasConnected)
    {
        const auto* present = findDeviceFor (currentDevice);
        found = present != nullptr;
        if (present != nullptr && present->info.name != currentDevice.name)
        {
            currentDevice.name = present->info.name;
            refreshDeviceLabel();
        }
    }
    else
    {
        for (const auto& candidate : presentDevices)
        {
            if (isAutoConnectCandidate (candidate, claimed) && claim.claim (candidate.info.stableId))
            {
                chosen = &candidate;
                break;
            }
        }
        found = chosen != nullptr;
    }

    if (!(shell.isStandalone() || claimed.isEmpty() || found))
    {
        waitForAssignedDevice (claimed);
        return;
    }
    waitingLabel.clear();

    if (!found)
        unrecognizedName.clear();

    if (found == wasConnected && !force)
        return;

    if (found)
    {
        const auto remembered = std::exchange (unrecognizedName, {});
        stopTransferBeforeChange();
        if (chosen != nullptr)
        {
            const auto model = *chosen; // a copy: `chosen` points into presentDevices, held across the switch
            settings.setLastDevice (model.info);
            switchToDevice (model);
        }
        openDeviceConnection();
        if (deviceState == DeviceState::connected && remembered.isNotEmpty())
            shell.setStatus (remembered + " not recognized - reconnected to " + currentDevice.name);
    }
    else
    {
        disconnectAfterLoss (currentDevice.name + " disconnected");
    }
}

void ConnectionManager::requestSlotNames()
{
    handshake.loadNames (*device, clockMs);
}

void ConnectionManager::namesNotLoaded()
{
    // A list with gaps is not shown: its missing slots would look empty.
    view.showSlots ({});
    shell.updateActionStates();
    shell.setStatus ("Couldn't load presets - try Refresh Device");
}

void ConnectionManager::disconnectAfterLoss (const juce::String& statusText)
{
    closeConnection();
    handshake.stop();
    applyDeviceState (DeviceState::disconnected);
    shell.setStatus (statusText);
}

void ConnectionManager::closeConnection()
{
    device->closePorts();
    claim.release();
}

void ConnectionManager::waitForAssignedDevice (const juce::String& claimed)
{
    if (deviceState != DeviceState::disconnected)
    {
        device->closePorts();
        handshake.stop();
        applyDeviceState (DeviceState::disconnected);
    }

    auto label = currentDevice.stableId == claimed ? currentDevice.name : juce::String();
    if (label.isEmpty())
        if (const auto* saved = settings.findSavedDevice (claimed))
            label = saved->label;
    if (label.isEmpty())
        label = "the assigned device";

    view.showWaiting ("Waiting for " + label,
                      "Choose another device or disconnect to let another Tessary use it.");

    // Said when the waiting starts or its device changes, so other outcomes stay readable meanwhile.
    if (label != waitingLabel)
    {
        waitingLabel = label;
        shell.setStatus ("Assigned device not available");
    }
}

void ConnectionManager::openDeviceConnection()
{
    if (device->openPorts())
    {
        handshake.start (*device, clockMs);
        applyDeviceState (DeviceState::connected);
        view.showConnecting (true);
        clearFailureMemory();
        shell.setStatus (currentDevice.name + " connected");
        return;
    }

    device->closePorts();
    handshake.stop();
    claim.release();
    applyDeviceState (DeviceState::disconnected);

    if (failedDeviceId == currentDevice.stableId && failedOutputId == currentDevice.outputId)
    {
        ++failedConnectCount;
    }
    else
    {
        failedDeviceId = currentDevice.stableId;
        failedOutputId = currentDevice.outputId;
        failedConnectCount = 1;
    }

    shell.setStatus (failedConnectCount < failedOpenLimit
                         ? "Couldn't connect to " + currentDevice.name +
                               " - its port is gone, or another program is using the port"
                         : "Can't reach " + currentDevice.name +
                               " - try replugging it or restarting Tessary");
}

//==============================================================================
void ConnectionManager::switchToDevice (const DeviceModel& model)
{
    if (transferRunning())
        return;

    view.showSlots ({});
    const auto modelChanged = model.info.modelId != currentDevice.modelId;

    device.reset(); // the previous device stops its transfer thread and closes its ports first
    device = model.create (model.info);
    applyMessagePause();
    currentDevice = model.info;

    if (modelChanged)
        applyDeviceAppearance();
    refreshDeviceLabel();

    if (modelChanged && callbacks.modelChanged)
        callbacks.modelChanged();
}

void ConnectionManager::applyDeviceAppearance()
{
    view.showAccent (currentDevice.accent);
}

void ConnectionManager::refreshDeviceLabel()
{
    view.showDevice (currentDevice);
}

void ConnectionManager::applyDeviceState (DeviceState state)
{
    deviceState = state;
    view.showDeviceState (state);
    view.showWaiting ({}, {});
    shell.updateActionStates();
}

bool ConnectionManager::isWaitingForAssignedDevice() const
{
    return deviceState == DeviceState::disconnected && claim.deviceId().isNotEmpty();
}

void ConnectionManager::deviceMenuOpened (const juce::StringArray& listedIds)
{
    deviceMenuOpen = true;
    deviceMenuIds = listedIds;
}

void ConnectionManager::deviceMenuClosed()
{
    deviceMenuOpen = false;
    deviceMenuIds.clear();
}

void ConnectionManager::stopTransferBeforeChange()
{
    if (callbacks.beforeDeviceChange)
        callbacks.beforeDeviceChange();
}

void ConnectionManager::applyMessagePause()
{
    if (device != nullptr)
        device->setMessagePauseMs (settings.getPauseBetweenMessagesMs());
}
