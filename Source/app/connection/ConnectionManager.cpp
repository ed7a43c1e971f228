/*
 * Decides on each timer tick which instrument the window talks to. A running manual probe takes
 * the whole tick. Otherwise `step` lists the ports (throttled while disconnected), reports
 * arrivals and departures, turns handshake events into view and status updates, and lets an idle,
 * connected device do its idle work. `updateConnection` follows a connected device through the
 * present list and treats its absence as a loss. When disconnected, it claims the first present
 * model the claim allows. A claimed device that is away puts the window in a waiting state unless
 * it runs standalone. The handshake clock advances after each tick.
 */
#include "app/connection/ConnectionManager.h"

#include "core/device/DeviceClaimant.h"
#include "core/library/PresetFiles.h"
#include "core/models/DeviceCatalog.h"
#include "core/protocol/MidiLog.h"
#include "core/settings/AppSettings.h"

// Runs before any device opens, so the per-model checksum flags saved in settings apply to the
// first library scan and the first connection.
ConnectionManager::ConnectionManager (AppSettings& settingsToUse, DeviceClaimant& claimToUse, Shell& shellToUse,
                                      ConnectionView& viewToUse)
    : settings (settingsToUse)
    , claim (claimToUse)
    , shell (shellToUse)
    , view (viewToUse)
{
    // What earlier runs saw of the instruments' checksums decides which library files are damaged.
    for (const auto& model : DeviceCatalog::getModels())
        MidiSysex::setOwnChecksums (model.info, settings.modelsWithOwnChecksums.contains (model.info.name));
}

ConnectionManager::~ConnectionManager() = default;

// `remember` takes the devices listed now as known, so `reportPresenceChanges` reports only later
// arrivals and departures.
void ConnectionManager::start()
{
    current.setState (DeviceState::disconnected);
    present.refresh();
    present.remember();
}

//==============================================================================
void ConnectionManager::timerCallback()
{
    // During a probe, `step` does not run, so no connection is followed, but the clock still moves
    // on.
    if (manual.isProbing())
    {
        updateDeviceProbe();
        return;
    }

    step();
    // Moved on after the tick: what the user starts between two ticks counts from the next one.
    current.advanceClock (tickMs);
}

// The probe gets the time one tick ahead, which is the value the clock reaches on the next line.
void ConnectionManager::updateDeviceProbe()
{
    manual.stepProbe (current.now() + tickMs);
    current.advanceClock (tickMs);
}

void ConnectionManager::step()
{
    // With nothing open, the ports are listed about once a second: each listing costs the system
    // a client of its MIDI service.
    if (current.getState() == DeviceState::disconnected && idleTicks++ % idlePollTicks != 0)
        return;

    // Reached on every tick unless disconnected. While disconnected, it is reached only when
    // `idleTicks` was a multiple of `idlePollTicks` before the increment: with 4, ticks 0, 4 and 8
    // pass, once a second at 250 ms. The counter does not move while connected.
    updateConnection (false);
    reportPresenceChanges();

    followHandshake();

    // Said once a connection: the instrument's own checksums differ from ours, and its answers
    // are taken when the same bytes arrive twice.
    if (current.get().checksumsDiffer())
    {
        shell.setStatus (current.getInfo().name +
                         " sends checksums of its own - answers are taken when they arrive twice alike");
        noteOwnChecksums();
    }

    // The connecting face stays while connected and names are pending, which includes a running
    // probe.
    view.showConnecting (current.getState() == DeviceState::connected && isNamesPending());

    // Idle work is held back during a transfer and while names load, so it does not interleave
    // with either.
    if (current.getState() == DeviceState::connected && !current.transferRunning() &&
        !current.getHandshake().isLoadingNames())
        current.get().onIdle();
}

// The early return makes the settings entry and the callback happen once per model;
// `addIfNotAlreadyThere` also keeps the saved list free of duplicates.
void ConnectionManager::noteOwnChecksums()
{
    // The files downloaded from such an instrument hold its checksums: they are not damaged.
    const auto& info = current.getInfo();
    if (MidiSysex::hasOwnChecksums (info))
        return;
    MidiSysex::setOwnChecksums (info, true);
    settings.modelsWithOwnChecksums.addIfNotAlreadyThere (info.name);
    if (callbacks.ownChecksumsSeen)
        callbacks.ownChecksumsSeen();
}

void ConnectionManager::reportPresenceChanges()
{
    // When the user disconnected by hand, no device is left out of the report, since none is in
    // use.
    present.reportChanges (manual.isManuallyDisconnected() ? juce::String() : current.getInfo().stableId,
                           current.transferRunning());
}

