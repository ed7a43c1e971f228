#pragma once

#include "CliCommands.h"
#include "core/device/MidiDevice.h"

#include <memory>

// The instrument a command works on: chosen from the present ones, then connected with its slot
// names loaded. On failure the error is printed and `exitCode` says why.
struct ChosenDevice
{
    DeviceModel model;
    int exitCode = exitOk;
};

ChosenDevice chooseDevice (const CliOptions& options, const CliStreams& streams);

struct CliSession
{
    std::unique_ptr<MidiDevice> device;
    int exitCode = exitOk;
};

// `pauseMs`: the least time between two messages sent (--pause).
CliSession connectWithNames (const DeviceModel& model, const CliStreams& streams, int pauseMs);

// "slots 1, 2, 5 and 7 more": a short list for one line.
juce::String shortSlotList (const juce::Array<int>& slots, int shown = 8);
juce::String shortNameList (const juce::StringArray& names, int shown = 3);
