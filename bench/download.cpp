// Downloading every filled slot of a 360-slot Halvorn through the whole program: the editor's
// download (runner, job, safe file writes, one Library pane row per preset over a folder that
// already holds 10,000 presets, completion), timed next to the device's own download loop of the
// same slots in the same run, so that the difference is the program's overhead per preset
// (limit 2 ms). Alongside: the longest stretch the message thread was busy while the download ran
// (limit one 16 ms frame), whether the per-preset row update reads the folder again, and the whole
// time at 5 ms per answer against the instrument's own (limit 5 % more).
#include "AppDriver.h"
#include "FigureReporter.h"
#include "core/library/PresetFileNames.h"
#include "ui/WindowManagerAtoms.h"

#include "core/jobs/DownloadJob.h"
#include "core/library/PresetFiles.h"
#include "core/models/HalvornModel.h"
#include "core/protocol/MidiSysex.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>
#include <unordered_set>

namespace
{
using namespace AppDriver;

constexpr int kSlots = 360;
constexpr int kLibraryPresets = 10000;
constexpr int kLatencyMs = 5;
constexpr int kTimeoutMs = 120000;
constexpr double kOverheadLimitMs = 2.0;
constexpr double kFrameMs = 16.0;
constexpr double kLatencyLimit = 1.05;
constexpr unsigned char kDumpRequest = 0x12;

// Processor time of the whole program (every thread, user and system), in milliseconds.
double processCpuMilliseconds()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    const auto ms = [] (const timeval& t)
    { return static_cast<double> (t.tv_sec) * 1e3 + static_cast<double> (t.tv_usec) * 1e-3; };
    return ms (usage.ru_utime) + ms (usage.ru_stime);
}

// Which files of a folder get opened, through inotify. A scan of the library opens every preset
// file in it; saving a downloaded preset opens only that preset's own file.
class OpenedFiles
{
public:
    explicit OpenedFiles (const juce::File& folder)
        : fd (inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd >= 0)
            watch = inotify_add_watch (fd, folder.getFullPathName().toRawUTF8(), IN_OPEN);
    }

    ~OpenedFiles()
    {
        if (fd >= 0)
            ::close (fd);
    }

    OpenedFiles (const OpenedFiles&) = delete;
    OpenedFiles& operator= (const OpenedFiles&) = delete;

    bool isWatching() const { return fd >= 0 && watch >= 0; }

    // How many of these files were opened since the last call. When the kernel dropped events, the
    // count is unknown but certainly large: `overflowed` is set.
    int countOpened (const std::unordered_set<std::string>& names, bool& overflowed)
    {
        alignas (inotify_event) char buffer[64 * 1024];
        int count = 0;

        for (;;)
        {
            const auto length = ::read (fd, buffer, sizeof (buffer));
            if (length <= 0)
                return count;

            for (ssize_t offset = 0; offset < length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (buffer + offset);
                if ((event->mask & IN_Q_OVERFLOW) != 0)
                    overflowed = true;
                else if (event->len > 0 && (event->mask & IN_ISDIR) == 0 && names.count (event->name) > 0)
                    ++count;
                offset += static_cast<ssize_t> (sizeof (inotify_event) + event->len);
            }
        }
    }

private:
    int fd = -1;
    int watch = -1;
};

// A Halvorn with every slot filled, a library folder of 10,000 presets shown in the Library pane,
// and the program connected to the instrument. Downloads are saved with the slot prefix, so their
// file names never meet the library's.
struct Rig
{
    Rig()
    {
        instrument = ports.addInstrument (SimulatedModel::halvorn());
        instrument->fillWithPresets (kSlots);
        writeLibrary();

        app = std::make_unique<App> (
            [this] (TessaryAudioProcessor& processor)
            {
                processor.getSettings().addSlotNumPrefix = true;
                processor.getSettings().defaultLibraryFolder = folder.getFullPathName();
            });
        ready = app->waitUntilReady (ports) && app->waitUntilLibraryRead (kTimeoutMs);

        for (const auto& slot : app->getEditor().getDevicePane().getDevice())
            if (!slot.isEmpty())
                filledSlots.add (slot.slot);
    }

