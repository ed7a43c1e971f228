#pragma once

#include "core/models/DeviceRecords.h"

#include <vector>

// What the status line says as instruments come and go: those plugged in or unplugged since the
// last look (one by name, several by count), and MIDI as a whole going away. Reports only; the
// caller decides whether now is the time to show them.
class PresenceReports
{
public:
    // Takes `present` as known: what is there now is not news.
    void remember (const std::vector<DeviceModel>& present);

    // What came and went since the last look, leaving out the device `ownId` (the one in use),
    // arrivals before departures; empty when nothing did. `present` is known from then on.
    juce::String changes (const std::vector<DeviceModel>& present, const juce::String& ownId);

    // Said once when MIDI goes away; empty otherwise.
    juce::String midiAvailability (bool available);

private:
    juce::StringPairArray presentNames{true}; // stable id -> the name it was listed under
    bool midiAvailable = true;
};
