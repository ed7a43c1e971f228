#include "app/process/PluginProcessor.h"
#include "core/settings/SavedState.h"

// The processor's saved state: an XML document under the root "TessaryState", stored in JUCE's
// binary state container.

void TessaryAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement root ("TessaryState");
    getSettings().writeTo (root);
    // Only once a bank was exported: the document of a window that never exported stays as it was.
    if (lastBankExportFolder.isNotEmpty())
        root.setAttribute ("lastBankExportFolder", lastBankExportFolder);
    copyXmlToBinary (root, destData);
}

void TessaryAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (const auto root = SavedState::fromBinary (data, sizeInBytes))
    {
        getSettings().readFrom (*root);
        lastBankExportFolder = root->getStringAttribute ("lastBankExportFolder");
    }
}
