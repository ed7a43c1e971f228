/*
 * Keeps a process-wide table of which processor drives which instrument, so that two editors in
 * one process never open the same one. Every read and write of the table takes deviceClaimsLock.
 */
#include "PluginProcessor.h"

// The process-wide registry: a stable id is held by at most one claim, a processor owns at most
// one claim, and no claim has an empty id.
juce::Array<TessaryAudioProcessor::DeviceClaim> TessaryAudioProcessor::deviceClaims;
juce::CriticalSection TessaryAudioProcessor::deviceClaimsLock;

// A free id, or one this processor already holds, succeeds; an id held by another processor is
// never taken over. A processor with a claim that asks for a second id has its claim moved:
// holding "A" and then claiming "B" leaves one claim, on "B".
bool TessaryAudioProcessor::claimDevice (const juce::String& stableId)
{
    if (stableId.isEmpty())
        return false;

    const juce::ScopedLock lock (deviceClaimsLock);

    for (const auto& claim : deviceClaims)
        if (claim.deviceId == stableId)
            return claim.owner == this;

    for (auto& claim : deviceClaims)
    {
        if (claim.owner == this)
        {
            claim.deviceId = stableId;
            return true;
        }
    }

    deviceClaims.add ({stableId, this});
    return true;
}

void TessaryAudioProcessor::releaseDevice()
{
    const juce::ScopedLock lock (deviceClaimsLock);

    // Walks backwards so that removing an entry does not shift the next one past the index.
    for (int i = deviceClaims.size(); --i >= 0;)
        if (deviceClaims.getReference (i).owner == this)
            deviceClaims.remove (i);
}

// True only when another processor holds the id; this processor's own claim, an unclaimed id and
// an empty id all give false.
bool TessaryAudioProcessor::isDeviceClaimed (const juce::String& stableId) const
{
    if (stableId.isEmpty())
        return false;

    const juce::ScopedLock lock (deviceClaimsLock);

    for (const auto& claim : deviceClaims)
        if (claim.deviceId == stableId)
            return claim.owner != this;

    return false;
}

juce::String TessaryAudioProcessor::getClaimedDeviceId() const
{
    const juce::ScopedLock lock (deviceClaimsLock);

    for (const auto& claim : deviceClaims)
        if (claim.owner == this)
            return claim.deviceId;

    return {};
}
