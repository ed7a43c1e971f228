// Transfer speed against a zero-latency simulated instrument. Each device operation is measured
// next to the same exchange done raw through the virtual ports (send, wait for the answer), so
// the difference is the program's own overhead per request. The downloads and uploads run again
// with the MIDI log recording, and one recording is timed alone: both give the log's cost as a
// ratio to the transfer's. Last, the same loops against an instrument that takes 5 ms per answer:
// the time the instrument's answers take (answers sent times 5 ms) is the limit, which the raw
// exchange shows the simulator keeps and the device loop must come close to.
#include "core/device/MidiDevice.h"
#include "core/models/HalvornModel.h"
#include "core/protocol/MidiLog.h"
#include "core/protocol/MidiSysex.h"
#include "sim/VirtualMidiPorts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace
{
constexpr int numSlots = 360;

// A thread object that is never started: the device operations only ask it whether to stop.
struct CallerThread final : juce::Thread
{
    CallerThread()
        : juce::Thread ("bench")
    {
    }
    void run() override {}
};

// Receives answers on the raw port and signals when the expected one arrived.
struct RawListener final : juce::MidiInputCallback
{
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        const auto* bytes = message.getRawData();
        if (message.getRawDataSize() < 8)
            return;
        const auto command = bytes[4];
        if (command == 0x0f || command == 0x41 || (command == 0x10 && bytes[6] == bytes[7]))
            answered.signal();
    }
    juce::WaitableEvent answered;
};

struct Rig
{
    Rig()
    {
        instrument = ports.addInstrument (SimulatedModel::halvorn());
        for (int slot = 1; slot <= numSlots; ++slot)
            instrument->setPreset (slot, SimulatedSysex::presetNameFor (slot), slot % 19, 3);

        auto info = HalvornData::getDeviceInfo();
        info.outputId = instrument->getOutputPortInfo().identifier;
        info.inputId = instrument->getInputPortInfo().identifier;
        device = HalvornData::create (info);
        device->openPorts();

        rawOut = ports.openOutput (instrument->getOutputPortInfo().identifier);
        rawIn = ports.openInput (instrument->getInputPortInfo().identifier, listener);
        rawIn->start();

        for (int slot = 1; slot <= numSlots; ++slot)
            dumps.push_back (*instrument->getPreset (slot));
    }

    void setLatency (int ms)
    {
        auto faults = instrument->getFaults();
        faults.latencyMs = ms;
        instrument->setFaults (faults);
    }

    void rawExchange (const juce::MidiMessage& message)
    {
        listener.answered.reset();
        rawOut->sendMessageNow (message);
        listener.answered.wait (3000);
    }

    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
    std::shared_ptr<InstrumentSimulator> instrument;
    std::unique_ptr<MidiDevice> device;
    RawListener listener;
    std::unique_ptr<MidiOutputPort> rawOut;
    std::unique_ptr<MidiInputPort> rawIn;
    std::vector<std::vector<std::vector<unsigned char>>> dumps;
    CallerThread caller;
};

Rig& rig()
{
    static Rig instance;
    return instance;
}

juce::MidiMessage slotRequest (unsigned char command, int slot)
{
    const auto address = MidiSysex::getSlotNum (slot);
    return MidiSysex::buildRequest (rig().device->getInfo(), command, {address[0], address[1]});
}

void rawAcknowledgedRequest (benchmark::State& state)
{
    auto& r = rig();
    for (auto _ : state)
        r.rawExchange (slotRequest (0x14, numSlots));
}

void deviceAcknowledgedRequest (benchmark::State& state)
{
    auto& r = rig();
    for (auto _ : state)
        if (!r.device->deletePreset (numSlots, r.caller))
            state.SkipWithError ("delete failed");
}

void rawDownloadAll (benchmark::State& state)
{
    auto& r = rig();
    for (auto _ : state)
        for (int slot = 1; slot < numSlots; ++slot)
            r.rawExchange (slotRequest (0x12, slot));
    state.SetItemsProcessed (state.iterations() * (numSlots - 1));
}

