#pragma once

// Running upload, delete and rename job bodies on a real device against a simulated Halvorn.

#include "DumpFixtures.h"
#include "TempFolder.h"
#include "WaitFor.h"
#include "core/jobs/TransferJob.h"
#include "core/models/HalvornModel.h"
#include "sim/VirtualMidiPorts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace DeviceOps
{
struct WrittenSlot
{
    int slot;
    juce::String name;
    int category;

    bool operator== (const WrittenSlot& other) const
    {
        return slot == other.slot && name == other.name && category == other.category;
    }
};

inline std::ostream& operator<< (std::ostream& out, const WrittenSlot& written)
{
    return out << written.slot << " \"" << written.name << "\" " << written.category;
}

// Records what a job reports, in order. `onProgress` runs on the job's thread inside
// postProgress, so a test can act at an exact point of the job.
class DeviceOpsSink final : public TransferSink
{
public:
    void postProgress (int done, int total) override
    {
        std::function<void (int, int)> hook;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            progress.emplace_back (done, total);
            hook = onProgress;
        }
        if (hook)
            hook (done, total);
    }

    void postStatus (const juce::String& text) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        statuses.add (text);
    }

    void presetSaved (const juce::File& file, const juce::String&) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        saved.add (file);
    }

    void slotsChanged (const juce::Array<SlotChange>& changes) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        for (const auto& change : changes)
            written.push_back ({change.slot, change.name, change.category});
    }

    void askOverwrite (int, const juce::String&, int) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        ++questions;
    }

    std::function<void (int done, int total)> onProgress;
    std::vector<std::pair<int, int>> progress;
    juce::StringArray statuses;
    juce::Array<juce::File> saved;
    std::vector<WrittenSlot> written;
    int questions = 0;

private:
    std::mutex mutex;
};

// A job body started on the device's transfer thread; its result is read once `done` is set.
template <typename Result>
struct RunningJob
{
    std::atomic<bool> done{false};
    Result result{};
};

class DeviceOpsTest : public ::testing::Test
{
protected:
    DeviceOpsTest()
    {
        auto info = HalvornData::getDeviceInfo();
        info.outputId = instrument->getOutputPortInfo().identifier;
        info.inputId = instrument->getInputPortInfo().identifier;
        info.stableId = info.outputId;
        device = HalvornData::create (info);
        EXPECT_TRUE (device->openPorts());
    }

    ~DeviceOpsTest() override { device->waitForStop(); }

    const DeviceInfo& model() const { return device->getInfo(); }

    void setFaults (const std::function<void (InstrumentSimulator::Faults&)>& change)
    {
        auto faults = instrument->getFaults();
        change (faults);
        instrument->setFaults (faults);
    }

    // The instrument goes away and the ports close, as the connection manager does on noticing.
    void unplugAndClose()
    {
        ports.unplug (instrument);
        device->closePorts();
    }

    template <typename Result>
    std::shared_ptr<RunningJob<Result>> startJob (std::function<Result (JobContext&)> body)
    {
        auto running = std::make_shared<RunningJob<Result>>();
        device->startTransfer (
            [this, running, body] (juce::Thread& thread)
            {
                JobContext context{*device, sink, prompts, thread};
                running->result = body (context);
                running->done = true;
            });
        return running;
    }

    template <typename Result>
    Result finish (RunningJob<Result>& running)
    {
        EXPECT_TRUE (waitFor ([&] { return running.done.load(); }, 30000));
        device->waitForStop();
        return running.result;
    }

    template <typename Result>
    Result runJob (std::function<Result (JobContext&)> body)
    {
        return finish (*startJob (std::move (body)));
    }

    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
    std::shared_ptr<InstrumentSimulator> instrument = ports.addInstrument (SimulatedModel::halvorn());
    PromptChannel prompts;
    DeviceOpsSink sink;
    std::unique_ptr<MidiDevice> device; // last, so that its transfer thread ends before the sink goes
};
} // namespace DeviceOps
