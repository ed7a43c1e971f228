// Uploading 359 presets from a library folder through the whole program: the editor's upload
// (plan, runner, job, file reads, snapshot record, one Device pane row per slot, completion) into
// the empty slots of a zero-latency Halvorn, timed next to the device's own upload and read-back
// of the same presets in the same run (the program verifies every store), so that the difference
// is the program's overhead per preset (limit 1 ms). Then the upload job over 100 filled slots with and
// without keeping what it replaces, at no latency (limit 3 times) and at 5 ms per answer (limit 1.3
// times): keeping costs one download per overwritten slot and the disk.
#include "AppDriver.h"
#include "FigureReporter.h"
#include "QuietSink.h"
#include "ui/WindowManagerAtoms.h"

#include "core/jobs/UploadJob.h"
#include "core/library/SafeFileWrite.h"
#include "core/protocol/MidiSysex.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>

namespace
{
using namespace AppDriver;

constexpr int kPresets = 359;
constexpr int kOverwritten = 100;
constexpr int kTimeoutMs = 120000;
constexpr double kOverheadLimitMs = 1.0;
constexpr unsigned char kDumpRequest = 0x12;

using Dump = std::vector<std::vector<unsigned char>>;

// An empty Halvorn, a library folder of 359 presets (names without a slot prefix, so the upload
// fills the first empty slots), and the program connected to the instrument.
struct Rig
{
    Rig()
    {
        instrument = ports.addInstrument (SimulatedModel::halvorn());
        writeLibrary();

        app = std::make_unique<App> (
            [this] (TessaryAudioProcessor& processor)
            { processor.getSettings().defaultLibraryFolder = folder.getFullPathName(); });
        ready = app->waitUntilReady (ports);

        // The device loop sends the same presets as the program, in the program's order.
        for (const auto& preset : editor().getLibraryPane().getLibrary())
        {
            juce::MemoryBlock bytes;
            preset.file.loadFileAsData (bytes);
            dumps.push_back (MidiSysex::parseMessages (bytes));
        }
    }

    void writeLibrary()
    {
        const auto model = SimulatedModel::halvorn();
        for (int n = 0; n < kPresets; ++n)
        {
            const auto name = SimulatedSysex::presetNameFor (n);
            juce::MemoryBlock bytes;
            for (const auto& part : SimulatedSysex::makePreset (model, name, n % model.numCategories,
                                                                2 + n % 3, static_cast<uint32_t> (n)))
                bytes.append (part.data(), part.size());

            folder.getChildFile (juce::File::createLegalFileName (name) + " " + juce::String (n) + ".syx")
                .replaceWithData (bytes.getData(), bytes.getSize());
        }
    }

    TessaryAudioProcessorEditor& editor() { return app->getEditor(); }

    // Every slot empty again, on the instrument and in what the program knows of it.
    void emptyInstrument()
    {
        auto& device = app->getDevice();
        for (int slot = 1; slot <= device.getInfo().numSlots; ++slot)
            instrument->clearSlot (slot);
        device.getData().clear();
        editor().getDevicePane().setDevice (device.getData().getSlotList());
        editor().getDevicePane().clearSelection();
        editor().updateActionStates();
    }

    // Every library preset through the editor, as a user selects them and presses Upload, until
    // the status line reports the end. Milliseconds, or negative when it did not end as it should.
    double appUpload()
    {
        auto& pane = editor().getLibraryPane();
        juce::SparseSet<int> rows;
        rows.addRange ({0, pane.filteredLibrary.size()});
        pane.getList().setSelectedRows (rows);

        juce::Array<int> slots;
        for (int slot = 1; slot <= kPresets; ++slot)
            slots.add (slot);
        const auto expected =
            buildUploadStatusString (slots, kPresets, editor().getConnection().getCurrentDevice().name);

        const auto start = Clock::now();
        editor().doUpload();
        const auto ended = App::pumpUntil (
            [&] { return !editor().getTransfers().transferRunning() && app->status() == expected; },
            kTimeoutMs);
        const auto ms = millisecondsSince (start);

        for (int slot = 1; slot <= kPresets; ++slot)
            if (instrument->getPreset (slot) != dumps[static_cast<size_t> (slot - 1)])
                return -1.0;
        return ended ? ms : -1.0;
    }

