#pragma once

#include "MidiDevice.h"
#include "PromptChannel.h"
#include "TransferSink.h"

// Everything a transfer job can reach while it runs on the device's transfer thread: the device,
// the sink that reports to the window, the prompt channel and its own thread. The rest of a
// job's input is copied into it by value when it is created on the message thread.
struct JobContext
{
    MidiDevice& device;
    TransferSink& sink;
    PromptChannel& prompts;
    juce::Thread& thread;
    // Stores are read back and deletes asked about before they count as done (the
    // "Verify Device Writes" setting, --no-verify on the command line).
    bool verifyWrites = true;

    bool shouldStop() const { return thread.threadShouldExit(); }
    bool deviceOpen() const { return device.isOpen(); }
};

// "1 preset" / "2 presets": every count in a status line.
inline juce::String countOfPresets (int count)
{
    return juce::String (count) + (count == 1 ? " preset" : " presets");
}
