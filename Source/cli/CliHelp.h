#pragma once

#include <juce_core/juce_core.h>

// The documents made from the command table: what --help prints, the tessary-cli(1) manual page
// in roff, and the bash completion script.
juce::String usageText();
juce::String manPage (const juce::String& version);
juce::String bashCompletion();
