// The window showing "All library folders" of 100,000 presets (LargeLibrary.h, in ten folders: as
// many as the folder list takes beside the built-in ones), connected to a simulated Halvorn:
// - Find Duplicates through the window, from the click until the groups are shown: the longest
//   stretch of the message thread while it runs, against one 16 ms frame (the search works in 4 ms
//   slices between the window's own work); in wall time beside the program's own share (less the
//   time the thread waited for a processor), with the machine idle measured the same way;
// - going back to every row ("Show All Presets"), the same way;
// - a keystroke in the search field, from the key to the repainted pane, the same way;
// - the resident memory of the whole program with every row listed and with the groups shown,
//   against 300 MB.
// The longest stretch while the rows of every folder arrive after the read is printed beside them.
#include "AppDriver.h"
#include "FigureReporter.h"
#include "LargeLibrary.h"
#include "ui/WindowManagerAtoms.h"

#include "core/library/LibraryFolders.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace
{
using namespace AppDriver;

constexpr int kSlots = 360;
constexpr int kTimeoutMs = 300000;
constexpr double kFrameMs = 16.0;
constexpr double kMemoryLimitMb = 300.0;

double residentMegabytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stod (line.substr (6)) / 1024.0;
    return 0.0;
}

struct Rig
{
    Rig()
    {
        instrument = ports.addInstrument (SimulatedModel::halvorn());
        instrument->fillWithPresets (kSlots);
        for (const auto& pack : library.folders)
            packs.add (pack.getFullPathName());

        app = std::make_unique<App> (
            [this] (TessaryAudioProcessor& processor)
            {
                processor.getSettings().defaultLibraryFolder = home.libraryFolder().getFullPathName();
                processor.getSettings().userLibraryFolders = packs;
                processor.getSettings().showAllLibraryFolders = true;
            });
        BusyWatch watch;
        watch.start();
        ready = app->waitUntilReady (ports) && app->waitUntilLibraryRead (kTimeoutMs) &&
                pane().getLibrary().size() == library.presets;
        App::pump (200);
        watch.stop();
        arrival = watch.longestGap();
        if (!ready)
            std::fprintf (stderr, "start: status \"%s\", %d rows\n", app->status().toRawUTF8(),
                          pane().getLibrary().size());
    }

    TessaryAudioProcessorEditor& editor() { return app->getEditor(); }
    PresetPane& pane() { return editor().getLibraryPane(); }
    LibraryPaneModel& model() { return *pane().getLibraryModel(); }

    juce::String expectedCount() const
    {
        return juce::String (library.expectedGrouped) + " presets in " +
               juce::String (library.expectedGroups) + " groups";
    }

    TemporaryHome home;
    LargeLibrary library{LargeLibrary::defaultPresets, LibraryFolders::maxUserFolders, 0.3,
                         home.libraryFolder()};
    juce::StringArray packs;
    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
    std::shared_ptr<InstrumentSimulator> instrument;
    std::unique_ptr<App> app;
    bool ready = false;
    BusyWatch::Gap arrival;
};

// Made at the first benchmark and removed before the framework shuts down.
std::unique_ptr<Rig>& rigHolder()
{
    static std::unique_ptr<Rig> instance;
    return instance;
}

Rig& rig()
{
    if (rigHolder() == nullptr)
        rigHolder() = std::make_unique<Rig>();
    return *rigHolder();
}

// The same watch over the same time with the program idle: what the machine alone costs.
BusyWatch::Gap idleStretch (double ms)
{
    BusyWatch watch;
    watch.start();
    App::pump (static_cast<int> (std::min (std::max (ms, 200.0), 3000.0)));
    watch.stop();
    return watch.longestGap();
}

struct Watched
{
    double ms = -1.0;
    BusyWatch::Gap longest;
};

// Does what a click does and runs the loop until `done`, then a frame more for the paint.
Watched watchUntil (const std::function<void()>& click, const std::function<bool()>& done)
{
    BusyWatch watch;
    watch.start();
    const auto start = Clock::now();
    watch.noteClick();
    click();
    const auto ended = App::pumpUntil (done, kTimeoutMs);
    const auto ms = millisecondsSince (start);
    App::pump (50);
    watch.stop();
    return {ended ? ms : -1.0, watch.longestGap()};
}

void recordStretch (benchmark::State& state, const std::string& name, const std::vector<Watched>& runs)
{
    std::vector<double> wall, own, idleWall, ms;
    for (const auto& run : runs)
    {
        wall.push_back (run.longest.wall);
        own.push_back (run.longest.own);
        ms.push_back (run.ms);
        idleWall.push_back (idleStretch (run.ms).wall);
    }
    state.counters[name + "_ms"] = median (ms);
    state.counters[name + "_wall_ms"] = median (wall);
    state.counters[name + "_wall_max_ms"] = *std::max_element (wall.begin(), wall.end());
    state.counters[name + "_own_ms"] = median (own);
    state.counters[name + "_own_max_ms"] = *std::max_element (own.begin(), own.end());
    state.counters[name + "_idle_max_ms"] = *std::max_element (idleWall.begin(), idleWall.end());
}

