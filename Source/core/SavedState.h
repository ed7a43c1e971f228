#pragma once

#include "SavedDevices.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The window's saved state: an XML document under the root "TessaryState", kept by the
// standalone window in its settings file. The command line reads the same file for the user's
// device labels and probed ports.
namespace SavedState
{
// $XDG_CONFIG_HOME/Tessary.settings, or ~/.config/Tessary.settings.
juce::PropertiesFile::Options settingsOptions();

// The state from JUCE's binary state container (magic number, length, XML text), or null when
// it is not a well-formed state document.
std::unique_ptr<juce::XmlElement> fromBinary (const void* data, int sizeInBytes);

// The device records of the settings file; empty when there is none or it is damaged.
juce::Array<SavedDevice> readSavedDevices();
} // namespace SavedState