void ConnectionManager::followHandshake()
{
    auto& device = current.get();
    // One handshake event per tick. A firmware reply after noResponse counts as a reconnection. A
    // missing reply sets noResponse and logs its likely causes. An incomplete list and a missing
    // list are treated alike.
    switch (current.getHandshake().step (device, current.now()))
    {
        case DeviceHandshake::Event::firmwareArrived:
            view.showFirmware (device.getFirmwareVersion());
            if (current.getState() == DeviceState::noResponse)
            {
                current.setState (DeviceState::connected);
                shell.setStatus (current.getInfo().name + " reconnected");
            }
            break;
        case DeviceHandshake::Event::firmwareMissing:
            current.setState (DeviceState::noResponse);
            shell.setStatus (ConnectFailures::notResponding (current.getInfo().name));
            MidiLog::shared().note (ConnectFailures::notRespondingCauses (current.getInfo().name));
            break;
        case DeviceHandshake::Event::namesArrived:
            view.showSlots (device.getData().getSlotList());
            shell.updateActionStates();
            if (callbacks.namesLoaded)
                callbacks.namesLoaded (current.getInfo().stableId);
            break;
        case DeviceHandshake::Event::namesIncomplete:
        case DeviceHandshake::Event::namesMissing:
            // A list with gaps is not shown: its missing slots would look empty.
            view.showSlots ({});
            shell.updateActionStates();
            shell.setStatus ("Couldn't load presets - try Refresh Device");
            break;
        case DeviceHandshake::Event::none:
            break;
    }
}

//==============================================================================
const DeviceModel* ConnectionManager::claimAutoConnectCandidate (const juce::String& claimed)
{
    // Candidates are tried in list order. An empty claim accepts any model. `claimDevice` is
    // called only for candidates that passed the earlier tests, and the first claim that succeeds
    // wins. The pointer points into the present list and is valid until the next `refresh`.
    for (const auto& candidate : present.get())
        if ((claimed.isEmpty() || claimed == candidate.info.stableId) &&
            !current.getFailures().hasGivenUp (candidate.info) && claim.claimDevice (candidate.info.stableId))
            return &candidate;
    return nullptr;
}

void ConnectionManager::updateConnection (bool force)
{
    // Ports are listed and the callback fires even when the user disconnected by hand, so an open
    // device menu stays current.
    present.refresh();
    if (callbacks.presentDevicesListed)
        callbacks.presentDevicesListed (present.get());

    if (manual.isManuallyDisconnected())
        return;

    const auto wasConnected = current.getState() != DeviceState::disconnected;
    const auto claimed = claim.getClaimedDeviceId();
    const DeviceModel* chosen = nullptr;
    bool found = false;

    if (wasConnected)
    {
        const auto* listed = present.find (current.getInfo());
        found = listed != nullptr;
        // While connected, only the listed name is followed; the device object stays as it is.
        if (listed != nullptr && listed->info.name != current.getInfo().name)
            current.rename (listed->info.name);
    }
    else
    {
        chosen = claimAutoConnectCandidate (claimed);
        found = chosen != nullptr;
    }

    // Waiting happens only outside standalone, with a claim, and when the claimed device was not
    // found: a host instance claimed to an unplugged device waits, while a standalone window never
    // does.
    if (!(shell.isStandalone() || claimed.isEmpty() || found))
    {
        waitForAssignedDevice (claimed);
        return;
    }
    // Cleared so the next waiting period says its status again.
    waitingLabel.clear();

    if (!found)
        manual.takeUnrecognizedName(); // nothing took its place

    // Nothing changes when the device stays present, or stays absent, unless forced. A reload
    // forces a reopen even though the device is still found.
    if (found == wasConnected && !force)
        return;

    if (!found)
    {
        current.disconnectAfterLoss (current.getInfo().name + " disconnected");
        return;
    }

    // Taken before the switch and reported only if the open succeeds.
    const auto replaced = manual.takeUnrecognizedName();
    if (callbacks.beforeDeviceChange)
        callbacks.beforeDeviceChange();
    if (chosen != nullptr)
    {
        const auto model = *chosen; // a copy: `chosen` points into the present list, held across the switch
        settings.lastDevice = model.info;
        current.switchTo (model);
    }
    // When already connected and forced, `chosen` is null and the same device object reopens.
    current.open();
    if (current.getState() == DeviceState::connected && replaced.isNotEmpty())
        shell.setStatus (replaced + " not recognized - reconnected to " + current.getInfo().name);
}

void ConnectionManager::waitForAssignedDevice (const juce::String& claimed)
{
    // The ports close and the handshake stops directly, not through `current.close`, which would
    // release the claim the waiting depends on. `setState` runs before `showWaiting`, because it
    // clears the waiting face.
    if (current.getState() != DeviceState::disconnected)
    {
        current.get().closePorts();
        current.getHandshake().stop();
        current.setState (DeviceState::disconnected);
    }

    // Label fallbacks: the current name when the ids match, else the saved device's label, else a
    // generic phrase.
    auto label = current.getInfo().stableId == claimed ? current.getInfo().name : juce::String();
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

//==============================================================================
void ConnectionManager::reloadDevice()
{
    // The pane is shown the cleared list before the forced update reopens the connection and asks
    // again.
    current.get().getData().clear();
    current.getHandshake().stop(); // the list shown until the names arrive is not the instrument's
    view.showSlots (current.get().getData().getSlotList());
    updateConnection (true);
}

void ConnectionManager::applyMessagePause()
{
    // Both the device and any running probe get the setting.
    current.applyMessagePause();
    manual.applyMessagePause();
}