void deviceDownloadAll (benchmark::State& state)
{
    auto& r = rig();
    for (auto _ : state)
        for (int slot = 1; slot < numSlots; ++slot)
            if (r.device->downloadPreset (slot, r.caller).empty())
                state.SkipWithError ("download failed");
    state.SetItemsProcessed (state.iterations() * (numSlots - 1));
}

void deviceDownloadAllLogged (benchmark::State& state)
{
    const ScopedMidiLogRecording recording;
    deviceDownloadAll (state);
}

void rawUploadAll (benchmark::State& state)
{
    auto& r = rig();
    for (auto _ : state)
        for (int slot = 1; slot < numSlots; ++slot)
            for (const auto& part : r.dumps[static_cast<size_t> (slot - 1)])
                r.rawExchange (MidiSysex::makePresetDumpMessage (r.device->getInfo(), part, slot));
    state.SetItemsProcessed (state.iterations() * (numSlots - 1));
}

void deviceUploadAll (benchmark::State& state)
{
    auto& r = rig();
    for (auto _ : state)
        for (int slot = 1; slot < numSlots; ++slot)
            if (!r.device->uploadPreset (r.dumps[static_cast<size_t> (slot - 1)], slot, r.caller))
                state.SkipWithError ("upload failed");
    state.SetItemsProcessed (state.iterations() * (numSlots - 1));
}

void deviceUploadAllLogged (benchmark::State& state)
{
    const ScopedMidiLogRecording recording;
    deviceUploadAll (state);
}

// One dump part recorded into a log of its own, as the input thread records it (its time comes
// with it from the port, as a sent message's comes from the pause's reading of the clock).
void logOneMessage (benchmark::State& state)
{
    MidiLog log;
    const ScopedMidiLogRecording recording (log);
    const auto& part = rig().dumps.front().front();
    const auto stamp = juce::Time::getMillisecondCounterHiRes();
    for (auto _ : state)
        log.record (MidiLogEntry::Direction::received, part.data(), static_cast<int> (part.size()), stamp);
    benchmark::DoNotOptimize (log.end());
}

BENCHMARK (rawAcknowledgedRequest)->Unit (benchmark::kMicrosecond)->MinTime (1.0);
BENCHMARK (deviceAcknowledgedRequest)->Unit (benchmark::kMicrosecond)->MinTime (1.0);
// A shared machine's load moves single runs by tens of percent: each is repeated and its
// quickest repetition counts.
BENCHMARK (rawDownloadAll)->Unit (benchmark::kMillisecond)->Iterations (5)->Repetitions (5);
BENCHMARK (deviceDownloadAll)->Unit (benchmark::kMillisecond)->Iterations (5)->Repetitions (5);
BENCHMARK (deviceDownloadAllLogged)->Unit (benchmark::kMillisecond)->Iterations (5)->Repetitions (5);
BENCHMARK (rawUploadAll)->Unit (benchmark::kMillisecond)->Iterations (3)->Repetitions (5);
BENCHMARK (deviceUploadAll)->Unit (benchmark::kMillisecond)->Iterations (3)->Repetitions (5);
BENCHMARK (deviceUploadAllLogged)->Unit (benchmark::kMillisecond)->Iterations (3)->Repetitions (5);
BENCHMARK (logOneMessage)->Unit (benchmark::kMicrosecond)->MinTime (0.5);

constexpr int latencyMs = 5;
constexpr double latencyLimit = 1.05;
constexpr int latencySlots = 120; // enough answers that one late wake-up does not decide the ratio

// One loop's time and the answers the instrument sent meanwhile.
struct Round
{
    double ms = 0.0;
    int answers = 0;

    // Against the instrument's own time: its answers times its latency.
    double ratio() const { return answers > 0 ? ms / (answers * latencyMs) : 0.0; }
};

