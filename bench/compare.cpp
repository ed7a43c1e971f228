// Comparing the instrument with a library of 10,000 preset files. Keying the library rides on the
// folder scan's own reads, so a scan that keys every preset must cost little more than the scan
// alone (limit 1.2 times, measured in the same run, taken turn about). Matching 360 read slots
// against the 10,000 keys, each slot keyed first, must take under 5 ms.
#include "../tests/core/DumpFixtures.h"

#include "core/library/PresetFiles.h"
#include "core/library/SoundIdentity.h"
#include "core/models/HalvornModel.h"

#include "sim/SimulatedModel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <unistd.h>

namespace
{
constexpr int kFiles = 10000;
constexpr int kSlots = 360;
constexpr double kScanLimit = 1.2;
constexpr double kCompareLimitMs = 5.0;

using Clock = std::chrono::steady_clock;

// Derives a preset's whole layout from one number, so the same number always gives the same dump.
// For example, 5 gives category 5, 4 parts, a first block of 65 bytes and parts of 125 bytes, with
// seed 5.
DumpFixtures::DumpLayout layoutFor (uint32_t i)
{
    DumpFixtures::DumpLayout layout;
    layout.name = SimulatedSysex::presetNameFor (static_cast<int> (i)).toStdString();
    layout.category = static_cast<int> (i % 19);
    layout.parts = 2 + static_cast<int> (i % 3);
    layout.firstDataSize = 60 + i % 90;
    layout.partDataSize = 90 + (i * 7) % 120;
    layout.seed = i;
    return layout;
}

struct Library
{
    Library()
    {
        const auto& halvorn = HalvornData::getDeviceInfo();
        for (uint32_t i = 0; i < kFiles; ++i)
        {
            // The five-digit running number in front keeps every file name unique, whatever name
            // the layout carries.
            const auto name =
                juce::String::formatted ("%05d ", static_cast<int> (i)) + layoutFor (i).name + ".syx";
            const auto bytes = DumpFixtures::concat (DumpFixtures::makeDump (halvorn, layoutFor (i)));
            folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size());
        }

        // The slots: a third saved as they are, a third saved under another name, a third new.
        for (uint32_t slot = 0; slot < kSlots; ++slot)
        {
            // Slot numbers times 27 reach at most 359 × 27 = 9693, below kFiles, so every slot
            // starts from a sound that has a file. Slots with remainder 1 keep the sound under a
            // new name, and slots with remainder 2 get another seed. That gives 120 of each mark,
            // which the check in BM_Compare360Slots expects.
            auto layout = layoutFor (slot * 27);
            if (slot % 3 == 1)
                layout.name = "Renamed " + std::to_string (slot);
            else if (slot % 3 == 2)
                layout.seed = 1000000 + slot;
            slots.push_back (DumpFixtures::makeDump (halvorn, layout));
        }
    }

    // The instance is a function-local static, so the folder and its 10,000 files are removed only
    // at program exit.
    ~Library() { folder.deleteRecursively(); }

    juce::File folder{juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("tessary-bench-compare-", "", false)};
    // Runs as a member initialiser after folder, which is declared first, so the directory exists
    // before the constructor body writes into it.
    bool created = folder.createDirectory().wasOk();
    std::vector<SoundIdentity::Dump> slots;
};