    void writeLibrary()
    {
        const auto model = SimulatedModel::halvorn();
        for (int n = 0; n < kLibraryPresets; ++n)
        {
            const auto name = SimulatedSysex::presetNameFor (n);
            juce::MemoryBlock bytes;
            for (const auto& part : SimulatedSysex::makePreset (model, name, n % model.numCategories,
                                                                2 + n % 3, static_cast<uint32_t> (n)))
                bytes.append (part.data(), part.size());

            const auto file = folder.getChildFile (juce::String::formatted ("lib%05d ", n) +
                                                   juce::File::createLegalFileName (name) + ".syx");
            file.replaceWithData (bytes.getData(), bytes.getSize());
            libraryNames.insert (file.getFileName().toStdString());
        }
    }

    TessaryAudioProcessorEditor& editor() { return app->getEditor(); }

    // Back to the library alone: the downloaded files go and the pane is filled from the folder
    // (read off the message thread, as the folder is large) and drawn, before the next click.
    void removeDownloads()
    {
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
            if (libraryNames.count (file.getFileName().toStdString()) == 0)
                file.deleteFile();
        editor().rebuildLibraryFromFolder (folder.getFullPathName());
        app->waitUntilLibraryRead (kTimeoutMs);
        App::pump (100);
    }

    int countDownloads() const
    {
        return folder.getNumberOfChildFiles (juce::File::findFiles, "*.syx") - kLibraryPresets;
    }

    struct Timing
    {
        double ms = -1.0;          // until the status line reported the end; negative when it did not
        double savedMs = -1.0;     // until the job had written the last file
        double windowCpuMs = 0.0;  // CPU time of the message thread meanwhile
        double processCpuMs = 0.0; // CPU time of every thread of the program meanwhile
    };

    // Every filled slot through the editor, as a user selects them and presses Download, until the
    // status line reports the end. A thread watches for the last file, which tells the job's own
    // time from the time the window took to catch up with it.
    Timing appDownload (BusyWatch* watch = nullptr)
    {
        auto& devicePane = editor().getDevicePane();
        devicePane.selectAllFilled();
        const auto expected = "Downloaded " + countOfPresets (filledSlots.size()) + " to library";
        juce::File lastFile;
        for (const auto& slot : devicePane.getDevice())
            if (slot.slot == filledSlots.getLast())
                lastFile = folder.getChildFile (
                    PresetFileNames::downloadFileName (slot.slot, slot.name.trimEnd(), true));

        const auto cpuBefore = threadCpuMilliseconds();
        const auto processBefore = processCpuMilliseconds();
        const auto start = Clock::now();
        std::atomic<double> savedMs{-1.0};
        LoopThread watchLastFile (
            [&] (juce::Thread& thread)
            {
                while (!thread.threadShouldExit() && !lastFile.existsAsFile())
                    juce::Thread::sleep (1);
                savedMs = millisecondsSince (start);
            });
        watchLastFile.startThread();

        if (watch != nullptr)
            watch->noteClick();
        editor().doDownload();
        const auto ended = App::pumpUntil ([&] { return app->status() == expected; }, kTimeoutMs);
        // The checks below list a folder of thousands of files: not the program's stretch.
        if (watch != nullptr)
            watch->stop();
        const auto ms = millisecondsSince (start);
        const auto windowCpuMs = threadCpuMilliseconds() - cpuBefore;
        const auto processCpuMs = processCpuMilliseconds() - processBefore;
        watchLastFile.stopThread (1000);

        const auto complete =
            ended && countDownloads() == filledSlots.size() &&
            editor().getLibraryPane().getLibrary().size() == kLibraryPresets + filledSlots.size();
        return complete ? Timing{ms, savedMs, windowCpuMs, processCpuMs} : Timing{};
    }