// Per case, every round's ratio: the raw exchange (the simulator's own pacing), the device loop,
// and the device loop against the raw exchange of the same round.
struct LatencyRatios
{
    std::vector<double> simulator, device, deviceAgainstSimulator;
};
std::map<std::string, LatencyRatios> latencyRatios;

// `command`: the messages the instrument answers in the loop.
template <typename Loop>
Round timeRound (int command, Loop loop)
{
    auto& instrument = *rig().instrument;
    const auto before = instrument.countReceived (command);
    const auto start = std::chrono::steady_clock::now();
    loop();
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return {elapsed.count(), instrument.countReceived (command) - before};
}

// The device loop runs where the program's jobs run, on the device's transfer thread. False when
// an operation failed or the loop did not end.
template <typename Loop>
bool deviceRound (int command, Loop loop, Round& round)
{
    auto& device = *rig().device;
    std::atomic<bool> succeeded{false};
    juce::WaitableEvent ended;
    device.startTransfer (
        [&] (juce::Thread& thread)
        {
            round = timeRound (command, [&] { succeeded = loop (thread); });
            ended.signal();
        });
    const auto endedInTime = ended.wait (120000);
    device.waitForStop();
    return endedInTime && succeeded;
}

// The raw exchange on a thread of its own too, as the device loop.
template <typename Loop>
Round rawRound (int command, Loop loop)
{
    Round round;
    std::thread exchange ([&] { round = timeRound (command, loop); });
    exchange.join();
    return round;
}

// The raw exchange and the device loop take turns, each first in every other round, so that other
// work on the machine weighs on both alike.
template <typename RawLoop, typename DeviceLoop>
void atLatency (benchmark::State& state, const std::string& name, int command, RawLoop raw, DeviceLoop device)
{
    auto& r = rig();
    r.setLatency (latencyMs);
    if (!r.instrument->waitUntilIdle())
        state.SkipWithError ("the instrument did not settle");

    auto& ratios = latencyRatios[name];
    auto rawFirst = false;
    for (auto _ : state)
    {
        rawFirst = !rawFirst;
        const auto rawBefore = rawFirst ? rawRound (command, raw) : Round{};
        Round deviceTime;
        if (!deviceRound (command, device, deviceTime))
        {
            state.SkipWithError ("the device loop failed");
            break;
        }
        const auto rawTime = rawFirst ? rawBefore : rawRound (command, raw);
        ratios.simulator.push_back (rawTime.ratio());
        ratios.device.push_back (deviceTime.ratio());
        ratios.deviceAgainstSimulator.push_back (deviceTime.ratio() / rawTime.ratio());
        state.SetIterationTime (deviceTime.ms * 1e-3);
    }
    r.setLatency (0);
}

void downloadAtLatency (benchmark::State& state)
{
    auto& r = rig();
    atLatency (
        state, "DownloadAtLatency", 0x12,
        [&]
        {
            for (int slot = 1; slot <= latencySlots; ++slot)
                r.rawExchange (slotRequest (0x12, slot));
        },
        [&] (juce::Thread& thread)
        {
            for (int slot = 1; slot <= latencySlots; ++slot)
                if (r.device->downloadPreset (slot, thread).empty())
                    return false;
            return true;
        });
}

void uploadAtLatency (benchmark::State& state)
{
    auto& r = rig();
    atLatency (
        state, "UploadAtLatency", 0x13,
        [&]
        {
            for (int slot = 1; slot <= latencySlots / 3; ++slot)
                for (const auto& part : r.dumps[static_cast<size_t> (slot - 1)])
                    r.rawExchange (MidiSysex::makePresetDumpMessage (r.device->getInfo(), part, slot));
        },
        [&] (juce::Thread& thread)
        {
            for (int slot = 1; slot <= latencySlots / 3; ++slot)
                if (!r.device->uploadPreset (r.dumps[static_cast<size_t> (slot - 1)], slot, thread))
                    return false;
            return true;
        });
}

