// Library scan of 10,000 preset files against merely reading the same files' bytes. The scan runs
// on the message thread whenever the user switches folder or model, so it must cost little more
// than the reads it cannot avoid. Limit: 1.5 times the raw read, warm cache.
#include "../tests/core/DumpFixtures.h"

#include "core/library/PresetFiles.h"
#include "core/models/DelvaModel.h"
#include "core/models/HalvornModel.h"

#include "sim/SimulatedModel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace
{
// The scan must list exactly this many presets. The invalid and foreign files written beside them
// are there so that it also has to pass over files it cannot use.
constexpr int kValidFiles = 10000;
constexpr int kInvalidFiles = 300;
constexpr int kForeignFiles = 300;
// This is the ceiling on scan time divided by raw read time, compared with <= in main. For
// example, a 30 ms scan against a 25 ms read gives 1.2, which is within the limit.
constexpr double kLimit = 1.5;

std::string presetName (uint32_t n)
{
    return SimulatedSysex::presetNameFor (static_cast<int> (n)).toStdString();
}

// Writes every file into a fresh temporary folder on construction and deletes the folder on
// destruction. totalBytes counts each byte written, so the raw read can be checked against it.
struct Library
{
    Library()
    {
        using namespace DumpFixtures;
        const auto& halvorn = HalvornData::getDeviceInfo();
        const auto& delva = DelvaData::getDeviceInfo();

        // Each layout value follows i. For example, i = 5 gives category 5, 4 parts, a first data
        // size of 65 and a part data size of 125.
        for (uint32_t i = 0; i < kValidFiles; ++i)
        {
            DumpLayout layout;
            layout.name = presetName (i);
            layout.category = static_cast<int> (i % 19);
            layout.parts = 2 + static_cast<int> (i % 3);
            layout.firstDataSize = 60 + i % 90;
            layout.partDataSize = 90 + (i * 7) % 120;
            layout.seed = i;

            // A third carry a slot prefix, as downloads with slot numbers write them.
            const auto prefix = (i % 3 == 0)
                                    ? juce::String::formatted ("%03d_", static_cast<int> (i % 360) + 1)
                                    : juce::String();
            // The slot prefix runs from 001 to 360 and repeats, so i = 3 and i = 363 both begin
            // "004_".
            write (prefix + juce::String (layout.name) + ".syx", concat (makeDump (halvorn, layout)));
        }

        for (uint32_t i = 0; i < kInvalidFiles; ++i)
        {
            auto bytes = concat (makeDump (halvorn, presetName (i), 1, 3));

            // i % 3 picks the damage. At i = 0 the dump is halved, at i = 1 a second dump follows
            // it, and at i = 2 the file is 202 bytes all of value 2.
            if (i % 3 == 0)
                bytes.resize (bytes.size() / 2); // cut short
            else if (i % 3 == 1)
                append (bytes, concat (makeDump (halvorn, "Second", 2, 2))); // a bank
            else
                bytes.assign (200 + i, static_cast<unsigned char> (i)); // not SysEx at all

            write ("invalid " + juce::String (i) + ".syx", bytes);
        }

        for (uint32_t i = 0; i < kForeignFiles; ++i)
            write ("delva " + juce::String (i) + ".syx", concat (makeDump (delva, presetName (i), 3, 3)));

        // The listing is taken after all the writes, so BM_ReadRaw reads the same set of files the
        // scan sees, without listing them itself.
        files = folder.findChildFiles (juce::File::findFiles, false, "*.syx");
    }

    ~Library() { folder.deleteRecursively(); }

    void write (const juce::String& name, const DumpFixtures::Bytes& bytes)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithData (bytes.data(), bytes.size());
        totalBytes += bytes.size();
    }

    juce::File folder{juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("tessary-bench-", "", false)};
    // Members are initialised in declaration order, so the folder is named and then created before
    // the constructor body writes into it.
    bool created = folder.createDirectory().wasOk();
    juce::Array<juce::File> files;
    size_t totalBytes = 0;
};

Library& library()
{
    // Built on the first call only. It is destroyed at program exit, which is when the folder is
    // deleted.
    static Library instance;
    return instance;
}

// The least any scan has to do: open, read and close every file, into one reused buffer.
size_t readEveryFile (const juce::Array<juce::File>& files, std::vector<unsigned char>& buffer)
{
    size_t total = 0;

    for (const auto& file : files)
    {
        // A file that fails to open is skipped, so the total comes up short and BM_ReadRaw reports
        // it.
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

        if (fd < 0)
            continue;

        for (;;)
        {
            // Reads in chunks the size of the buffer, until read returns 0 at the end of the file
            // or a negative value on error. The bytes are only counted, never looked at.
            const auto count = ::read (fd, buffer.data(), buffer.size());

            if (count <= 0)
                break;

            total += static_cast<size_t> (count);
        }

        ::close (fd);
    }

    return total;
}