    // The device's own download of the same slots in a loop on a thread, with nothing saved.
    double rawDownload()
    {
        auto& device = app->getDevice();
        std::atomic<bool> allArrived{true};
        LoopThread loop (
            [&] (juce::Thread& thread)
            {
                for (const auto slot : filledSlots)
                    if (device.downloadPreset (slot, thread).empty())
                        allArrived = false;
            });
        const auto processBefore = processCpuMilliseconds();
        const auto ms = loop.runAndWait (kTimeoutMs);
        lastRawProcessCpuMs = processCpuMilliseconds() - processBefore;
        return allArrived ? ms : -1.0;
    }

    void setLatency (int ms)
    {
        auto faults = instrument->getFaults();
        faults.latencyMs = ms;
        instrument->setFaults (faults);
    }

    TemporaryHome home;
    juce::File folder = home.libraryFolder();
    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
    std::shared_ptr<InstrumentSimulator> instrument;
    std::unordered_set<std::string> libraryNames;
    std::unique_ptr<App> app;
    bool ready = false;
    juce::Array<int> filledSlots;
    double lastRawProcessCpuMs = 0.0; // the program's processor time during the last device loop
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
    if (r.ready && r.filledSlots.size() == kSlots)
        return true;
    state.SkipWithError ("the program did not connect to the instrument");
    return false;
}

// Program and device loop taken turn about in every iteration, so that other work on the machine
// weighs on both alike. While the program downloads, a 1 ms timer watches the message thread; the
// same watch over the same time with the program idle shows what the machine alone costs.
void BM_DownloadAgainstDevice (benchmark::State& state)
{
    auto& r = rig();
    if (!checkReady (state, r))
        return;

    OpenedFiles opened (r.folder);
    std::vector<double> appTimes, savedTimes, windowCpu, rawTimes, overheads, busy, busyEnds, clicks, idle;
    int libraryFilesRead = 0;
    bool overflowed = false;
    bool appFirst = false;
    BusyWatch watch;

    for (auto _ : state)
    {
        appFirst = !appFirst;
        r.removeDownloads();
        const auto rawBefore = appFirst ? 0.0 : r.rawDownload();

        opened.countOpened (r.libraryNames, overflowed);
        watch.start();
        const auto timing = r.appDownload (&watch);
        const auto app = timing.ms;
        busy.push_back (watch.longestGap().wall);
        busyEnds.push_back (watch.longestEndedAt());
        clicks.push_back (watch.longestClickGap());
        libraryFilesRead += opened.countOpened (r.libraryNames, overflowed);

        watch.start();
        App::pump (static_cast<int> (std::min (std::max (app, 100.0), 3000.0)));
        idle.push_back (watch.stop());

        const auto raw = appFirst ? r.rawDownload() : rawBefore;
        if (app < 0.0 || raw < 0.0)
        {
            state.SkipWithError (app < 0.0 ? "the download did not complete" : "the device loop failed");
            break;
        }

        appTimes.push_back (app);
        savedTimes.push_back (timing.savedMs);
        windowCpu.push_back (timing.windowCpuMs / r.filledSlots.size());
        rawTimes.push_back (raw);
        overheads.push_back ((app - raw) / r.filledSlots.size());
        state.SetIterationTime (app / 1000.0);
    }

    state.counters["presets"] = r.filledSlots.size();
    state.counters["app_ms"] = median (appTimes);
    state.counters["saved_ms"] = median (savedTimes);
    state.counters["window_cpu_ms"] = median (windowCpu);
    state.counters["device_ms"] = median (rawTimes);
    state.counters["overhead_ms"] = median (overheads);
    state.counters["overhead_ratio"] = median (overheads) / kOverheadLimitMs;
    const auto longest = std::max_element (busy.begin(), busy.end());
    state.counters["busy_ms"] = longest == busy.end() ? 0.0 : *longest;
    state.counters["busy_ended_ms"] =
        longest == busy.end() ? 0.0 : busyEnds[static_cast<size_t> (longest - busy.begin())];
    state.counters["busy_median_ms"] = median (busy);
    state.counters["busy_ratio"] = state.counters["busy_median_ms"] / kFrameMs;
    state.counters["click_ms"] = median (clicks);
    state.counters["idle_busy_ms"] = idle.empty() ? 0.0 : *std::max_element (idle.begin(), idle.end());
    state.counters["idle_median_ms"] = median (idle);
    state.counters["library_files_read"] = overflowed || !opened.isWatching() ? -1.0 : libraryFilesRead;
}

