#pragma once

#include "app/services/Shell.h"
#include "core/device/PresenceReports.h"

#include <vector>

class AppSettings;

// The instruments on the MIDI ports as last listed. Each listing keeps the user's records of them
// up to date and says when MIDI as a whole goes away; arrivals and departures are said when asked.
// Message thread only.
class PresentDevices
{
public:
    PresentDevices (AppSettings& settings, Shell& shell);

    void refresh();
    const std::vector<DeviceModel>& get() const { return presentDevices; }
    // The present device of `info`'s stable id; none for a device without ports.
    const DeviceModel* find (const DeviceInfo& info) const;

    // The steps of a listing, on a list of the caller's: stable ids from the output ports, then the
    // display names (the user's labels, numbers for lookalikes).
    static void resolveStableIds (std::vector<DeviceModel>& devices);
    void applyDeviceLabels (std::vector<DeviceModel>& devices) const;

    // What is present now is not news.
    void remember() { reports.remember (presentDevices); }
    // Says what came and went since the last report, leaving out `ownId`; while `quiet`, what
    // happened is taken as known without a word.
    void reportChanges (const juce::String& ownId, bool quiet);

private:
    AppSettings& settings;
    Shell& shell;
    PresenceReports reports;
    std::vector<DeviceModel> presentDevices;
};