void BM_ScanLibrary (benchmark::State& state)
{
    auto& lib = library();
    const auto& halvorn = HalvornData::getDeviceInfo();

    for (auto _ : state)
    {
        const auto presets = MidiSysex::scanLibrary (halvorn, lib.folder);

        // Any count but kValidFiles means a file was skipped that should be listed, or a file was
        // listed that should be passed over.
        if (presets.size() != kValidFiles)
            state.SkipWithError ("scan listed the wrong number of presets");

        benchmark::DoNotOptimize (presets.size());
    }

    state.counters["files"] = static_cast<double> (lib.files.size());
}

void BM_ReadRaw (benchmark::State& state)
{
    auto& lib = library();
    std::vector<unsigned char> buffer (1 << 16);

    for (auto _ : state)
    {
        const auto total = readEveryFile (lib.files, buffer);

        if (total != lib.totalBytes)
            state.SkipWithError ("raw read missed bytes");

        benchmark::DoNotOptimize (total);
    }

    state.counters["files"] = static_cast<double> (lib.files.size());
}

void BM_ListAndReadRaw (benchmark::State& state)
{
    auto& lib = library();
    std::vector<unsigned char> buffer (1 << 16);

    for (auto _ : state)
    {
        // The folder is listed again in every iteration, so this figure adds the listing's cost to
        // the plain reads.
        const auto files = lib.folder.findChildFiles (juce::File::findFiles, false, "*.syx");
        benchmark::DoNotOptimize (readEveryFile (files, buffer));
    }
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    // With an even count this takes the upper of the two middle values. For 30 iterations that is
    // index 15.
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Scan and raw read taken turn about in every iteration, so that other work on the machine weighs
// on both alike; the ratio is the median of the iterations' ratios.
void BM_ScanAgainstRead (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    auto& lib = library();
    const auto& halvorn = HalvornData::getDeviceInfo();
    std::vector<unsigned char> buffer (1 << 16);
    std::vector<double> scanTimes, readTimes, ratios;
    bool scanFirst = false;

    const auto timeScan = [&]
    {
        const auto start = Clock::now();
        benchmark::DoNotOptimize (MidiSysex::scanLibrary (halvorn, lib.folder).size());
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    };

    const auto timeRead = [&]
    {
        const auto start = Clock::now();
        benchmark::DoNotOptimize (readEveryFile (lib.files, buffer));
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    };

    for (auto _ : state)
    {
        // The order alternates between iterations. Odd ones scan and then read, even ones read and
        // then scan, so over 30 iterations each order runs 15 times.
        scanFirst = !scanFirst;
        const auto scan = scanFirst ? timeScan() : 0.0;
        const auto read = timeRead();
        const auto scanned = scanFirst ? scan : timeScan();

        scanTimes.push_back (scanned);
        readTimes.push_back (read);
        // The median is taken of the ratio from each iteration, not of the two medians. Each ratio
        // therefore compares a scan and a read taken under the same conditions.
        ratios.push_back (scanned / read);
        // The manual time is the scan's alone, so the reported time per iteration leaves out the
        // read.
        state.SetIterationTime (scanned / 1000.0);
    }

    state.counters["scan_ms"] = median (scanTimes);
    state.counters["read_ms"] = median (readTimes);
    state.counters["ratio"] = median (ratios);
}

BENCHMARK (BM_ScanLibrary)->Unit (benchmark::kMillisecond)->Repetitions (3);
BENCHMARK (BM_ReadRaw)->Unit (benchmark::kMillisecond)->Repetitions (3);
BENCHMARK (BM_ListAndReadRaw)->Unit (benchmark::kMillisecond)->Repetitions (3);
BENCHMARK (BM_ScanAgainstRead)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (30);

// Console output as usual, and the ratio the limit applies to.
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    RatioReporter()
        : ConsoleReporter (::isatty (STDOUT_FILENO) ? OO_Defaults : OO_Tabular)
    {
    }

    void ReportRuns (const std::vector<Run>& runs) override
    {
        // Copies the counters only from runs of BM_ScanAgainstRead that had no error. A later run
        // overwrites an earlier one.
        for (const auto& run : runs)
            if (run.run_name.function_name == "BM_ScanAgainstRead" && !run.error_occurred)
                for (const auto* name : {"scan_ms", "read_ms", "ratio"})
                    result[name] = run.counters.at (name).value;

        ConsoleReporter::ReportRuns (runs);
    }

    std::map<std::string, double> result;
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    // Writing the files here keeps their cost out of every timed benchmark.
    library(); // files are written before any timing starts
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    // The ratio is present only when BM_ScanAgainstRead ran without error, for instance when a
    // filter has not excluded it.
    if (reporter.result.count ("ratio") != 0)
    {
        const auto ratio = reporter.result["ratio"];
        std::printf (
            "scanLibrary %.1f ms, raw read %.1f ms of the same %d files: ratio %.2f (limit %.1f) %s\n",
            reporter.result["scan_ms"], reporter.result["read_ms"], library().files.size(), ratio, kLimit,
            ratio <= kLimit ? "within limit" : "OVER LIMIT");
    }

    benchmark::Shutdown();
    return 0;
}