// The Library pane's update for one saved preset (the handler the job's per-preset report runs on
// the message thread) against one scan of the same folder: far below one scan, as it reads only
// the new file.
void BM_RowUpdateAgainstScan (benchmark::State& state)
{
    auto& r = rig();
    if (!checkReady (state, r))
        return;

    if (r.countDownloads() != r.filledSlots.size())
    {
        r.removeDownloads();
        if (r.appDownload().ms < 0.0)
        {
            state.SkipWithError ("the download did not complete");
            return;
        }
    }

    juce::Array<juce::File> downloads;
    for (const auto& file : r.folder.findChildFiles (juce::File::findFiles, false, "*.syx"))
        if (r.libraryNames.count (file.getFileName().toStdString()) == 0)
            downloads.add (file);
    const auto& model = r.app->getDevice().getInfo();
    std::vector<double> updates, scans, ratios;
    size_t next = 0;

    for (auto _ : state)
    {
        constexpr int rowsPerIteration = 20;
        const auto start = Clock::now();
        for (int i = 0; i < rowsPerIteration; ++i)
        {
            const auto& file = downloads.getReference (static_cast<int> (next++ % downloads.size()));
            // What the window does for a saved preset that arrives on its own: one row, one filter pass.
            r.editor().getLibraryPane().addOrUpdateLibraryPreset (MidiSysex::makeLibraryPreset (model, file));
        }
        const auto update = millisecondsSince (start) / rowsPerIteration;

        const auto scanStart = Clock::now();
        const auto listed = MidiSysex::scanLibrary (model, r.folder);
        const auto scan = millisecondsSince (scanStart);
        benchmark::DoNotOptimize (listed.size());

        updates.push_back (update);
        scans.push_back (scan);
        ratios.push_back (update / scan);
        state.SetIterationTime (update / 1000.0);
        App::pump (5); // lets the pane paint, as between two saved presets
    }

    state.counters["rows"] = r.editor().getLibraryPane().getLibrary().size();
    state.counters["update_ms"] = median (updates);
    state.counters["scan_ms"] = median (scans);
    state.counters["update_vs_scan"] = median (ratios);
}

// At 5 ms per answer the instrument's own time dominates; the program should add little to it.
// Compared with the device loop at the same latency and with answers times latency.
void BM_DownloadAtLatency (benchmark::State& state)
{
    auto& r = rig();
    if (!checkReady (state, r))
        return;

    r.setLatency (kLatencyMs);
    std::vector<double> appTimes, savedTimes, rawTimes, instrumentTimes, againstRaw, againstInstrument;
    std::vector<double> appCpu, windowCpu, rawCpu;
    bool appFirst = false;

    for (auto _ : state)
    {
        appFirst = !appFirst;
        r.removeDownloads();
        const auto rawBefore = appFirst ? 0.0 : r.rawDownload();
        const auto rawCpuBefore = r.lastRawProcessCpuMs;

        const auto requestsBefore = r.instrument->countReceived (kDumpRequest);
        const auto timing = r.appDownload();
        const auto app = timing.ms;
        const auto answers = r.instrument->countReceived (kDumpRequest) - requestsBefore;
        const auto instrument = static_cast<double> (answers * kLatencyMs);

        const auto raw = appFirst ? r.rawDownload() : rawBefore;
        if (app < 0.0 || raw < 0.0)
        {
            state.SkipWithError (app < 0.0 ? "the download did not complete" : "the device loop failed");
            break;
        }

        appTimes.push_back (app);
        savedTimes.push_back (timing.savedMs);
        rawTimes.push_back (raw);
        instrumentTimes.push_back (instrument);
        againstRaw.push_back (app / raw);
        againstInstrument.push_back (app / instrument);
        appCpu.push_back (timing.processCpuMs);
        windowCpu.push_back (timing.windowCpuMs);
        rawCpu.push_back (appFirst ? r.lastRawProcessCpuMs : rawCpuBefore);
        state.SetIterationTime (app / 1000.0);
    }
    r.setLatency (0);
    state.counters["app_cpu_ms"] = median (appCpu);
    state.counters["window_cpu_ms"] = median (windowCpu);
    state.counters["device_cpu_ms"] = median (rawCpu);

    state.counters["app_ms"] = median (appTimes);
    state.counters["saved_ms"] = median (savedTimes);
    state.counters["device_ms"] = median (rawTimes);
    state.counters["instrument_ms"] = median (instrumentTimes);
    state.counters["vs_device"] = median (againstRaw);
    state.counters["vs_instrument"] = median (againstInstrument);
}

