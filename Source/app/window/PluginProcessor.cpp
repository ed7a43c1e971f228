/*
 * Gives the processor its audio side: one output bus, stereo by default, that may be mono or
 * stereo, and a block callback that makes no sound and only clears outputs.
 */
#include "app/window/PluginProcessor.h"

TessaryAudioProcessor::TessaryAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

// The device claim lets go of its instrument as the processor goes.
TessaryAudioProcessor::~TessaryAudioProcessor() = default;

bool TessaryAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

void TessaryAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Output channels without a matching input are cleared; with no input bus this starts at 0, so
    // both stereo channels become silence.
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}
