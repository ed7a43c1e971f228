#pragma once

#include "core/device/MidiDevice.h"
#include "core/jobs/PromptChannel.h"
#include "core/jobs/TransferSink.h"
#include "core/threads/ThreadChecks.h"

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
    // What a job does runs on the thread it was given, which is never the message thread.
    void expectJobThread (const char* where) const { ThreadChecks::expectThread (thread, where); }
    // The one way a job changes the listed slots: into the device's slot data, then to the sink.
    void slotsChanged (const juce::Array<SlotChange>& changes)
    {
        if (const auto stored = device.getData().apply (changes); !stored.isEmpty())
            sink.slotsChanged (stored);
    }
    bool deviceOpen() const { return device.isOpen(); }
};

// How a job ended, in the same terms for every kind of job: what the window needs to settle it
// (keep the rest for later, or show the outcome) without knowing which kind it was.
struct TransferEnd
{
    bool stopped = false;      // asked to end: Stop, or another instrument was chosen
    bool disconnected = false; // the instrument went away
    int remaining = 0;         // items not done
    bool resumable = false;    // cut short by the instrument with items left: it can go on later
    juce::String deviceId;     // the instrument the job ran on, filled in by whoever started it
    juce::String deviceName;
    // Its slot names as the job left them, read on the job's thread when it ended (by whoever
    // started it): what a resume later compares the instrument with, whatever the connection did
    // with its list in between.
    juce::StringArray slotNames;
};

// The end record of an outcome that reads the slots it has left (backup, compare): its stopped and
// disconnected flags, and its remaining() and resumable().
template <typename Outcome>
TransferEnd readEnd (const Outcome& outcome)
{
    TransferEnd ended;
    ended.stopped = outcome.stopped;
    ended.disconnected = outcome.disconnected;
    ended.remaining = outcome.remaining();
    ended.resumable = outcome.resumable();
    return ended;
}

// The status line of a transfer cut short, for every kind and the command line alike: "Upload
// stopped - uploaded 2 of 5" after a Stop, "Upload stopped - Halvorn disconnected (uploaded 2 of
// 5)" when the instrument went away. Without `done` the second form ends at "disconnected".
inline juce::String stoppedText (const juce::String& label, bool instrumentGone,
                                 const juce::String& deviceName, const juce::String& done)
{
    if (!instrumentGone)
        return label + " stopped - " + done;
    return label + " stopped - " + deviceName + " disconnected" +
           (done.isEmpty() ? juce::String() : " (" + done + ")");
}

// "1 preset" / "2 presets": every count in a status line.
inline juce::String countOfPresets (int count)
{
    return juce::String (count) + (count == 1 ? " preset" : " presets");
}

// "1 slot" / "2 slots".
inline juce::String countOfSlots (int count)
{
    return juce::String (count) + (count == 1 ? " slot" : " slots");
}
