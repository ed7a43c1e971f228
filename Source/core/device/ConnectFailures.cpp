#include "core/device/ConnectFailures.h"

juce::String ConnectFailures::recordFailedOpen (const DeviceInfo& device)
{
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

    return failedConnectCount < failedOpenLimit
               ? "Couldn't connect to " + device.name +
                     " - its port is gone, or another program is using the port"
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
    return deviceName + " not responding - " + notRespondingHint;
}
