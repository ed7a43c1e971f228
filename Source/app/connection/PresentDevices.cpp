/*
 * Rebuilds the list of present instruments from the MIDI ports on each refresh. DeviceDiscovery
 * matches the ports against the catalog models and the user's saved devices. Each refresh also
 * brings saved records that lack a port name up to date and points lastDevice at the fresh info
 * for its stable id. Status text comes from PresenceReports: MIDI availability on every refresh,
 * and arrivals and departures only when reportChanges is called.
 */
#include "app/connection/PresentDevices.h"

#include "core/device/DeviceDiscovery.h"
#include "core/device/MidiPortSystem.h"
#include "core/models/DeviceCatalog.h"
#include "core/settings/AppSettings.h"

PresentDevices::PresentDevices (AppSettings& settingsToUse, Shell& shellToUse)
    : settings (settingsToUse)
    , shell (shellToUse)
{
}

void PresentDevices::refresh()
{
    const auto ports = DeviceDiscovery::listPorts (MidiPortSystem::get());
    presentDevices =
        DeviceDiscovery::findInstruments (DeviceCatalog::getModels(), ports, settings.savedDevices);
    // The status is set only when the availability report has something to say.
    if (const auto text = reports.midiAvailability (ports.midiAvailable); text.isNotEmpty())
        shell.setStatus (text);

    // A record written before port names were kept takes the name of the port it applies to.
    for (const auto& present : presentDevices)
        if (auto* saved = settings.findSavedDevice (present.info.stableId, present.info.outputPortName);
            saved != nullptr && saved->portName.isEmpty())
            settings.getOrCreateSavedDevice (present.info.stableId, present.info.outputPortName);

    if (settings.lastDevice.has_value())
        for (const auto& present : presentDevices)
            if (present.info.stableId == settings.lastDevice->stableId)
            {
                // lastDevice takes the fresh info for the same stable id, so its name and ports
                // match what is listed now.
                settings.lastDevice = present.info;
                break;
            }
}

const DeviceModel* PresentDevices::find (const DeviceInfo& info) const
{
    // A device without an output id is never matched, even when its stable id would be.
    if (info.outputId.isEmpty())
        return nullptr;

    for (const auto& d : presentDevices)
        if (d.info.stableId == info.stableId)
            return &d;
    return nullptr;
}

void PresentDevices::resolveStableIds (std::vector<DeviceModel>& devices)
{
    DeviceDiscovery::resolveStableIds (devices);
}

void PresentDevices::applyDeviceLabels (std::vector<DeviceModel>& devices) const
{
    DeviceDiscovery::applyDeviceLabels (devices, settings.savedDevices);
}

void PresentDevices::reportChanges (const juce::String& ownId, bool quiet)
{
    if (const auto text = reports.changes (presentDevices, ownId); text.isNotEmpty() && !quiet)
        shell.setStatus (text);
}
