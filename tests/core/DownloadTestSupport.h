#pragma once

// A sink that records what a download job reports, and a fixture that runs download jobs against
// a simulated Halvorn through the virtual MIDI ports, on the device's own transfer thread.

#include "TempFolder.h"
#include "WaitFor.h"

#include "core/jobs/DownloadJob.h"
#include "core/models/HalvornModel.h"
#include "sim/VirtualMidiPorts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

// Records every call thread-safely. Overwrite questions are answered from a queue of answers,
// through the prompt channel, at once; when the queue is empty a question stays open until the
// test answers it (or stops the job).
class DownloadTestSink final : public TransferSink
{
public:
    struct Saved
    {
        juce::File file;
        juce::String name;
    };
    struct Written
    {
        int slot = 0;
        juce::String name;
        int category = -1;
    };
    struct Question
    {
        int ticket = 0;
        juce::String fileName;
        int remainingIncludingThis = 0;
    };
    struct Answer
    {
        int result = 0;
        bool applyToAll = false;
    };

    explicit DownloadTestSink (PromptChannel& channel)
        : prompts (channel)
    {
    }

    void queueAnswer (int result, bool applyToAll = false)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        answers.push_back ({result, applyToAll});
    }

    void postProgress (int done, int total) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        progress.emplace_back (done, total);
    }

    void postStatus (const juce::String& text) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        statuses.add (text);
    }

    void presetSaved (const juce::File& file, const juce::String& name) override
    {
        std::function<void (size_t)> hook;
        size_t count = 0;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            saved.push_back ({file, name});
            count = saved.size();
            hook = onSaved;
        }
        if (hook)
            hook (count);
    }

    void slotsChanged (const juce::Array<SlotChange>& changes) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        for (const auto& change : changes)
            written.push_back ({change.slot, change.name, change.category});
    }

    void askOverwrite (int ticket, const juce::String& fileName, int remainingIncludingThis) override
    {
        std::optional<Answer> answer;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            questions.push_back ({ticket, fileName, remainingIncludingThis});
            if (!answers.empty())
            {
                answer = answers.front();
                answers.pop_front();
            }
        }
        if (answer.has_value())
            prompts.answer (ticket, answer->result, answer->applyToAll);
    }

    // Forgets what was recorded (not the queued answers), for the next job of a test.
    void clear()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        progress.clear();
        statuses.clear();
        saved.clear();
        written.clear();
        questions.clear();
    }

    // Runs inside presetSaved with the number of files saved so far (on the thread that writes
    // them), so that a test can act at an exact point of the job. Set before the job starts.
    std::function<void (size_t savedSoFar)> onSaved;

    std::vector<std::pair<int, int>> getProgress() const { return copy (progress); }
    std::vector<Saved> getSaved() const { return copy (saved); }
    std::vector<Written> getWritten() const { return copy (written); }
    std::vector<Question> getQuestions() const { return copy (questions); }
    juce::StringArray getStatuses() const { return copy (statuses); }

private:
    template <typename T>
    T copy (const T& value) const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return value;
    }

    PromptChannel& prompts;
    mutable std::mutex mutex;
    std::deque<Answer> answers;
    std::vector<std::pair<int, int>> progress;
    juce::StringArray statuses;
    std::vector<Saved> saved;
    std::vector<Written> written;
    std::vector<Question> questions;
};

// A preset's parts as one file holds them.
inline std::vector<unsigned char> joinedParts (const SysexParts& parts)
{
    std::vector<unsigned char> bytes;
    for (const auto& part : parts)
        bytes.insert (bytes.end(), part.begin(), part.end());
    return bytes;
}

// The whole content of a file.
inline std::vector<unsigned char> fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    const auto* data = static_cast<const unsigned char*> (block.getData());
    return {data, data + block.getSize()};
}

// A simulated Halvorn behind virtual ports, an open device, a fresh folder, a prompt channel and
// a recording sink. Jobs run on the device's transfer thread, as in the app.
class DownloadJobFixture : public ::testing::Test
{
protected:
    DownloadJobFixture()
    {
        device = HalvornData::create (infoFor (*instrument));
        EXPECT_TRUE (device->openPorts());
    }

    ~DownloadJobFixture() override
    {
        device->signalStop();
        prompts.cancel();
        device->waitForStop();
    }

    static DeviceInfo infoFor (const InstrumentSimulator& sim)
    {
        auto info = HalvornData::getDeviceInfo();
        info.outputId = sim.getOutputPortInfo().identifier;
        info.inputId = sim.getInputPortInfo().identifier;
        info.stableId = info.outputId;
        return info;
    }