Library& library()
{
    // Built on the first call and shared by both benchmarks, so the files are written once.
    static Library instance;
    return instance;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    // Returns the upper middle for an even count; for example, 30 values give element 15 after
    // sorting. An empty list gives 0.
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

void BM_IndexAgainstScan (benchmark::State& state)
{
    auto& lib = library();
    const auto& halvorn = HalvornData::getDeviceInfo();
    std::vector<double> scanTimes, indexTimes, ratios;
    // Flipped at the start of each iteration, so the keyed scan goes first on odd iterations and
    // the plain scan on even ones. Neither side always finds the files already warm in the cache.
    bool indexFirst = false;

    const auto timeScan = [&]
    {
        const auto start = Clock::now();
        benchmark::DoNotOptimize (MidiSysex::scanLibrary (halvorn, lib.folder).size());
        return msSince (start);
    };
    const auto timeIndex = [&]
    {
        const auto start = Clock::now();
        SoundIdentity::LibraryIndex index;
        const auto listed = SoundIdentity::scanAndIndex (halvorn, lib.folder, index);
        benchmark::DoNotOptimize (listed.size());
        const auto ms = msSince (start);
        // Every one of the kFiles files must be both listed and keyed. Otherwise the ratio would
        // compare unequal work.
        if (listed.size() != kFiles || index.size() != kFiles)
            state.SkipWithError ("the keyed scan missed presets");
        return ms;
    };

    for (auto _ : state)
    {
        indexFirst = !indexFirst;
        const auto first = indexFirst ? timeIndex() : timeScan();
        const auto second = indexFirst ? timeScan() : timeIndex();
        const auto indexed = indexFirst ? first : second;
        const auto scanned = indexFirst ? second : first;
        indexTimes.push_back (indexed);
        scanTimes.push_back (scanned);
        ratios.push_back (indexed / scanned);
        // The benchmark's own time is the keyed scan alone. The plain scan appears only through
        // the counters.
        state.SetIterationTime (indexed / 1000.0);
    }

    state.counters["index_ms"] = median (indexTimes);
    state.counters["scan_ms"] = median (scanTimes);
    state.counters["ratio"] = median (ratios);
}

void BM_Compare360Slots (benchmark::State& state)
{
    auto& lib = library();
    const auto& halvorn = HalvornData::getDeviceInfo();
    SoundIdentity::LibraryIndex index;
    // The index is built once, outside the timed loop. Each iteration then times only keying the
    // 360 slots and looking each one up.
    SoundIdentity::scanAndIndex (halvorn, lib.folder, index);
    std::vector<double> times;

    for (auto _ : state)
    {
        const auto start = Clock::now();
        std::map<SoundIdentity::Mark, int> counts;
        for (const auto& dump : lib.slots)
            ++counts[index.find (SoundIdentity::ofDump (halvorn, dump)).mark];
        const auto ms = msSince (start);

        if (counts[SoundIdentity::Mark::saved] != kSlots / 3 ||
            counts[SoundIdentity::Mark::savedUnderOtherName] != kSlots / 3 ||
            counts[SoundIdentity::Mark::notInLibrary] != kSlots / 3)
            state.SkipWithError ("the slots were matched wrongly");
        times.push_back (ms);
        state.SetIterationTime (ms / 1000.0);
    }

    state.counters["compare_ms"] = median (times);
    // Expressed against the limit, so 1.0 means exactly the limit.
    state.counters["ratio"] = median (times) / kCompareLimitMs;
}

BENCHMARK (BM_IndexAgainstScan)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (30);
BENCHMARK (BM_Compare360Slots)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (200);

class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    // Uses the plain default layout on a terminal and the tabular layout when output goes to a
    // file or pipe.
    RatioReporter()
        : ConsoleReporter (::isatty (STDOUT_FILENO) ? OO_Defaults : OO_Tabular)
    {
    }

    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (!run.error_occurred)
                for (const auto& [name, counter] : run.counters)
                    result[run.run_name.function_name + "." + name] = counter.value;
        ConsoleReporter::ReportRuns (runs);
    }

    std::map<std::string, double> result;
};

// Takes a value already divided by its limit. The scan's ratio of 1.1 becomes 1.1 / 1.2 ≈ 0.92 and
// counts as within the limit.
const char* verdict (double ratio)
{
    return ratio <= 1.0 ? "within limit" : "OVER LIMIT";
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    library(); // files are written before any timing starts
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    auto& r = reporter.result;
    // When a benchmark was filtered out or skipped with an error, its key is absent and its
    // summary line is left out. Indexing r without this check would insert a zero.
    if (r.count ("BM_IndexAgainstScan.ratio") != 0)
    {
        const auto ratio = r["BM_IndexAgainstScan.ratio"];
        std::printf ("keyed scan %.1f ms, scan %.1f ms of the same %d files: ratio %.2f (limit %.1f) %s\n",
                     r["BM_IndexAgainstScan.index_ms"], r["BM_IndexAgainstScan.scan_ms"], kFiles, ratio,
                     kScanLimit, verdict (ratio / kScanLimit));
    }
    if (r.count ("BM_Compare360Slots.ratio") != 0)
        std::printf ("%d slots against %d keys: %.3f ms (limit %.1f ms, ratio %.3f) %s\n", kSlots, kFiles,
                     r["BM_Compare360Slots.compare_ms"], kCompareLimitMs, r["BM_Compare360Slots.ratio"],
                     verdict (r["BM_Compare360Slots.ratio"]));

    benchmark::Shutdown();
    return 0;
}
