// The longest stretch the message thread is kept busy while a transfer runs through the window,
// and at the click that starts it, for download, upload, undo and backup, with a Library pane
// showing 10,000 presets of one folder, and again showing "All library folders" of a library of
// 100,000 presets (LargeLibrary.h) in as many folders as the folder list takes (ten added to the
// library folder, which holds them): the limit is one 16 ms frame. The machine alone shows gaps
// of its own, so the same watch over the same time with the program idle is reported beside each figure, and
// so is the program's own share of the stretch (less the time the thread waited for a processor).
// Each iteration runs every operation once; the figures are medians over iterations of each
// iteration's longest stretch, with the longest of all beside them.
#include "AppDriver.h"
#include "FigureReporter.h"
#include "LargeLibrary.h"
#include "ui/WindowManagerAtoms.h"

#include "core/jobs/TransferJob.h"
#include "core/library/LibraryFolders.h"
#include "core/protocol/MidiSysex.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <unistd.h>
#include <unordered_set>

namespace
{
using namespace AppDriver;

constexpr int kSlots = 360;
constexpr int kUploaded = 359;
constexpr int kLibraryPresets = 10000;
constexpr int kTimeoutMs = 120000;
constexpr int kAlertTimeoutMs = 5000;
constexpr double kFrameMs = 16.0;

const char* const kOperations[] = {"download", "upload", "undo", "backup"};

// A Halvorn with every slot filled, a library folder of 10,000 presets shown in the Library pane,
// and the program connected to the instrument. Downloads are saved with the slot prefix, so their
// file names never meet the library's. With `allFolders`, the library folder holds ten folders of
// 100,000 presets instead, each a library folder of the list, and the pane shows all of them;
// downloads and backups still go into the library folder itself.
struct Rig
{
    explicit Rig (bool allFoldersToUse)
        : allFolders (allFoldersToUse)
        , libraryPresets (allFolders ? LargeLibrary::defaultPresets : kLibraryPresets)
    {
        instrument = ports.addInstrument (SimulatedModel::halvorn());
        instrument->fillWithPresets (kSlots);
        for (int slot = 1; slot <= kSlots; ++slot)
            original.push_back (instrument->getPreset (slot));
        if (allFolders)
        {
            large = std::make_unique<LargeLibrary> (LargeLibrary::defaultPresets,
                                                    LibraryFolders::maxUserFolders, 0.3, folder);
            for (const auto& pack : large->folders)
                packs.add (pack.getFullPathName());
        }
        else
            writeLibrary();

        app = std::make_unique<App> (
            [this] (TessaryAudioProcessor& processor)
            {
                processor.getSettings().addSlotNumPrefix = true;
                processor.getSettings().defaultLibraryFolder = folder.getFullPathName();
                processor.getSettings().userLibraryFolders = packs;
                processor.getSettings().showAllLibraryFolders = allFolders;
            });
        ready = app->waitUntilReady (ports) && app->waitUntilLibraryRead (kTimeoutMs) &&
                pane().getLibrary().size() == libraryPresets;

        if (!ready)
            std::fprintf (stderr, "start: status \"%s\", %d rows, reading %d\n", app->status().toRawUTF8(),
                          pane().getLibrary().size(), editor().getLibrary().isReading() ? 1 : 0);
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
    PresetPane& pane() { return editor().getLibraryPane(); }

    // The library alone again, listed in the pane, with nothing selected and the window drawn.
    bool backToLibrary()
    {
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
            if (libraryNames.count (file.getFileName().toStdString()) == 0)
                file.deleteFile();
        for (const auto& sub : folder.findChildFiles (juce::File::findDirectories, false))
        {
            if (packs.contains (sub.getFullPathName()))
                continue;
            editor().removeLibraryFolder (sub.getFullPathName());
            sub.deleteRecursively();
        }
        // A backup's folder joins the list, which keeps ten added folders: the oldest one went.
        for (const auto& pack : packs)
            if (!editor().getLibrary().getFolders().contains (pack))
                editor().getLibrary().addUserFolder (pack);
        if (allFolders)
            editor().getLibrary().showAllFolders();
        else
            editor().rebuildLibraryFromFolder (folder.getFullPathName());
        const auto read = app->waitUntilLibraryRead (kTimeoutMs);
        editor().getDevicePane().clearSelection();
        App::pump (200);
        if (!read || pane().getLibrary().size() != libraryPresets)
        {
            std::fprintf (stderr, "back to the library: status \"%s\", %d rows, read %d, %d folders listed\n",
                          app->status().toRawUTF8(), pane().getLibrary().size(), read ? 1 : 0,
                          editor().getLibrary().getFolders().getFolders().size());
            std::map<juce::String, int> rowsOf;
            for (const auto& preset : pane().getLibrary())
                ++rowsOf[preset.file.getParentDirectory().getFileName()];
            for (const auto& path : editor().getLibrary().getFolders().getFolders())
                std::fprintf (stderr, "  %s: %d rows\n", path.toRawUTF8(),
                              rowsOf[juce::File (path).getFileName()]);
        }
        return read && pane().getLibrary().size() == libraryPresets;
    }

    // Runs the operation from its click until the status line starts with `expectedStart`, the
    // transfer has ended and a folder it shows is read in (a backup's new folder is large enough
    // to be read off the message thread), watching the message thread. Negative milliseconds when it did not
    // end so.
    struct Stretches
    {
        double ms = -1.0;
        BusyWatch::Gap longest;
        BusyWatch::Gap click;
    };

    Stretches watchOperation (const std::function<bool (BusyWatch&)>& click,
                              const juce::String& expectedStart)
    {
        BusyWatch watch;
        watch.start();
        const auto start = Clock::now();
        const auto clicked = click (watch);
        const auto ended = clicked && App::pumpUntil (
                                          [&]
                                          {
                                              return !editor().getTransfers().transferRunning() &&
                                                     !editor().getLibrary().isReading() &&
                                                     app->status().startsWith (expectedStart);
                                          },
                                          kTimeoutMs);
        const auto ms = millisecondsSince (start);
        watch.stop();
        return {ended ? ms : -1.0, watch.longestGap(), watch.longestClick()};
    }

    Stretches download()
    {
        editor().getDevicePane().selectAllFilled();
        const auto result = watchOperation (
            [this] (BusyWatch& watch)
            {
                watch.noteClick();
                editor().doDownload();
                // With all folders shown, the first download asks which folder it goes into.
                if (allFolders && !folderChosen)
                    folderChosen =
                        App::pressAlertButton ("Download", kAlertTimeoutMs, [&] { watch.noteClick(); });
                return !allFolders || folderChosen;
            },
            "Downloaded " + countOfPresets (kSlots) + " to library");
        const auto saved = folder.getNumberOfChildFiles (juce::File::findFiles, "*.syx") -
                           (allFolders ? 0 : kLibraryPresets);
        return saved == kSlots && pane().getLibrary().size() == libraryPresets + kSlots ? result
                                                                                        : Stretches{};
    }

    // The first 359 presets of the pane onto slots 1 to 359, over what they hold.
    Stretches upload()
    {
        juce::SparseSet<int> rows;
        rows.addRange ({0, kUploaded});
        pane().getList().setSelectedRows (rows);
        editor().getDevicePane().selectDeviceSlotRun (1, kUploaded);
        const auto result = watchOperation (
            [this] (BusyWatch& watch)
            {
                watch.noteClick();
                editor().doUpload();
                return App::pressAlertButton ("Overwrite", kAlertTimeoutMs, [&] { watch.noteClick(); });
            },
            "Uploaded " + juce::String (kUploaded));
        return instrumentHoldsLibrary() ? result : Stretches{};
    }

    // Takes the upload back: every slot holds what it held before.
    Stretches undo()
    {
        const auto result = watchOperation (
            [this] (BusyWatch& watch)
            {
                watch.noteClick();
                editor().undoLastDeviceChange();
                return App::pressAlertButton ("Undo", kAlertTimeoutMs, [&] { watch.noteClick(); });
            },
            "Restored ");
        for (int slot = 1; slot <= kSlots; ++slot)
            if (instrument->getPreset (slot) != original[static_cast<size_t> (slot - 1)])
                return {};
        return result;
    }

    // Into a new folder beside the library's presets, which the pane then shows.
    Stretches backup()
    {
        const auto result = watchOperation (
            [this] (BusyWatch& watch)
            {
                watch.noteClick();
                editor().doBackUpDevice();
                return true;
            },
            "Backed up " + countOfPresets (kSlots));
        if (pane().getLibrary().size() != kSlots)
            std::fprintf (stderr, "backup: %.0f ms, status \"%s\", %d rows\n", result.ms,
                          app->status().toRawUTF8(), pane().getLibrary().size());
        return pane().getLibrary().size() == kSlots ? result : Stretches{};
    }

    bool instrumentHoldsLibrary() const
    {
        for (int row = 0; row < kUploaded; ++row)
        {
            juce::MemoryBlock bytes;
            app->getEditor().getLibraryPane().filteredLibrary[row].file.loadFileAsData (bytes);
            if (instrument->getPreset (row + 1) != MidiSysex::parseMessages (bytes))
                return false;
        }
        return true;
    }

    const bool allFolders;
    const int libraryPresets;
    TemporaryHome home;
    juce::File folder = home.libraryFolder();
    std::unique_ptr<LargeLibrary> large;
    juce::StringArray packs;
    bool folderChosen = false;
    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
    std::shared_ptr<InstrumentSimulator> instrument;
    std::vector<std::optional<SysexParts>> original;
    std::unordered_set<std::string> libraryNames;
    std::unique_ptr<App> app;
    bool ready = false;
};

// The same watch over the same time with the program idle: what the machine alone costs.
BusyWatch::Gap idleStretch (double ms)
{
    BusyWatch watch;
    watch.start();
    App::pump (static_cast<int> (std::min (std::max (ms, 200.0), 3000.0)));
    watch.stop();
    return watch.longestGap();
}

void measureStretches (benchmark::State& state, bool allFolders)
{
    Rig r (allFolders);
    if (!r.ready)
    {
        state.SkipWithError ("the program did not connect to the instrument or list the library");
        return;
    }

    std::map<std::string, std::vector<double>> busy, clicks, idle, busyOwn, clicksOwn, idleOwn;
    state.counters["rows"] = r.libraryPresets;

    for (auto _ : state)
    {
        double total = 0.0;
        for (const auto* operation : kOperations)
        {
            const std::string name (operation);
            if (!r.backToLibrary())
            {
                state.SkipWithError ("the library could not be listed again");
                return;
            }

            const auto result = name == "download" ? r.download()
                                : name == "upload" ? r.upload()
                                : name == "undo"   ? r.undo()
                                                   : r.backup();
            if (result.ms < 0.0)
            {
                state.SkipWithError ((name + " did not complete as expected").c_str());
                return;
            }
            const auto still = idleStretch (result.ms);
            busy[name].push_back (result.longest.wall);
            clicks[name].push_back (result.click.wall);
            idle[name].push_back (still.wall);
            busyOwn[name].push_back (result.longest.own);
            clicksOwn[name].push_back (result.click.own);
            idleOwn[name].push_back (still.own);
            total += result.ms;
        }
        state.SetIterationTime (total / 1000.0);
    }

    for (const auto* operation : kOperations)
    {
        const std::string name (operation);
        const auto& b = busy[name];
        const auto& c = clicks[name];
        const auto& i = idle[name];
        state.counters[name + "_busy_ms"] = median (b);
        state.counters[name + "_busy_max_ms"] = *std::max_element (b.begin(), b.end());
        state.counters[name + "_click_ms"] = median (c);
        state.counters[name + "_click_max_ms"] = *std::max_element (c.begin(), c.end());
        state.counters[name + "_idle_ms"] = median (i);
        state.counters[name + "_idle_max_ms"] = *std::max_element (i.begin(), i.end());
        state.counters[name + "_busy_own_ms"] = median (busyOwn[name]);
        state.counters[name + "_busy_own_max_ms"] =
            *std::max_element (busyOwn[name].begin(), busyOwn[name].end());
        state.counters[name + "_click_own_ms"] = median (clicksOwn[name]);
        state.counters[name + "_idle_own_ms"] = median (idleOwn[name]);
    }
}

void BM_WindowStretches (benchmark::State& state)
{
    measureStretches (state, false);
}

void BM_WindowStretchesAllFolders (benchmark::State& state)
{
    measureStretches (state, true);
}

BENCHMARK (BM_WindowStretches)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);
// Each operation reads the 100,000 presets again before it: fewer iterations.
BENCHMARK (BM_WindowStretchesAllFolders)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (3);

const char* verdict (double ms)
{
    return ms <= kFrameMs ? "within limit" : "OVER LIMIT";
}

// Each stretch against the frame, the median of iterations and the longest of all, next to the
// machine idle in the same run; then the program's own share of the same stretches, which the
// machine's load does not lengthen.
void printFigures (std::map<std::string, std::map<std::string, double>>& figures)
{
    double load[3] = {};
    getloadavg (load, 3);
    const std::pair<const char*, const char*> panes[] = {
        {"BM_WindowStretches", "a 10000-preset Library pane"},
        {"BM_WindowStretchesAllFolders",
         "all library folders (100000 presets in 10 folders) in the Library pane"}};
    for (const auto& [benchmarkName, paneShown] : panes)
    {
        auto& f = figures[benchmarkName];
        if (f.empty())
            continue;

        std::printf ("%s, %.0f rows, load average %.2f at the end:\n", paneShown, f["rows"], load[0]);
        for (const auto* operation : kOperations)
        {
            const std::string name (operation);
            const auto busy = f[name + "_busy_ms"];
            const auto longest = f[name + "_busy_max_ms"];
            const auto click = f[name + "_click_ms"];
            const auto idle = f[name + "_idle_ms"];
            const auto own = f[name + "_busy_own_ms"];
            const auto ownLongest = f[name + "_busy_own_max_ms"];
            const auto clickOwn = f[name + "_click_own_ms"];
            std::printf (
                "  %s: longest stretch of the message thread, median of iterations %.1f ms (limit %.0f "
                "ms, ratio %.2f) %s, longest of all %.1f ms (ratio %.2f) %s; at the click %.1f ms "
                "(longest %.1f ms, ratio %.2f) %s; idle, same run: %.1f ms (longest %.1f ms), %s\n",
                operation, busy, kFrameMs, busy / kFrameMs, verdict (busy), longest, longest / kFrameMs,
                verdict (longest), click, f[name + "_click_max_ms"], click / kFrameMs, verdict (click), idle,
                f[name + "_idle_max_ms"], busy <= idle ? "no longer than idle" : "LONGER THAN IDLE");
            std::printf (
                "  %s, the program's own share: %.1f ms (ratio %.2f) %s, longest of all %.1f ms (ratio "
                "%.2f) %s, at the click %.1f ms (ratio %.2f) %s; idle %.1f ms\n",
                operation, own, own / kFrameMs, verdict (own), ownLongest, ownLongest / kFrameMs,
                verdict (ownLongest), clickOwn, clickOwn / kFrameMs, verdict (clickOwn),
                f[name + "_idle_own_ms"]);
        }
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

    benchmark::Shutdown();
    return 0;
}
