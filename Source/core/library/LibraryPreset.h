#pragma once

#include <juce_core/juce_core.h>

// One preset file shown in the Library pane.
struct LibraryPreset
{
    int id = 0;
    juce::File file;
    juce::String name;
    int category = -1;
    // The file's parts do not carry the checksums of their own bytes: it was changed or damaged
    // after it was written.
    bool damaged = false;
};