    // The device's own upload of the same presets to the same slots in a loop on a thread.
    double rawUpload()
    {
        auto& device = app->getDevice();
        std::atomic<bool> allStored{true};
        LoopThread loop (
            [&] (juce::Thread& thread)
            {
                // Each store read back as the program verifies it, so that the difference stays
                // the program's overhead.
                for (int slot = 1; slot <= kPresets; ++slot)
                    if (!device.uploadPreset (dumps[static_cast<size_t> (slot - 1)], slot, thread) ||
                        device.downloadPreset (slot, thread).empty())
                        allStored = false;
            });
        const auto ms = loop.runAndWait (kTimeoutMs);
        return allStored ? ms : -1.0;
    }

    TemporaryHome home;
    juce::File folder = home.libraryFolder();
    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
    std::shared_ptr<InstrumentSimulator> instrument;
    std::unique_ptr<App> app;
    bool ready = false;
    std::vector<Dump> dumps;
};

std::unique_ptr<Rig> rigInstance;

Rig& rig()
{
    if (rigInstance == nullptr)
        rigInstance = std::make_unique<Rig>();
    return *rigInstance;
}

bool checkReady (benchmark::State& state, Rig& r)
{
    if (r.ready && r.dumps.size() == kPresets)
        return true;
    state.SkipWithError ("the program did not connect to the instrument or list the library");
    return false;
}

// Program and device loop taken turn about in every iteration, so that other work on the machine
// weighs on both alike.
void BM_UploadAgainstDevice (benchmark::State& state)
{
    auto& r = rig();
    if (!checkReady (state, r))
        return;

    std::vector<double> appTimes, rawTimes, overheads, busy, idle;
    bool appFirst = false;
    BusyWatch watch;

    for (auto _ : state)
    {
        appFirst = !appFirst;
        const auto rawBefore = appFirst ? 0.0 : r.rawUpload();

        r.emptyInstrument();
        App::pump (100); // the emptied Device pane drawn before the click
        watch.start();
        const auto app = r.appUpload();
        busy.push_back (watch.stop());

        // The same watch over the same time with the program idle: what the machine alone costs.
        watch.start();
        App::pump (static_cast<int> (std::min (std::max (app, 100.0), 3000.0)));
        idle.push_back (watch.stop());

        const auto raw = appFirst ? r.rawUpload() : rawBefore;
        if (app < 0.0 || raw < 0.0)
        {
            state.SkipWithError (app < 0.0 ? "the upload did not complete" : "the device loop failed");
            break;
        }

        appTimes.push_back (app);
        rawTimes.push_back (raw);
        overheads.push_back ((app - raw) / kPresets);
        state.SetIterationTime (app / 1000.0);
    }

    state.counters["presets"] = kPresets;
    state.counters["app_ms"] = median (appTimes);
    state.counters["device_ms"] = median (rawTimes);
    state.counters["overhead_ms"] = median (overheads);
    state.counters["overhead_ratio"] = median (overheads) / kOverheadLimitMs;
    state.counters["busy_ms"] = busy.empty() ? 0.0 : *std::max_element (busy.begin(), busy.end());
    state.counters["busy_median_ms"] = median (busy);
    state.counters["idle_busy_ms"] = idle.empty() ? 0.0 : *std::max_element (idle.begin(), idle.end());
    state.counters["idle_median_ms"] = median (idle);
}

// The upload job over 100 filled slots on a thread, as the runner starts it, with the snapshot
// store on (what each slot held is downloaded and kept first) and off, at the instrument's own
// speed and at 5 ms per answer. The program's own device is used while the program is idle.
// Keeping costs one download per overwritten slot and the disk; the limits are 3 times the time
// without at no latency and 1.3 times at 5 ms.
void BM_SnapshotsAgainstNone (benchmark::State& state)
{
    auto& r = rig();
    if (!checkReady (state, r))
        return;

    const auto latencyMs = static_cast<int> (state.range (0));
    auto& device = r.app->getDevice();
    const auto& library = r.editor().getLibraryPane().getLibrary();
    UploadRequest request;
    for (int i = 0; i < kOverwritten; ++i)
    {
        request.presets.add (library[i]);
        request.slots.add (i + 1);
    }
    request.model = device.getInfo();
    request.startStableId = r.editor().getConnection().getCurrentDevice().stableId;
    const auto target = snapshotTargetFor (request.startStableId);

    // Filled slots, on the instrument and in the program's list, which the snapshots go by. The
    // list follows each job's writes, as the window's does, so that every run keeps what the
    // instrument holds rather than asking again for names it no longer has.
    r.emptyInstrument();
    r.instrument->fillWithPresets (kOverwritten);
    const auto listAsOnTheInstrument = [&]
    {
        for (int slot = 1; slot <= kOverwritten; ++slot)
            device.getData().setPreset (slot, r.instrument->getSlotName (slot),
                                        r.instrument->getSlotCategory (slot));
    };
    listAsOnTheInstrument();

    const auto setLatency = [&] (int ms)
    {
        auto faults = r.instrument->getFaults();
        faults.latencyMs = ms;
        r.instrument->setFaults (faults);
    };
    setLatency (latencyMs);

    QuietSink sink;
    PromptChannel prompts;
    const auto runJob = [&] (bool keep, int& downloads)
    {
        auto job = request;
        job.snapshots = keep ? std::optional<SnapshotTarget> (target) : std::nullopt;
        UploadOutcome outcome;
        const auto before = r.instrument->countReceived (kDumpRequest);
        LoopThread loop (
            [&] (juce::Thread& thread)
            {
                JobContext context{device, sink, prompts, thread};
                outcome = runUploadJob (context, job);
            });
        const auto ms = loop.runAndWait (kTimeoutMs);
        downloads = r.instrument->countReceived (kDumpRequest) - before;
        listAsOnTheInstrument();
        return outcome.uploadedSlots.size() == kOverwritten && outcome.notKept == 0 ? ms : -1.0;
    };

    // The extra downloads alone, as the device does them: what keeping would cost with a free store.
    const auto downloadOnly = [&]
    {
        std::atomic<bool> allArrived{true};
        LoopThread loop (
            [&] (juce::Thread& thread)
            {
                for (int slot = 1; slot <= kOverwritten; ++slot)
                    if (device.downloadPreset (slot, thread).empty())
                        allArrived = false;
            });
        const auto ms = loop.runAndWait (kTimeoutMs);
        return allArrived ? ms : -1.0;
    };

    // The disk's part alone: as many new files as the store keeps, written, synced together and
    // renamed, then their folder synced, as the store does with nothing else to do.
    const auto diskOnly = [&]
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("tessary-bench-disk-" + juce::Uuid().toDashedString());
        folder.createDirectory();
        const std::vector<unsigned char> bytes (700, 0x11);
        const auto start = Clock::now();
        std::vector<std::unique_ptr<PendingFile>> files;
        std::vector<PendingFile*> toSync;
        for (int i = 0; i < kOverwritten; ++i)
        {
            files.push_back (std::make_unique<PendingFile> (folder.getChildFile (juce::String (i) + ".syx"),
                                                            bytes.data(), bytes.size()));
            toSync.push_back (files.back().get());
        }
        syncTogether (toSync);
        auto placed = true;
        for (auto& file : files)
            placed = file->putInPlace() && placed;
        syncFolder (folder);
        const auto ms = millisecondsSince (start);
        folder.deleteRecursively();
        return placed ? ms : -1.0;
    };

