#pragma once

#include "PluginProcessor.h"

// The main window's content. For now it installs the processor's look-and-feel and paints the
// background; the panes, rail and status bar are added to it.
class TessaryAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit TessaryAudioProcessorEditor (TessaryAudioProcessor& owner);
    ~TessaryAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    TessaryAudioProcessor& tessaryProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessaryAudioProcessorEditor)
};