BENCHMARK (downloadAtLatency)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (7);
BENCHMARK (uploadAtLatency)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (7);

double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// Keeps each benchmark's quickest real time per iteration so that the overheads can be printed.
class RecordingReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
        {
            if (run.run_type == Run::RT_Aggregate)
                continue;
            const auto time =
                run.GetAdjustedRealTime() / (run.time_unit == benchmark::kMillisecond ? 1e3 : 1e6);
            cpuSeconds[run.run_name.function_name] =
                run.GetAdjustedCPUTime() / (run.time_unit == benchmark::kMillisecond ? 1e3 : 1e6);
            const auto found = seconds.find (run.run_name.function_name);
            if (found == seconds.end() || time < found->second)
                seconds[run.run_name.function_name] = time;
        }
        ConsoleReporter::ReportRuns (runs);
    }

    std::map<std::string, double> seconds;
    std::map<std::string, double> cpuSeconds; // of the last run
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    auto overhead = [&] (const std::string& name, double requestsPerIteration)
    {
        const auto device = reporter.seconds["device" + name];
        const auto raw = reporter.seconds["raw" + name];
        if (raw <= 0.0)
            return;
        std::printf ("%-22s device %9.3f ms, raw %9.3f ms, ratio %.2f, overhead per request %.1f us\n",
                     name.c_str(), device * 1e3, raw * 1e3, device / raw,
                     (device - raw) / requestsPerIteration * 1e6);
    };
    overhead ("AcknowledgedRequest", 1.0);
    overhead ("DownloadAll", numSlots - 1);
    overhead ("UploadAll", (numSlots - 1) * 3.0);

    // The log's cost: the whole transfer with it recording against without, and one recording's
    // time against one slot's exchange (a download is a request and three parts, an upload three
    // stores and their acknowledgements).
    // One recording on its own thread: its processor time is its cost, whatever else the machine runs.
    const auto oneRecord = reporter.cpuSeconds["logOneMessage"];
    auto logCost = [&] (const std::string& name, double messagesPerSlot)
    {
        const auto plain = reporter.seconds["device" + name];
        const auto logged = reporter.seconds["device" + name + "Logged"];
        if (plain <= 0.0 || logged <= 0.0)
            return;
        const auto perSlot = plain / (numSlots - 1);
        std::printf ("MIDI log, %-12s logged %9.3f ms, not logged %9.3f ms, ratio %.4f; "
                     "recording per slot %.2f us = %.3f %% of the slot's exchange\n",
                     name.c_str(), logged * 1e3, plain * 1e3, logged / plain,
                     oneRecord * messagesPerSlot * 1e6, oneRecord * messagesPerSlot / perSlot * 100.0);
    };
    logCost ("DownloadAll", 4.0);
    logCost ("UploadAll", 6.0);

    // Load on the machine only ever adds time: the quickest round is the one nearest the
    // program's own pace, as for the figures above.
    for (const auto& [name, ratios] : latencyRatios)
    {
        auto print = [&] (const char* what, const std::vector<double>& values)
        {
            if (values.empty())
                return;
            const auto quickest = *std::min_element (values.begin(), values.end());
            std::printf (
                "%-18s %-10s at %d ms per answer: quickest round %.3f x the answers' time (limit %.2f) "
                "%s, %.0f us per answer over; median %.3f, slowest %.3f of %zu rounds\n",
                name.c_str(), what, latencyMs, quickest, latencyLimit,
                quickest <= latencyLimit ? "within limit" : "OVER LIMIT", (quickest - 1.0) * latencyMs * 1e3,
                median (values), *std::max_element (values.begin(), values.end()), values.size());
        };
        print ("simulator", ratios.simulator);
        print ("device", ratios.device);
        if (!ratios.deviceAgainstSimulator.empty())
            std::printf ("%-18s device loop against the raw exchange of the same round: median %.3f\n",
                         name.c_str(), median (ratios.deviceAgainstSimulator));
    }
    benchmark::Shutdown();
    return 0;
}
