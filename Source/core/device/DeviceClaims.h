#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <vector>

// Which of the program's windows drives which instrument, across one process: a stable id is held
// by at most one claim, an owner holds at most one claim, and no claim has an empty id. Any thread.
class DeviceClaims
{
public:
    struct Claim
    {
        juce::String deviceId;
        const void* owner = nullptr;
    };

    // The registry every window of the process shares.
    static DeviceClaims& processWide();

    // Claims the device for `owner`, in place of what it held; false when another owner holds it.
    bool claim (const void* owner, const juce::String& stableId);
    void release (const void* owner);
    bool isClaimedByOther (const void* owner, const juce::String& stableId) const;
    // The device `owner` holds; empty when none.
    juce::String claimedBy (const void* owner) const;
    std::vector<Claim> all() const;

private:
    mutable std::mutex lock;
    std::vector<Claim> claims;
};

// One window's hold on a registry, let go when it goes.
class DeviceClaim
{
public:
    explicit DeviceClaim (DeviceClaims& registryToUse = DeviceClaims::processWide())
        : registry (registryToUse)
    {
    }
    ~DeviceClaim() { release(); }

    bool claim (const juce::String& stableId) { return registry.claim (this, stableId); }
    void release() { registry.release (this); }
    // Whether another window holds the device.
    bool isClaimedElsewhere (const juce::String& stableId) const
    {
        return registry.isClaimedByOther (this, stableId);
    }
    juce::String deviceId() const { return registry.claimedBy (this); }

private:
    DeviceClaims& registry;

    JUCE_DECLARE_NON_COPYABLE (DeviceClaim)
};
