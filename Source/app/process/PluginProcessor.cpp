/*
 * Implements the device registry and the audio side. Claims sit in one static list shared by every
 * processor and read only under its lock. The audio callback only silences the output.
 */
#include "app/process/PluginProcessor.h"

TessaryAudioProcessor::TessaryAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

TessaryAudioProcessor::~TessaryAudioProcessor()
{
    // Releasing here keeps the registry free of pointers to destroyed processors.
    releaseDevice();
}

juce::Array<TessaryAudioProcessor::DeviceClaim> TessaryAudioProcessor::deviceClaims;
juce::CriticalSection TessaryAudioProcessor::deviceClaimsLock;

bool TessaryAudioProcessor::claimDevice (const juce::String& stableId)
{
    if (stableId.isEmpty())
        return false;

    const juce::ScopedLock hold (deviceClaimsLock);
    // A device held by another processor is refused; claiming one's own device again succeeds
    // unchanged.
    for (const auto& claim : deviceClaims)
        if (claim.deviceId == stableId)
            return claim.owner == this;

    // Switching reuses this processor's entry, so holding A and claiming B leaves a single entry,
    // for B.
    for (auto& claim : deviceClaims)
        if (claim.owner == this)
        {
            claim.deviceId = stableId;
            return true;
        }

    deviceClaims.add ({stableId, this});
    return true;
}

void TessaryAudioProcessor::releaseDevice()
{
    const juce::ScopedLock hold (deviceClaimsLock);
    // The loop walks backwards so removing entry i does not skip the one after it.
    for (int i = deviceClaims.size(); --i >= 0;)
        if (deviceClaims.getReference (i).owner == this)
            deviceClaims.remove (i);
}

bool TessaryAudioProcessor::isDeviceClaimed (const juce::String& stableId) const
{
    if (stableId.isEmpty())
        return false;

    const juce::ScopedLock hold (deviceClaimsLock);
    // True only when another processor holds the device; a claim of one's own gives false.
    for (const auto& claim : deviceClaims)
        if (claim.deviceId == stableId)
            return claim.owner != this;
    return false;
}

juce::String TessaryAudioProcessor::getClaimedDeviceId() const
{
    const juce::ScopedLock hold (deviceClaimsLock);
    for (const auto& claim : deviceClaims)
        if (claim.owner == this)
            return claim.deviceId;
    return {};
}

bool TessaryAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

void TessaryAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // The output channels beyond the inputs get no audio and are zeroed. With no input bus and
    // stereo out, both channels are cleared.
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}
