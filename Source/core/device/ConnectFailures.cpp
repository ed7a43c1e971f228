/*
 * Counts consecutive failed opens of one device and output pair, and builds the status and log
 * texts about them. recordFailedOpen restarts the count whenever the pair changes. hasGivenUp
 * compares that count and pair against the limit, and clear empties both.
 */
#include "core/device/ConnectFailures.h"

juce::String ConnectFailures::recordFailedOpen (const DeviceInfo& device)
{
    // Both ids must match, so the same device on another output starts a new count at 1.
    if (failedDeviceId == device.stableId && failedOutputId == device.outputId)
    {
        ++failedConnectCount;
    }
    else
    {
        failedDeviceId = device.stableId;
        failedOutputId = device.outputId;
        failedConnectCount = 1;
    }

    // With the limit of 20, failures 1 to 19 give the short text, and the 20th and later give the
    // one asking for a replug.
    return failedConnectCount < failedOpenLimit
               ? "Couldn't connect to " + device.name
               : "Can't reach " + device.name + " - try replugging it or restarting Tessary";
}

bool ConnectFailures::hasGivenUp (const DeviceInfo& candidate) const
{
    return failedConnectCount >= failedOpenLimit && candidate.stableId == failedDeviceId &&
           candidate.outputId == failedOutputId;
}

void ConnectFailures::clear()
{
    failedDeviceId.clear();
    failedOutputId.clear();
    failedConnectCount = 0;
}

juce::String ConnectFailures::notResponding (const juce::String& deviceName)
{
    return deviceName + " not responding - check device firmware";
}

juce::String ConnectFailures::failedOpenCauses (const juce::String& deviceName)
{
    return "Couldn't open the MIDI ports of " + deviceName +
           ": the port is gone, or another program is using it";
}

juce::String ConnectFailures::notRespondingCauses (const juce::String& deviceName)
{
    return deviceName + " did not answer the firmware request: check its firmware, or whether another "
                        "program is using its MIDI port (a port held elsewhere still opens, then nothing "
                        "arrives)";
}
