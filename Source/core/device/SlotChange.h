#pragma once

#include <juce_core/juce_core.h>

// One slot of the instrument that a transfer changed, as the job reports it once the instrument
// took it. The job writes it into the device's slot data itself; the window's list and the
// compare marks follow from the same report.
struct SlotChange
{
    enum class Kind
    {
        stored,   // a preset was stored; `file` is the library file it came from, if any
        renamed,  // the slot's preset has a new name (on the instrument, or written by us)
        emptied,  // the slot was deleted
        restored, // an Undo gave the slot back what it held before (a preset, or nothing)
    };

    int slot = 0;
    Kind kind = Kind::stored;
    juce::String name; // what the slot holds now; empty for an empty slot
    int category = -1;
    juce::File file;
};
