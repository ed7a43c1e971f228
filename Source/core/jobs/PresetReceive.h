#pragma once

#include "core/jobs/TransferJob.h"

#include <vector>

// Receiving one slot's preset on the transfer thread, with the check that guards every job that
// saves presets: the name in the dump must be the one the slot list holds. A different name is
// most likely a late answer to an earlier request, so the line is let settle and the slot asked
// for again; the same other name twice means the preset was renamed on the instrument since the
// names were read.
struct ReceivedPreset
{
    enum class End
    {
        received,
        notReceived, // no complete answer, or two different wrong names
        // Twice a preset without a name: the instrument's answer for an empty slot. The slot was
        // emptied on the instrument since the names were read (the device data and the sink were
        // told); there is nothing to save.
        emptied,
        stopped,
        disconnected
    };

    End end = End::notReceived;
    std::vector<std::vector<unsigned char>> dump;
    juce::String name;    // the name to save it under: the expected one, or the new one after a rename
    bool renamed = false; // the device data and the sink (slotsChanged) were told the new name
};

// How a name that differs twice in the same way is taken: as a rename on the instrument (download,
// backup, keeping a slot before it is written), or as no answer at all (a rename must find the
// preset it was asked to rename).
enum class PresetNameCheck
{
    acceptRename,
    exact
};

ReceivedPreset receivePreset (JobContext& ctx, int slot, const juce::String& expectedName,
                              PresetNameCheck check = PresetNameCheck::acceptRename);

// A dump as one single-preset file holds it.
juce::MemoryBlock presetFileContent (const std::vector<std::vector<unsigned char>>& dump);