BENCHMARK (BM_DownloadAgainstDevice)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);
BENCHMARK (BM_RowUpdateAgainstScan)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (10);
BENCHMARK (BM_DownloadAtLatency)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (3);

const char* verdict (double ratio)
{
    return ratio <= 1.0 ? "within limit" : "OVER LIMIT";
}

void printFigures (std::map<std::string, std::map<std::string, double>>& figures)
{
    if (auto& f = figures["BM_DownloadAgainstDevice"]; !f.empty())
    {
        std::printf (
            "download of %.0f presets through the program %.1f ms (last file saved at %.1f ms), device "
            "loop %.1f ms: overhead %.3f ms per preset (limit %.1f ms, ratio %.2f) %s\n",
            f["presets"], f["app_ms"], f["saved_ms"], f["device_ms"], f["overhead_ms"], kOverheadLimitMs,
            f["overhead_ratio"], verdict (f["overhead_ratio"]));
        std::printf ("message thread CPU per preset while downloading %.3f ms\n", f["window_cpu_ms"]);
        std::printf (
            "longest busy stretch of the message thread while downloading, median of iterations %.1f ms "
            "(limit %.0f ms, ratio %.2f) %s; longest of all %.1f ms, ended %.0f ms after Download; at the "
            "click (its first 250 ms) %.1f ms; idle, same run: median %.1f ms, longest %.1f ms\n",
            f["busy_median_ms"], kFrameMs, f["busy_ratio"], verdict (f["busy_ratio"]), f["busy_ms"],
            f["busy_ended_ms"], f["click_ms"], f["idle_median_ms"], f["idle_busy_ms"]);
        if (f["library_files_read"] < 0.0)
            std::printf (
                "library files read by the per-preset row updates: unknown (no watch, or events lost)\n");
        else
            std::printf (
                "library files read by the per-preset row updates: %.0f (a rescan reads all %d) %s\n",
                f["library_files_read"], kLibraryPresets,
                f["library_files_read"] == 0.0 ? "no rescan" : "RESCANNED");
    }

    if (auto& f = figures["BM_RowUpdateAgainstScan"]; !f.empty())
        std::printf ("one Library pane row update over %.0f rows %.3f ms, one scan of the folder %.1f ms: "
                     "ratio %.4f\n",
                     f["rows"], f["update_ms"], f["scan_ms"], f["update_vs_scan"]);

    if (auto& f = figures["BM_DownloadAtLatency"]; !f.empty())
    {
        const auto ratio = f["vs_instrument"] / kLatencyLimit;
        std::printf (
            "at %d ms per answer: %.0f ms through the program (last file saved at %.0f ms), %.0f ms the "
            "instrument's answers (ratio %.3f, limit %.2f) %s; device loop %.0f ms (ratio %.3f)\n",
            kLatencyMs, f["app_ms"], f["saved_ms"], f["instrument_ms"], f["vs_instrument"], kLatencyLimit,
            verdict (ratio), f["device_ms"], f["vs_device"]);
        double load[3] = {};
        getloadavg (load, 3);
        std::printf (
            "  where the time goes: last file saved %.0f ms before the status line; processor time of the "
            "whole program %.0f ms (message thread %.0f ms) through the program, %.0f ms in the device loop; "
            "load average %.2f\n",
            f["app_ms"] - f["saved_ms"], f["app_cpu_ms"], f["window_cpu_ms"], f["device_cpu_ms"], load[0]);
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
