#pragma once

#include <juce_core/juce_core.h>

// One window's hold on an instrument against the other windows of the process: a stable id is
// held by at most one claimant, a claimant holds at most one id, and no claim has an empty id.
// The processor is the claimant; the window's connection controllers claim through it.
class DeviceClaimant
{
public:
    virtual ~DeviceClaimant() = default;

    // Holds the device in place of what was held; false for an empty id or one another holds.
    virtual bool claimDevice (const juce::String& stableId) = 0;
    virtual void releaseDevice() = 0;
    // Whether another claimant holds the device.
    virtual bool isDeviceClaimed (const juce::String& stableId) const = 0;
    // The device held; empty when none.
    virtual juce::String getClaimedDeviceId() const = 0;
};