void BM_FindDuplicatesInWindow (benchmark::State& state)
{
    auto& r = rig();
    if (!r.ready)
    {
        state.SkipWithError ("the program did not connect or list every folder");
        return;
    }
    std::vector<Watched> finds, backs;
    double listedMb = residentMegabytes(), groupsMb = 0.0;
    for (auto _ : state)
    {
        auto& duplicates = r.editor().getLibrary().getDuplicates();
        const auto found = watchUntil ([&] { duplicates.find(); }, [&]
                                       { return !duplicates.isSearching() && duplicates.isShowingGroups(); });
        if (found.ms < 0.0 || r.model().getCountLine() != r.expectedCount())
        {
            state.SkipWithError (
                ("the groups shown are not the library's: " + r.model().getCountLine()).toRawUTF8());
            return;
        }
        groupsMb = std::max (groupsMb, residentMegabytes());
        finds.push_back (found);
        state.SetIterationTime (found.ms / 1000.0);

        const auto back =
            watchUntil ([&] { duplicates.showAll(); }, [&] { return !duplicates.isShowingGroups(); });
        if (back.ms < 0.0 || r.pane().filteredLibrary.size() != r.library.presets)
        {
            state.SkipWithError ("the rows did not come back");
            return;
        }
        backs.push_back (back);
        listedMb = std::max (listedMb, residentMegabytes());
    }
    recordStretch (state, "find", finds);
    recordStretch (state, "back", backs);
    state.counters["listed_mb"] = listedMb;
    state.counters["groups_mb"] = groupsMb;
    state.counters["arrival_wall_ms"] = r.arrival.wall;
    state.counters["arrival_own_ms"] = r.arrival.own;
}

void BM_KeystrokeInWindow (benchmark::State& state)
{
    auto& r = rig();
    if (!r.ready)
    {
        state.SkipWithError ("the program did not connect or list every folder");
        return;
    }
    const juce::StringArray keystrokes{"p",  "pa",  "pad",  "pa",  "p",  "",  "b",
                                       "ba", "bas", "bass", "bas", "ba", "b", ""};
    std::vector<Watched> strokes;
    auto& field = r.pane().getSearchField().editor;
    for (auto _ : state)
        for (const auto& text : keystrokes)
        {
            const auto shown = [&] { return r.model().getFilter().getText() == text; };
            const auto stroke = watchUntil ([&] { field.setText (text, true); }, shown);
            if (stroke.ms < 0.0)
            {
                state.SkipWithError ("the search field's text did not reach the rows");
                return;
            }
            strokes.push_back (stroke);
        }
    recordStretch (state, "key", strokes);
    state.counters["keystrokes"] = static_cast<double> (strokes.size());
}

BENCHMARK (BM_FindDuplicatesInWindow)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);
BENCHMARK (BM_KeystrokeInWindow)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (2);

const char* verdict (double value, double limit)
{
    return value <= limit ? "within limit" : "OVER LIMIT";
}

void printStretch (std::map<std::string, double>& f, const std::string& name, const char* what, int runs)
{
    const auto own = f[name + "_own_max_ms"];
    const auto wall = f[name + "_wall_max_ms"];
    std::printf (
        "  %s (%d runs, median %.0f ms each): longest stretch of the message thread, the program's own "
        "share %.1f ms (limit %.0f ms, ratio %.2f) %s, median of runs %.1f ms; in wall time longest %.1f ms "
        "(ratio %.2f) %s, median of runs %.1f ms; idle, same run: longest %.1f ms\n",
        what, runs, f[name + "_ms"], own, kFrameMs, own / kFrameMs, verdict (own, kFrameMs),
        f[name + "_own_ms"], wall, wall / kFrameMs, verdict (wall, kFrameMs), f[name + "_wall_ms"],
        f[name + "_idle_max_ms"]);
}

void printFigures (std::map<std::string, std::map<std::string, double>>& figures)
{
    double load[3] = {};
    getloadavg (load, 3);
    std::printf ("the window with all library folders shown, %d presets in %d folders, load average %.2f:\n",
                 rig().library.presets, rig().library.folders.size(), load[0]);
    if (auto& f = figures["BM_FindDuplicatesInWindow"]; !f.empty())
    {
        printStretch (f, "find", "Find Duplicates", 5);
        printStretch (f, "back", "back to every row", 5);
        const auto memory = std::max (f["listed_mb"], f["groups_mb"]);
        std::printf (
            "  resident memory with every row listed %.0f MB, with the groups shown %.0f MB (limit %.0f MB, "
            "ratio %.2f) %s\n",
            f["listed_mb"], f["groups_mb"], kMemoryLimitMb, memory / kMemoryLimitMb,
            verdict (memory, kMemoryLimitMb));
        std::printf (
            "  the rows of every folder arriving after the read: longest stretch %.1f ms, own share %.1f ms "
            "(not limited: the pane counts while it reads)\n",
            f["arrival_wall_ms"], f["arrival_own_ms"]);
    }
    if (auto& f = figures["BM_KeystrokeInWindow"]; !f.empty())
        printStretch (f, "key", "a keystroke in the search field", static_cast<int> (f["keystrokes"]));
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

    // The window goes before the framework does.
    rigHolder().reset();
    benchmark::Shutdown();
    return 0;
}
