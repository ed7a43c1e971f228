#pragma once

#include <juce_core/juce_core.h>

// Where the program keeps what it writes for the user, by each system's convention. The default
// library folder ("Tessary" in the user's documents) is the same call on every system.
namespace UserFolders
{
// The folder that holds the "Tessary" settings folder: $XDG_CONFIG_HOME (~/.config when it is
// not set) on Linux, %APPDATA% on Windows.
juce::File configHome();

// The folder that holds the "Tessary" data folder (the snapshots of device changes):
// $XDG_DATA_HOME (~/.local/share when it is not set) on Linux, %LOCALAPPDATA% on Windows, which
// does not roam with the user's profile.
juce::File dataHome();
} // namespace UserFolders
