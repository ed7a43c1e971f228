// Find Duplicates over a library of 100,000 presets in 200 folders, 30 % of them copies.
// - The scan of every folder keeps each preset's sound from the bytes it reads anyway: limit 1.2
//   times the plain scan of the same folders in processor time, taken turn about.
// - Finding the groups once the folders are scanned: limit 1 s.
// - Resident memory with the scanned folders and the groups held: limit 300 MB.
// - The same search in slices of at most 4 ms, as the message thread would run it between other
//   work: the longest slice's processor time against one frame (16 ms); its wall time is shown
//   beside the wall time of the same processor work spent spinning, for the machine's load.
#include "FigureReporter.h"
#include "LargeLibrary.h"

#include "core/library/DuplicateGroups.h"
#include "core/library/DuplicateSearch.h"
#include "core/library/PresetFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

namespace
{
constexpr double kKeyedScanLimit = 1.2;
constexpr double kFindLimitMs = 1000.0;
constexpr double kMemoryLimitMb = 300.0;
constexpr double kFrameMs = 16.0;
constexpr auto kSliceBudget = std::chrono::milliseconds (4);

using Clock = std::chrono::steady_clock;

double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// This thread's processor time: a slice's wall time less what the machine's other work took.
double threadCpuMs()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) * 1e3 + static_cast<double> (now.tv_nsec) * 1e-6;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double statusMegabytes (const std::string& key)
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind (key + ":", 0) == 0)
            return std::stod (line.substr (key.size() + 1)) / 1024.0;
    return 0.0;
}

LargeLibrary& library()
{
    static LargeLibrary instance;
    return instance;
}

const DeviceInfo& model()
{
    return HalvornData::getDeviceInfo();
}

std::shared_ptr<const DuplicateGroups::ScannedFolders> scanAll()
{
    auto scanned = std::make_shared<DuplicateGroups::ScannedFolders>();
    scanned->reserve (static_cast<size_t> (library().folders.size()));
    for (const auto& folder : library().folders)
        scanned->push_back (DuplicateGroups::scanFolder (model(), folder));
    return scanned;
}

// Every folder's list, held as the keyed scan holds its folders.
std::vector<juce::Array<LibraryPreset>> plainScanAll()
{
    std::vector<juce::Array<LibraryPreset>> lists;
    lists.reserve (static_cast<size_t> (library().folders.size()));
    for (const auto& folder : library().folders)
        lists.push_back (MidiSysex::scanLibrary (model(), folder));
    return lists;
}

bool matchesLibrary (const DuplicateGroups::Result& result)
{
    return static_cast<int> (result.groups.size()) == library().expectedGroups &&
           result.presets == library().expectedGrouped;
}

// The folders scanned once, kept for the searches below.
std::shared_ptr<const DuplicateGroups::ScannedFolders>& scannedLibrary()
{
    static std::shared_ptr<const DuplicateGroups::ScannedFolders> scanned;
    return scanned;
}

