#pragma once

#include "core/settings/AppSettings.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The window's saved state: an XML document under the root "TessaryState", kept by the
// standalone window in its settings file. The command line reads the same file, through the same
// class (AppSettings), for the user's device labels and probed ports.
namespace SavedState
{
// The folder for the program's settings: $XDG_CONFIG_HOME/Tessary, or ~/.config/Tessary.
juce::File settingsFolder();
// Tessary.settings in that folder.
juce::File settingsFile();
// Where earlier versions kept the file: $XDG_CONFIG_HOME/Tessary.settings.
juce::File olderSettingsFile();

enum class SettingsMove
{
    nothingToMove,
    moved,
    newerKept, // both exist: the one in the folder is used, the older one is left alone
    failed     // the older file stays where it is, whole, and is the one in use
};

// Moves the settings file from its older place into the settings folder, once. The file is
// renamed, or copied and only then removed, so it is never lost whatever fails.
SettingsMove moveOlderSettings();
SettingsMove moveSettingsFile (const juce::File& older, const juce::File& newer);

// The file the program reads and writes: the one in the settings folder, unless only the older
// one exists (because it could not be moved).
juce::File settingsFileInUse();

// Options for the file in use. Every change is written at once, so a crash loses nothing.
juce::PropertiesFile::Options settingsOptions();

// The state from JUCE's binary state container (magic number, length, XML text), or null when
// it is not a well-formed state document.
std::unique_ptr<juce::XmlElement> fromBinary (const void* data, int sizeInBytes);

// The settings the window saved, read by the class the window reads them with; the defaults when
// there is no settings file or it is damaged. Read only: the window owns the file.
AppSettings readSettings();
} // namespace SavedState
