// The cost of proving device writes: the upload job storing 24 presets into empty slots of a
// Halvorn that answers every message 5 ms late, with "Verify Device Writes" on (each slot read
// back and compared) and off, taken turn about in the same run. The figure is the ratio
// verified / unverified; a read-back costs one more round trip per preset, so close to 2x is
// expected for short presets and less for presets of many parts.
#include "AppDriver.h"
#include "QuietSink.h"

#include "core/jobs/UploadJob.h"
#include "core/models/HalvornModel.h"
#include "core/protocol/MidiSysex.h"
#include "sim/VirtualMidiPorts.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kPresets = 24;
constexpr int kFirstSlot = 101;
constexpr int kLatencyMs = 5;
constexpr int kTimeoutMs = 60000;

struct Rig
{
    Rig()
    {
        folder.createDirectory();
        instrument = ports.addInstrument (SimulatedModel::halvorn());
        InstrumentSimulator::Faults faults;
        faults.latencyMs = kLatencyMs;
        instrument->setFaults (faults);

        auto info = HalvornData::getDeviceInfo();
        info.outputId = instrument->getOutputPortInfo().identifier;
        info.inputId = instrument->getInputPortInfo().identifier;
        info.stableId = info.outputId;
        device = HalvornData::create (info);
        ready = device->openPorts();

        const auto model = SimulatedModel::halvorn();
        for (int n = 0; n < kPresets; ++n)
        {
            juce::MemoryBlock bytes;
            for (const auto& part : SimulatedSysex::makePreset (model, SimulatedSysex::presetNameFor (n), 1,
                                                                1 + n % 3, static_cast<uint32_t> (n)))
                bytes.append (part.data(), part.size());
            const auto file = folder.getChildFile ("P" + juce::String (n) + ".syx");
            file.replaceWithData (bytes.getData(), bytes.getSize());
            request.presets.add (MidiSysex::makeLibraryPreset (device->getInfo(), file));
            request.slots.add (kFirstSlot + n);
        }
        request.model = device->getInfo();
    }

    ~Rig() { folder.deleteRecursively(); }

    // Milliseconds for one upload, or -1 when not every preset was stored.
    double upload (bool verify)
    {
        for (int n = 0; n < kPresets; ++n)
            instrument->clearSlot (kFirstSlot + n);

        UploadOutcome outcome;
        juce::WaitableEvent done;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        device->startTransfer (
            [&] (juce::Thread& thread)
            {
                JobContext context{*device, sink, prompts, thread, verify};
                outcome = runUploadJob (context, request);
                done.signal();
            });
        const auto ended = done.wait (kTimeoutMs);
        const auto ms = juce::Time::getMillisecondCounterHiRes() - start;
        device->waitForStop();
        return ended && outcome.uploadedSlots.size() == kPresets ? ms : -1.0;
    }

    AppDriver::TemporaryHome home;
    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
    std::shared_ptr<InstrumentSimulator> instrument;
    juce::File folder = juce::File::createTempFile ("verified-upload");
    QuietSink sink;
    PromptChannel prompts;
    UploadRequest request;
    std::unique_ptr<MidiDevice> device;
    bool ready = false;
};

void BM_VerifiedAgainstUnverified (benchmark::State& state)
{
    Rig rig;
    if (!rig.ready)
    {
        state.SkipWithError ("the simulated Halvorn did not open");
        return;
    }

    std::vector<double> verified, unverified, ratios;
    bool verifiedFirst = false;
    for (auto _ : state)
    {
        verifiedFirst = !verifiedFirst;
        const auto first = rig.upload (verifiedFirst);
        const auto second = rig.upload (!verifiedFirst);
        const auto with = verifiedFirst ? first : second;
        const auto without = verifiedFirst ? second : first;
        if (with < 0.0 || without < 0.0)
        {
            state.SkipWithError ("an upload did not store every preset");
            break;
        }
        verified.push_back (with);
        unverified.push_back (without);
        ratios.push_back (with / without);
        state.SetIterationTime (with / 1000.0);
    }

    state.counters["presets"] = kPresets;
    state.counters["latency_ms"] = kLatencyMs;
    state.counters["verified_ms"] = AppDriver::median (verified);
    state.counters["unverified_ms"] = AppDriver::median (unverified);
    state.counters["ratio"] = AppDriver::median (ratios);
}
} // namespace

BENCHMARK (BM_VerifiedAgainstUnverified)->UseManualTime()->Iterations (5)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