    std::vector<double> withTimes, withoutTimes, downloadTimes, diskTimes, ratios, floors, diskFloors;
    int downloadsWith = 0, downloadsWithout = 0;
    bool keepFirst = false;

    for (auto _ : state)
    {
        keepFirst = !keepFirst;
        const auto before = keepFirst ? 0.0 : runJob (false, downloadsWithout);
        const auto with = runJob (true, downloadsWith);
        const auto without = keepFirst ? runJob (false, downloadsWithout) : before;
        const auto downloads = downloadOnly();
        const auto disk = diskOnly();
        if (with < 0.0 || without < 0.0 || downloads < 0.0 || disk < 0.0)
        {
            state.SkipWithError ("an upload job did not store every preset");
            break;
        }

        withTimes.push_back (with);
        withoutTimes.push_back (without);
        downloadTimes.push_back (downloads);
        diskTimes.push_back (disk);
        ratios.push_back (with / without);
        floors.push_back ((without + downloads) / without);
        diskFloors.push_back ((without + downloads + disk) / without);
        state.SetIterationTime (with / 1000.0);
    }
    setLatency (0);

    // One set of figures per latency, side by side in the report.
    const auto at = "_" + std::to_string (latencyMs);
    state.counters["slots"] = kOverwritten;
    state.counters["with_ms" + at] = median (withTimes);
    state.counters["without_ms" + at] = median (withoutTimes);
    state.counters["downloads_ms" + at] = median (downloadTimes);
    state.counters["ratio" + at] = median (ratios);
    state.counters["floor" + at] = median (floors);
    state.counters["disk_ms" + at] = median (diskTimes);
    state.counters["disk_floor" + at] = median (diskFloors);
    state.counters["downloads_with" + at] = downloadsWith;
    state.counters["downloads_without" + at] = downloadsWithout;
}

