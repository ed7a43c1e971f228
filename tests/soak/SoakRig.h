#pragma once

// One simulated Halvorn, the program's device for it, a library folder and a snapshot store, all
// fresh for one soak scenario, with the device's waits shortened so that a fault costs little.
#include "core/TempFolder.h"
#include "core/history/SnapshotStore.h"
#include "core/jobs/TransferJob.h"
#include "core/models/HalvornModel.h"
#include "sim/VirtualMidiPorts.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace Soak
{
// Records what the jobs report; answers every overwrite question with "Keep both".
class RecordingSink final : public TransferSink
{
public:
    explicit RecordingSink (PromptChannel& promptsToAnswer)
        : prompts (promptsToAnswer)
    {
    }

    void presetSaved (const juce::File& file, const juce::String&) override;
    void slotsChanged (const juce::Array<SlotChange>& changes) override;
    void askOverwrite (int ticket, const juce::String&, int) override;

    void clear();
    juce::Array<juce::File> saved() const;
    juce::Array<int> written() const; // slots reported stored

private:
    PromptChannel& prompts;
    mutable std::mutex lock;
    juce::Array<juce::File> savedFiles;
    juce::Array<int> writtenSlots;
};

enum class NamesLoad
{
    loaded,
    incomplete,
    noAnswer
};

class Rig
{
public:
    static constexpr int answerWaitMs = 40;
    static constexpr int quietMs = 12;
    static constexpr int quietLimitMs = 60;
    // A whole slot list takes one answer; only a machine under load makes it wait long.
    static constexpr int namesWaitMs = 5000;

    Rig();
    ~Rig();

    // Runs a job body on the device's transfer thread, as the window does: a stop asked for on the
    // simulator's thread is passed on, and the ports close once the instrument is gone.
    template <typename Outcome, typename Body>
    Outcome run (Body body, bool verifyWrites = true);

    void askStop() { stopAsked = true; }
    // Plugs the instrument back in with no faults and opens the ports again.
    bool replug();
    NamesLoad loadNames();

    const DeviceInfo& model() const { return device->getInfo(); }
    SnapshotStore store (const juce::File& root) const;

    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
    std::shared_ptr<InstrumentSimulator> instrument;
    std::unique_ptr<MidiDevice> device;
    TempFolder folder;
    juce::File library;
    juce::File snapshots;
    juce::File unwritable; // a folder path below a regular file: every write there fails
    PromptChannel prompts;
    RecordingSink sink{prompts};

private:
    bool runAndWatch (std::function<void (juce::Thread&)> job);
    std::atomic<bool> stopAsked{false};
};

template <typename Outcome, typename Body>
Outcome Rig::run (Body body, bool verifyWrites)
{
    Outcome outcome{};
    sink.clear();
    runAndWatch (
        [this, &outcome, &body, verifyWrites] (juce::Thread& thread)
        {
            JobContext context{*device, sink, prompts, thread, verifyWrites};
            outcome = body (context);
        });
    return outcome;
}
} // namespace Soak
