// Feeds arbitrary bytes to the processor's state restore: foreign, truncated or garbled state
// blocks must restore nothing harmful and never crash.
#include "app/process/PluginProcessor.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static juce::ScopedJuceInitialiser_GUI juce;

    TessaryAudioProcessor processor;
    processor.setStateInformation (data, static_cast<int> (size));

    // Whatever was restored must save and restore again.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    TessaryAudioProcessor copy;
    copy.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    return 0;
}