BENCHMARK (BM_UploadAgainstDevice)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (6);
BENCHMARK (BM_SnapshotsAgainstNone)->Arg (0)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (6);
BENCHMARK (BM_SnapshotsAgainstNone)->Arg (5)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (3);

void printFigures (std::map<std::string, std::map<std::string, double>>& figures)
{
    if (auto& f = figures["BM_UploadAgainstDevice"]; !f.empty())
        std::printf (
            "upload of %.0f presets through the program %.1f ms, device loop %.1f ms: overhead %.3f ms "
            "per preset (limit %.1f ms, ratio %.2f) %s; longest busy stretch of the message thread, "
            "median of iterations %.1f ms (limit 16 ms, ratio %.2f) %s, longest of all %.1f ms; idle, same "
            "run: median %.1f ms, longest %.1f ms\n",
            f["presets"], f["app_ms"], f["device_ms"], f["overhead_ms"], kOverheadLimitMs,
            f["overhead_ratio"], f["overhead_ratio"] <= 1.0 ? "within limit" : "OVER LIMIT",
            f["busy_median_ms"], f["busy_median_ms"] / 16.0,
            f["busy_median_ms"] <= 16.0 ? "within limit" : "OVER LIMIT", f["busy_ms"], f["idle_median_ms"],
            f["idle_busy_ms"]);

    if (auto& f = figures["BM_SnapshotsAgainstNone"]; !f.empty())
        for (const auto& [latency, limit] :
             {std::pair<int, double> (0, 3.0), std::pair<int, double> (5, 1.3)})
        {
            const auto at = "_" + std::to_string (latency);
            if (f.count ("ratio" + at) == 0)
                continue;
            std::printf (
                "upload job over %.0f filled slots at %d ms per answer: keeping what it replaces %.1f ms "
                "(%.0f downloads), without %.1f ms (%.0f downloads): ratio %.2f (limit %.1f) %s; the "
                "downloads alone take %.1f ms, so a store that cost nothing would give %.2f; syncing %.0f "
                "new files as the store does takes %.1f ms, so a store that only synced would give %.2f\n",
                f["slots"], latency, f["with_ms" + at], f["downloads_with" + at], f["without_ms" + at],
                f["downloads_without" + at], f["ratio" + at], limit,
                f["ratio" + at] <= limit ? "within limit" : "OVER LIMIT", f["downloads_ms" + at],
                f["floor" + at], f["slots"], f["disk_ms" + at], f["disk_floor" + at]);
        }
}
} // namespace

int main (int argc, char** argv)
{
    createWindowManagerAtoms();
    ignoreXErrors();
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    printFigures (reporter.figures);

    rigInstance.reset();
    benchmark::Shutdown();
    return 0;
}