    void setFaults (const std::function<void (InstrumentSimulator::Faults&)>& change)
    {
        auto faults = instrument->getFaults();
        change (faults);
        instrument->setFaults (faults);
    }

    // The request for these slots, with the names the instrument holds (trailing blanks removed,
    // as the window passes them).
    DownloadRequest requestFor (const std::vector<int>& slots, bool addPrefix = false) const
    {
        DownloadRequest request;
        for (const auto slot : slots)
        {
            request.slots.add (slot);
            request.names.add (instrument->getSlotName (slot).trimEnd());
        }
        request.folder = folder.get();
        request.addPrefix = addPrefix;
        request.startStableId = device->getInfo().stableId;
        return request;
    }

    // Starts the job; finish() waits for its outcome.
    void start (const DownloadRequest& request)
    {
        done = false;
        device->startTransfer (
            [this, request] (juce::Thread& thread)
            {
                JobContext context{*device, sink, prompts, thread};
                outcome = runDownloadJob (context, request);
                done = true;
            });
    }

    DownloadOutcome finish (int timeoutMs = 15000)
    {
        EXPECT_TRUE (waitFor ([this] { return done.load(); }, timeoutMs)) << "the job did not end";
        device->waitForStop();
        return outcome;
    }

    DownloadOutcome run (const DownloadRequest& request, int timeoutMs = 15000)
    {
        start (request);
        return finish (timeoutMs);
    }

    // The bytes of the simulator's preset in a slot, as one file holds them.
    std::vector<unsigned char> presetBytes (int slot) const
    {
        std::vector<unsigned char> bytes;
        for (const auto& part : instrument->getPreset (slot).value_or (SysexParts{}))
            bytes.insert (bytes.end(), part.begin(), part.end());
        return bytes;
    }

    // Every entry of the folder, hidden ones (temporary files) included, sorted.
    juce::StringArray folderEntries() const
    {
        juce::StringArray names;
        for (const auto& entry :
             folder.get().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (entry.getFileName());
        names.sort (false);
        return names;
    }

    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
    std::shared_ptr<InstrumentSimulator> instrument = ports.addInstrument (SimulatedModel::halvorn());
    std::unique_ptr<MidiDevice> device;
    TempFolder folder;
    PromptChannel prompts;
    DownloadTestSink sink{prompts};
    std::atomic<bool> done{false};
    DownloadOutcome outcome;
};

// Everything a job needs against a simulated Halvorn holding `presets` (slot: parts), with the
// names loaded, for a child process of runWithFileSizeLimit: all of it is made inside the child,
// since a forked process has only the thread that forked.
struct ChildRig
{
    explicit ChildRig (const std::map<int, SysexParts>& presets)
    {
        for (const auto& [slot, parts] : presets)
            instrument->setPresetParts (slot, parts);
        auto info = HalvornData::getDeviceInfo();
        info.outputId = instrument->getOutputPortInfo().identifier;
        info.inputId = instrument->getInputPortInfo().identifier;
        info.stableId = info.outputId;
        device = HalvornData::create (info);
        opened = device->openPorts();
        if (opened)
        {
            device->requestNames (1, info.numSlots);
            opened = waitFor ([this] { return device->isNameListLoaded(); });
        }
    }

    ~ChildRig()
    {
        device->signalStop();
        prompts.cancel();
        device->waitForStop();
    }

    // Runs the job on the device's transfer thread; nothing when it did not end in time.
    template <typename Outcome>
    std::optional<Outcome> run (std::function<Outcome (JobContext&)> job)
    {
        std::atomic<bool> ended{false};
        Outcome outcome{};
        device->startTransfer (
            [&] (juce::Thread& thread)
            {
                JobContext context{*device, sink, prompts, thread};
                outcome = job (context);
                ended = true;
            });
        if (!waitFor ([&] { return ended.load(); }, 15000))
            return std::nullopt;
        device->waitForStop();
        return outcome;
    }

    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
    std::shared_ptr<InstrumentSimulator> instrument = ports.addInstrument (SimulatedModel::halvorn());
    PromptChannel prompts;
    DownloadTestSink sink{prompts};
    std::unique_ptr<MidiDevice> device; // after the sink, so that its transfer thread ends first
    bool opened = false;
};

// For checks inside a child process, where a failed EXPECT would not reach the test: false, with
// what was wrong on stderr, when `ok` is false.
inline bool childCheck (bool ok, const juce::String& what)
{
    if (!ok)
        std::fprintf (stderr, "child: %s\n", what.toRawUTF8());
    return ok;
}
