// The one unit that knows both the processor and its editor. The processor's own unit stays free of
// the window, so no include runs round a circle between them.
#include "app/process/PluginProcessor.h"
#include "app/window/PluginEditor.h"
#include "sim/DemoInstruments.h"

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
