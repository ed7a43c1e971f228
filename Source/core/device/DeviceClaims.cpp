/*
 * Keeps the process's owner and device-id pairs behind one mutex, so any thread can claim, release
 * or ask. claim first checks whether the id is held at all, then moves the owner's existing claim
 * or adds a new one, so there is one claim per id and one per owner.
 */
#include "core/device/DeviceClaims.h"

#include <algorithm>

DeviceClaims& DeviceClaims::processWide()
{
    static DeviceClaims registry;
    return registry;
}

bool DeviceClaims::claim (const void* owner, const juce::String& stableId)
{
    if (stableId.isEmpty())
        return false;

    const std::scoped_lock hold (lock);
    // An id that is already held decides the answer: true only for its own owner, so claiming
    // one's own device again succeeds without change.
    for (const auto& held : claims)
        if (held.deviceId == stableId)
            return held.owner == owner;

    // Overwriting the owner's entry frees its old id and keeps one claim per owner.
    for (auto& held : claims)
        if (held.owner == owner)
        {
            held.deviceId = stableId;
            return true;
        }

    claims.push_back ({stableId, owner});
    return true;
}

void DeviceClaims::release (const void* owner)
{
    const std::scoped_lock hold (lock);
    claims.erase (std::remove_if (claims.begin(), claims.end(),
                                  [owner] (const Claim& held) { return held.owner == owner; }),
                  claims.end());
}

bool DeviceClaims::isClaimedByOther (const void* owner, const juce::String& stableId) const
{
    if (stableId.isEmpty())
        return false;

    const std::scoped_lock hold (lock);
    for (const auto& held : claims)
        if (held.deviceId == stableId)
            return held.owner != owner;
    return false;
}

juce::String DeviceClaims::claimedBy (const void* owner) const
{
    const std::scoped_lock hold (lock);
    for (const auto& held : claims)
        if (held.owner == owner)
            return held.deviceId;
    return {};
}

std::vector<DeviceClaims::Claim> DeviceClaims::all() const
{
    const std::scoped_lock hold (lock);
    return claims;
}