void BM_KeyedScanAgainstScan (benchmark::State& state)
{
    // The ratio is of processor time (this thread's, system time included): the reads come from the
    // file cache, so that is the work done, and other programs on the machine do not sway it.
    std::vector<double> keyedTimes, plainTimes, keyedCpuTimes, plainCpuTimes, ratios;
    bool keyedFirst = false;
    for (auto _ : state)
    {
        keyedFirst = !keyedFirst;
        double keyed = 0.0, plain = 0.0, keyedCpu = 0.0, plainCpu = 0.0;
        for (int turn = 0; turn < 2; ++turn)
        {
            // What the last turn held is given back before the clock starts.
            scannedLibrary().reset();
            const auto start = Clock::now();
            const auto cpuStart = threadCpuMs();
            if ((turn == 0) == keyedFirst)
            {
                auto scanned = scanAll();
                keyedCpu = threadCpuMs() - cpuStart;
                keyed = msSince (start);
                size_t listed = 0;
                for (const auto& folder : *scanned)
                    listed += static_cast<size_t> (folder.presets.size());
                if (static_cast<int> (listed) != library().presets)
                    state.SkipWithError ("the keyed scan listed the wrong number of presets");
                scannedLibrary() = std::move (scanned);
            }
            else
            {
                auto lists = plainScanAll();
                plainCpu = threadCpuMs() - cpuStart;
                plain = msSince (start);
                size_t listed = 0;
                for (const auto& list : lists)
                    listed += static_cast<size_t> (list.size());
                if (static_cast<int> (listed) != library().presets)
                    state.SkipWithError ("the scan listed the wrong number of presets");
                lists.clear();
            }
        }
        keyedTimes.push_back (keyed);
        plainTimes.push_back (plain);
        keyedCpuTimes.push_back (keyedCpu);
        plainCpuTimes.push_back (plainCpu);
        ratios.push_back (keyedCpu / plainCpu);
        state.SetIterationTime (keyed / 1000.0);
    }
    state.counters["keyed_ms"] = median (keyedTimes);
    state.counters["plain_ms"] = median (plainTimes);
    state.counters["keyed_cpu_ms"] = median (keyedCpuTimes);
    state.counters["plain_cpu_ms"] = median (plainCpuTimes);
    state.counters["ratio"] = median (ratios);
}

void BM_FindAfterScan (benchmark::State& state)
{
    if (scannedLibrary() == nullptr)
        scannedLibrary() = scanAll();
    std::vector<double> times;
    DuplicateGroups::Result held;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        auto result = DuplicateGroups::find (*scannedLibrary());
        const auto ms = msSince (start);
        if (!matchesLibrary (result))
            state.SkipWithError ("the groups do not match the library written");
        times.push_back (ms);
        state.SetIterationTime (ms / 1000.0);
        held = std::move (result);
    }
    // With the scanned folders and one search's groups held, as the window holds them.
    state.counters["find_ms"] = median (times);
    state.counters["groups"] = static_cast<double> (held.groups.size());
    state.counters["grouped"] = static_cast<double> (held.presets);
    state.counters["rss_mb"] = statusMegabytes ("VmRSS");
    state.counters["hwm_mb"] = statusMegabytes ("VmHWM");
}

// The longest wall time of `count` stretches of `cpuMs` of processor work each: how much the
// machine's other work stretches a slice, measured beside the search's slices.
double longestSpin (int count, double cpuMs)
{
    double longest = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const auto start = Clock::now();
        const auto cpuStart = threadCpuMs();
        while (threadCpuMs() - cpuStart < cpuMs)
        {
        }
        longest = std::max (longest, msSince (start));
    }
    return longest;
}

void BM_SlicedFind (benchmark::State& state)
{
    if (scannedLibrary() == nullptr)
        scannedLibrary() = scanAll();
    std::vector<double> longest, longestCpu, totals, slices, spins;
    for (auto _ : state)
    {
        // Making the search is the first stretch: it sets up the table of sounds.
        const auto start = Clock::now();
        const auto cpuStart = threadCpuMs();
        DuplicateGroups::DuplicateSearch search (scannedLibrary());
        double longestSlice = msSince (start), longestSliceCpu = threadCpuMs() - cpuStart;
        int count = 0;
        for (bool finished = false; !finished; ++count)
        {
            const auto sliceStart = Clock::now();
            const auto sliceCpuStart = threadCpuMs();
            finished = search.advanceFor (kSliceBudget);
            longestSlice = std::max (longestSlice, msSince (sliceStart));
            longestSliceCpu = std::max (longestSliceCpu, threadCpuMs() - sliceCpuStart);
        }
        const auto total = msSince (start);
        if (!matchesLibrary (search.takeResult()))
            state.SkipWithError ("the sliced search's groups do not match the library written");
        longest.push_back (longestSlice);
        longestCpu.push_back (longestSliceCpu);
        spins.push_back (longestSpin (count, static_cast<double> (kSliceBudget.count())));
        totals.push_back (total);
        slices.push_back (count);
        state.SetIterationTime (total / 1000.0);
    }
    state.counters["longest_ms"] = *std::max_element (longest.begin(), longest.end());
    state.counters["longest_median_ms"] = median (longest);
    state.counters["longest_cpu_ms"] = *std::max_element (longestCpu.begin(), longestCpu.end());
    state.counters["spin_ms"] = *std::max_element (spins.begin(), spins.end());
    state.counters["total_ms"] = median (totals);
    state.counters["slices"] = median (slices);
}

