#include "app/window/PluginProcessor.h"

#include "app/window/PluginEditor.h"
#include "sim/DemoInstruments.h"

TessaryAudioProcessor::TessaryAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

// The device claim lets go of its instrument as the processor goes.
TessaryAudioProcessor::~TessaryAudioProcessor() = default;

const TessaryAudioProcessor::SavedDevice*
TessaryAudioProcessor::findSavedDevice (const juce::String& id, const juce::String& portName) const
{
    return SavedDevices::find (savedDevices, id, portName);
}

TessaryAudioProcessor::SavedDevice&
TessaryAudioProcessor::getOrCreateSavedDevice (const juce::String& id, const juce::String& portName)
{
    return SavedDevices::findOrAdd (savedDevices, id, portName);
}

void TessaryAudioProcessor::setDeviceLabel (const juce::String& id, const juce::String& label,
                                            const juce::String& portName)
{
    SavedDevices::setLabel (savedDevices, id, portName, label);
}

bool TessaryAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

void TessaryAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

juce::AudioProcessorEditor* TessaryAudioProcessor::createEditor()
{
    return new TessaryAudioProcessorEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // "--demo" puts simulated instruments where the system's MIDI ports are.
    if (juce::JUCEApplicationBase::getCommandLineParameterArray().contains ("--demo"))
        DemoInstruments::install();

    return new TessaryAudioProcessor();
}
