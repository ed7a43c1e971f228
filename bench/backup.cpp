// A whole-instrument backup against a zero-latency simulated instrument, next to the raw device
// download loop of the same slots in the same run: the difference is what the backup adds per
// preset (file name, safe write with its syncs, read-back and comparison, reporting).
//
// The files go to the system's temporary folder, or to $TESSARY_BENCH_DIR (e.g. /dev/shm to leave
// the disk's sync cost out).
#include "core/jobs/BackupJob.h"
#include "core/library/SafeFileWrite.h"
#include "core/models/HalvornModel.h"
#include "sim/VirtualMidiPorts.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>

namespace
{
constexpr int numSlots = 360;

// A thread object that is never started: the job only asks it whether to stop.
struct CallerThread final : juce::Thread
{
    CallerThread()
        : juce::Thread ("bench")
    {
    }
    void run() override {}
};

struct SilentSink final : TransferSink
{
    void askOverwrite (int, const juce::String&, int) override {}
};

juce::File benchRoot()
{
    if (const char* dir = std::getenv ("TESSARY_BENCH_DIR"))
        return juce::File (dir);
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}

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
        info.stableId = info.outputId;
        device = HalvornData::create (info);
        device->openPorts();

        device->requestNames (1, numSlots);
        for (int i = 0; i < 500 && !device->isNameListLoaded(); ++i)
            juce::Thread::sleep (10);
        slots = device->getData().getSlotList();

        for (int slot = 1; slot <= numSlots; ++slot)
        {
            juce::MemoryBlock bytes;
            const auto parts = instrument->getPreset (slot);
            for (const auto& part : *parts)
                bytes.append (part.data(), part.size());
            files.push_back (bytes);
        }
    }

    ~Rig() { root.deleteRecursively(); }

    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
    std::shared_ptr<InstrumentSimulator> instrument;
    std::unique_ptr<MidiDevice> device;
    juce::Array<DeviceSlot> slots;
    std::vector<juce::MemoryBlock> files; // each slot's preset as its file holds it
    CallerThread caller;
    SilentSink sink;
    PromptChannel prompts;
    juce::File root = benchRoot().getChildFile ("tessary-bench-backup-" + juce::Uuid().toDashedString());
};

Rig& rig()
{
    static Rig instance;
    return instance;
}

void rawDownloadAll (benchmark::State& state)
{
    auto& r = rig();
    for (auto _ : state)
        for (int slot = 1; slot <= numSlots; ++slot)
            if (r.device->downloadPreset (slot, r.caller).empty())
                state.SkipWithError ("download failed");
    state.SetItemsProcessed (state.iterations() * numSlots);
}

// The part of the backup's cost that is the disk's: the same files written safely (each synced,
// then its folder), with nothing received, read back or compared.
void safeWriteAll (benchmark::State& state)
{
    auto& r = rig();
    int run = 0;
    for (auto _ : state)
    {
        const auto folder = r.root.getChildFile ("write-" + juce::String (run++));
        folder.createDirectory();
        for (int slot = 1; slot <= numSlots; ++slot)
            if (!writeFileSafely (folder.getChildFile (juce::String (slot) + ".syx"),
                                  r.files[static_cast<size_t> (slot - 1)]))
                state.SkipWithError ("write failed");
    }
    state.SetItemsProcessed (state.iterations() * numSlots);
}

void backupAll (benchmark::State& state)
{
    auto& r = rig();
    int run = 0;
    for (auto _ : state)
    {
        // Each run into a new folder, as a backup does.
        const auto request = makeBackupRequest (r.slots, r.root.getChildFile (juce::String (run++)), true,
                                                "Halvorn", r.device->getInfo().stableId);
        JobContext context{*r.device, r.sink, r.prompts, r.caller};
        const auto outcome = runBackupJob (context, request);
        if (outcome.saved != numSlots || !outcome.failures.empty())
            state.SkipWithError ("backup incomplete");
    }
    state.SetItemsProcessed (state.iterations() * numSlots);
}

BENCHMARK (rawDownloadAll)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (safeWriteAll)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (backupAll)->Unit (benchmark::kMillisecond)->Iterations (5);

// Keeps each benchmark's real time per iteration so that the overhead can be printed.
class RecordingReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            seconds[run.run_name.function_name] = run.GetAdjustedRealTime() / 1e3;
        ConsoleReporter::ReportRuns (runs);
    }

    std::map<std::string, double> seconds;
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    const auto backup = reporter.seconds["backupAll"];
    const auto raw = reporter.seconds["rawDownloadAll"];
    const auto write = reporter.seconds["safeWriteAll"];
    if (raw > 0.0)
    {
        constexpr double limitMs = 0.5;
        const auto perPresetMs = (backup - raw) / numSlots * 1e3;
        std::printf ("backup of %d slots into %s: %.1f ms, raw download %.1f ms, ratio %.2f\n", numSlots,
                     benchRoot().getFullPathName().toRawUTF8(), backup * 1e3, raw * 1e3, backup / raw);
        std::printf ("overhead per preset (write, sync, read-back, compare) %.3f ms, %.2f of the %.1f ms "
                     "limit %s\n",
                     perPresetMs, perPresetMs / limitMs, limitMs,
                     perPresetMs <= limitMs ? "within limit" : "OVER LIMIT");
        std::printf ("  the same files written one at a time, each synced with its folder: %.3f ms each\n",
                     write / numSlots * 1e3);
    }
    rig().root.deleteRecursively();
    benchmark::Shutdown();
    return 0;
}