BENCHMARK (BM_KeyedScanAgainstScan)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (6);
BENCHMARK (BM_FindAfterScan)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (10);
BENCHMARK (BM_SlicedFind)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (10);

const char* verdict (double ratio)
{
    return ratio <= 1.0 ? "within limit" : "OVER LIMIT";
}

void printFigures (std::map<std::string, std::map<std::string, double>>& figures)
{
    const auto& lib = library();
    if (auto& f = figures["BM_KeyedScanAgainstScan"]; !f.empty())
        std::printf (
            "scan of %d folders (%d presets) keeping each sound %.0f ms on the processor, plain scan "
            "%.0f ms: ratio %.3f (limit %.1f) %s; wall time %.0f ms and %.0f ms\n",
            lib.folders.size(), lib.presets, f["keyed_cpu_ms"], f["plain_cpu_ms"], f["ratio"],
            kKeyedScanLimit, verdict (f["ratio"] / kKeyedScanLimit), f["keyed_ms"], f["plain_ms"]);

    if (auto& f = figures["BM_FindAfterScan"]; !f.empty())
    {
        std::printf (
            "Find Duplicates over %d presets after the scan: %.1f ms (limit %.0f ms, ratio %.3f) %s; "
            "%.0f presets in %.0f groups\n",
            lib.presets, f["find_ms"], kFindLimitMs, f["find_ms"] / kFindLimitMs,
            verdict (f["find_ms"] / kFindLimitMs), f["grouped"], f["groups"]);
        std::printf ("resident memory with the scanned folders and the groups held: %.0f MB (limit %.0f MB, "
                     "ratio %.2f) %s; peak %.0f MB (ratio %.2f) %s\n",
                     f["rss_mb"], kMemoryLimitMb, f["rss_mb"] / kMemoryLimitMb,
                     verdict (f["rss_mb"] / kMemoryLimitMb), f["hwm_mb"], f["hwm_mb"] / kMemoryLimitMb,
                     verdict (f["hwm_mb"] / kMemoryLimitMb));
    }

    // A slice's own length is its processor time: on a busy machine the scheduler stretches any 4 ms
    // of work, as the spin beside the slices shows, whatever the work is.
    if (auto& f = figures["BM_SlicedFind"]; !f.empty())
    {
        std::printf (
            "Find Duplicates in slices of %d ms: longest slice on the processor %.2f ms (limit %.0f ms, "
            "ratio %.3f) %s; %.0f slices, %.1f ms in all\n",
            static_cast<int> (kSliceBudget.count()), f["longest_cpu_ms"], kFrameMs,
            f["longest_cpu_ms"] / kFrameMs, verdict (f["longest_cpu_ms"] / kFrameMs), f["slices"],
            f["total_ms"]);
        std::printf ("  in wall time: longest slice %.2f ms, median of the runs' longest %.2f ms; %d ms of "
                     "processor work beside them took up to %.2f ms (the machine's other work)\n",
                     f["longest_ms"], f["longest_median_ms"], static_cast<int> (kSliceBudget.count()),
                     f["spin_ms"]);
    }
}
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    const auto start = Clock::now();
    library(); // written before any timing starts
    std::printf ("wrote %d presets in %d folders in %.1f s\n", library().presets, library().folders.size(),
                 msSince (start) / 1000.0);

    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    printFigures (reporter.figures);

    benchmark::Shutdown();
    return 0;
}
