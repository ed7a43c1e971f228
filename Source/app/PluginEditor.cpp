/*
 * Sets the editor up with the processor's look and feel and its saved window size, and copies
 * every new size back into the processor.
 */
#include "PluginEditor.h"

TessaryAudioProcessorEditor::TessaryAudioProcessorEditor (TessaryAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner)
    , tessaryProcessor (owner)
{
    setLookAndFeel (&tessaryProcessor.getTessaryLookAndFeel());
    setResizable (true, true);
    setResizeLimits (960, 600, 4096, 4096);
    setSize (tessaryProcessor.editorWidth, tessaryProcessor.editorHeight);
}

TessaryAudioProcessorEditor::~TessaryAudioProcessorEditor()
{
    // The look and feel is detached before destruction, so the component keeps no pointer to it.
    setLookAndFeel (nullptr);
}

void TessaryAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (Theme::bg);
}

void TessaryAudioProcessorEditor::resized()
{
    tessaryProcessor.editorWidth = getWidth();
    tessaryProcessor.editorHeight = getHeight();
}
