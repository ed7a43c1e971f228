#pragma once

#include "core/models/DeviceRecords.h"

// Failed opens of an instrument's ports, counted while they repeat on one device and output, and
// what the status line says about them and about an instrument that does not answer. The status
// line stays short; what may be behind it is a separate line, for the MIDI log.
class ConnectFailures
{
public:
    // After this many failed opens in a row the automatic connection gives the device up.
    static constexpr int failedOpenLimit = 20;

    // Counts a failed open of `device` and says what it means.
    juce::String recordFailedOpen (const DeviceInfo& device);
    // Whether the automatic connection has given `candidate` up.
    bool hasGivenUp (const DeviceInfo& candidate) const;
    // Something opened, or the user chose: every device gets its attempts again.
    void clear();
    int getFailedConnectCount() const { return failedConnectCount; }

    static juce::String notResponding (const juce::String& deviceName);

    // What may be behind a failed open, and behind an instrument that does not answer (a real port
    // held by another program still opens, then nothing arrives).
    static juce::String failedOpenCauses (const juce::String& deviceName);
    static juce::String notRespondingCauses (const juce::String& deviceName);

private:
    juce::String failedDeviceId;
    juce::String failedOutputId;
    int failedConnectCount = 0;
};
