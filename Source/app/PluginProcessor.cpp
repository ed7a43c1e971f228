/*
 * Implements the processor: it keeps the saved device entries (id, label and optional product id),
 * accepts mono or stereo output, writes silence and creates the editor. When it is destroyed it
 * releases its device claim, so another instance can then drive that instrument.
 */
#include "PluginProcessor.h"

#include "PluginEditor.h"
#include "sim/DemoInstruments.h"

TessaryAudioProcessor::TessaryAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

TessaryAudioProcessor::~TessaryAudioProcessor()
{
    releaseDevice();
}

const TessaryAudioProcessor::SavedDevice*
TessaryAudioProcessor::findSavedDevice (const juce::String& id) const
{
    for (const auto& device : savedDevices)
        if (device.id == id)
            return &device;

    return nullptr;
}

// The returned reference points into savedDevices. Adding another entry can move the array's
// storage, so the reference must not be held across later additions.
TessaryAudioProcessor::SavedDevice& TessaryAudioProcessor::getOrCreateSavedDevice (const juce::String& id)
{
    for (auto& device : savedDevices)
        if (device.id == id)
            return device;

    savedDevices.add ({id, {}, std::nullopt});
    return savedDevices.getReference (savedDevices.size() - 1);
}

void TessaryAudioProcessor::setDeviceLabel (const juce::String& id, const juce::String& label)
{
    for (int i = 0; i < savedDevices.size(); ++i)
    {
        auto& device = savedDevices.getReference (i);
        if (device.id != id)
            continue;

        device.label = label;
        // An entry is kept while it has a label or a product id, so clearing the label of an entry
        // that has only a label removes it. An empty label for an unknown id adds nothing.
        if (label.isEmpty() && !device.productId.has_value())
            savedDevices.remove (i);
        return;
    }

    if (label.isNotEmpty())
        savedDevices.add ({id, label, std::nullopt});
}

bool TessaryAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

void TessaryAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Only channels past the input count are cleared. With no input bus declared, that is every
    // output channel, so the output is always silence.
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
