#pragma once

#include <juce_core/juce_core.h>

// Where a file chooser opens: the folder the last chooser ended in while it still exists, else
// `fallback` while that exists, else the user's home folder.
juce::File fileChooserStartFolder (const juce::String& remembered, const juce::File& fallback);

namespace FileChooserFolder
{
// A chosen file with the preset extension: "Pad" and "Pad.txt" become "Pad.syx"; "Pad.SYX" stays.
juce::File withPresetExtension (const juce::File& chosen);

// What a save chooser's answer means. The chooser warned only about the name as typed, so when
// the extension changed it and the new name is taken, the user must be asked before writing.
struct SaveTarget
{
    juce::File file;
    bool replacesUnasked = false;
};

SaveTarget saveTargetFor (const juce::File& chosen);
} // namespace FileChooserFolder
