// Start-up in demo mode: time from process start to the first painted editor and to the Device
// pane filled with the simulated instrument's names, and resident memory after that. Then the
// same with a library folder of 10,000 presets (~/Documents/Tessary of a temporary home): first
// paint, against the same start-up with that folder empty (the library may delay the first paint
// by 300 ms at most), and the Library pane listing all of them. Then "All library folders" shown
// at start over ten library folders (as many as the list takes beside the built-in ones): empty,
// and holding 100,000 presets (LargeLibrary.h); the first
// paint with the presets within 1.2 times the first paint with the folders empty (the rows may
// arrive after it), and the resident memory once every row is listed (limit 300 MB). Each
// measurement is a fresh process (this program runs itself); the median of the runs is printed.
#include "AppDriver.h"
#include "LargeLibrary.h"
#include "app/window/PluginEditor.h"
#include "core/library/LibraryFolders.h"
#include "sim/DemoInstruments.h"
#include "ui/WindowManagerAtoms.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <unistd.h>

namespace
{
// Milliseconds since this process was started, from the kernel's record of its start time.
double millisecondsSinceProcessStart()
{
    std::ifstream stat ("/proc/self/stat");
    std::string field;
    for (int i = 0; i < 22 && stat >> field; ++i)
    {
    }
    const auto startTicks = std::stod (field);
    timespec now{};
    clock_gettime (CLOCK_BOOTTIME, &now);
    const auto uptime = static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1e-9;
    return (uptime - startTicks / static_cast<double> (sysconf (_SC_CLK_TCK))) * 1000.0;
}

double residentMegabytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stod (line.substr (6)) / 1024.0;
    return 0.0;
}

// Holds the editor on the desktop and notes when it was first painted.
struct Window final : juce::Component
{
    void paintOverChildren (juce::Graphics&) override
    {
        if (firstPaintMs < 0.0)
            firstPaintMs = millisecondsSinceProcessStart();
    }
    double firstPaintMs = -1.0;
};

constexpr int kLibraryPresets = 10000;

// The library folders of the temporary home's library folder, shown all at once.
juce::StringArray packsOf (const juce::File& libraryFolder)
{
    juce::StringArray packs;
    for (const auto& pack : libraryFolder.findChildFiles (juce::File::findDirectories, false, "Pack *"))
        packs.add (pack.getFullPathName());
    packs.sort (false);
    return packs;
}

// `expectedRows` < 0: the demo's start-up, whatever the library lists. With `allFolders`, the
// subfolders of the library folder are library folders, shown all at once.
int measureOnce (int expectedRows, bool allFolders)
{
    const auto largeLibrary = expectedRows >= 0;
    createWindowManagerAtoms();
    ignoreXErrors();
    juce::ScopedJuceInitialiser_GUI juce;
    DemoInstruments::install();

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<TessaryAudioProcessor>();
    if (allFolders)
    {
        // As the settings of a run that ended with "All library folders" chosen.
        auto& settings = processor->getSettings();
        const auto libraryFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                       .getChildFile ("Documents")
                                       .getChildFile ("Tessary");
        settings.userLibraryFolders = packsOf (libraryFolder);
        settings.defaultLibraryFolder = libraryFolder.getFullPathName();
        settings.showAllLibraryFolders = true;
    }
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    auto& tessary = static_cast<TessaryAudioProcessorEditor&> (*editor);

    Window window;
    window.setSize (editor->getWidth(), editor->getHeight());
    window.addAndMakeVisible (*editor);
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);

    // The library's rows count once the pane lists every preset of the folder, or at once when
    // the folder is not the large one.
    const auto libraryListed = [&]
    {
        return !largeLibrary || (!tessary.getLibrary().isReading() &&
                                 tessary.getLibraryPane().getLibrary().size() == expectedRows);
    };

    double filledMs = -1.0;
    double listedMs = -1.0;
    for (int i = 0; i < 24000 && (filledMs < 0.0 || listedMs < 0.0 || window.firstPaintMs < 0.0); ++i)
    {
        if (listedMs < 0.0 && libraryListed())
            listedMs = millisecondsSinceProcessStart();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        if (filledMs < 0.0 && tessary.getDevicePane().getUsedSlots() > 0)
            filledMs = millisecondsSinceProcessStart();
    }

    std::printf ("%.1f %.1f %.1f %.1f\n", window.firstPaintMs, filledMs, residentMegabytes(), listedMs);
    window.removeChildComponent (editor.get());
    editor.reset();
    return window.firstPaintMs > 0.0 && filledMs > 0.0 && listedMs > 0.0 ? 0 : 1;
}

// A library folder of 10,000 presets in the temporary home's ~/Documents/Tessary.
void writeLargeLibrary (const juce::File& folder)
{
    const auto model = SimulatedModel::halvorn();
    for (int n = 0; n < kLibraryPresets; ++n)
    {
        const auto name = SimulatedSysex::presetNameFor (n);
        juce::MemoryBlock bytes;
        for (const auto& part : SimulatedSysex::makePreset (model, name, n % model.numCategories, 2 + n % 3,
                                                            static_cast<uint32_t> (n)))
            bytes.append (part.data(), part.size());
        folder
            .getChildFile (juce::String::formatted ("lib%05d ", n) + juce::File::createLegalFileName (name) +
                           ".syx")
            .replaceWithData (bytes.getData(), bytes.getSize());
    }
}

struct Figures
{
    std::vector<double> paint, filled, memory, listed;
};

// Runs `runs` fresh processes; false (with the failure printed) when one fails.
bool measure (const juce::StringArray& command, int runs, Figures& figures)
{
    for (int run = 0; run < runs; ++run)
    {
        juce::ChildProcess child;
        if (!child.start (command))
            return false;
        const auto output = juce::StringArray::fromTokens (child.readAllProcessOutput().trim(), " ", {});
        if (child.getExitCode() != 0 || output.size() != 4)
        {
            std::printf ("run %d failed: %s\n", run, output.joinIntoString (" ").toRawUTF8());
            return false;
        }
        figures.paint.push_back (output[0].getDoubleValue());
        figures.filled.push_back (output[1].getDoubleValue());
        figures.memory.push_back (output[2].getDoubleValue());
        figures.listed.push_back (output[3].getDoubleValue());
    }
    return true;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}
} // namespace

int main (int argc, char** argv)
{
    if (argc > 1 && std::string (argv[1]) == "--once")
        return measureOnce (-1, false);
    if (argc > 1 && std::string (argv[1]) == "--once-large")
        return measureOnce (kLibraryPresets, false);
    if (argc > 2 && std::string (argv[1]) == "--once-all")
        return measureOnce (std::atoi (argv[2]), true);
    // The same library in a folder of one's choice, for looking at the window by hand.
    if (argc > 2 && std::string (argv[1]) == "--write-library")
    {
        const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
        if (!folder.createDirectory())
            return 1;
        writeLargeLibrary (folder);
        return 0;
    }

    constexpr int runs = 5;
    Figures demo;
    if (!measure ({argv[0], "--once"}, runs, demo))
        return 1;

    std::printf ("start-up in demo mode, median of %d runs: first paint %.0f ms (limit 1000 ms, ratio %.2f), "
                 "device pane filled %.0f ms, resident memory %.0f MB (limit 150 MB, ratio %.2f)\n",
                 runs, median (demo.paint), median (demo.paint) / 1000.0, median (demo.filled),
                 median (demo.memory), median (demo.memory) / 150.0);

    // The settings and the library of a home of its own; the children inherit the environment.
    // The same home with an empty library folder first: what the large library adds is the
    // difference.
    AppDriver::TemporaryHome home;
    unsetenv ("XDG_CONFIG_HOME");
    Figures empty;
    if (!measure ({argv[0], "--once"}, runs, empty))
        return 1;
    writeLargeLibrary (home.libraryFolder());
    Figures large;
    if (!measure ({argv[0], "--once-large"}, runs, large))
        return 1;

    constexpr double delayLimitMs = 300.0;
    const auto paint = median (large.paint);
    const auto delay = paint - median (empty.paint);
    std::printf (
        "start-up with %d presets in the library folder, median of %d runs: first paint %.0f ms, "
        "%.0f ms after the same start-up with an empty library folder (%.0f ms; limit %.0f ms, ratio "
        "%.2f) %s; library rows shown %.0f ms, device pane filled %.0f ms, resident memory %.0f MB\n",
        kLibraryPresets, runs, paint, delay, median (empty.paint), delayLimitMs, delay / delayLimitMs,
        delay <= delayLimitMs ? "within limit" : "OVER LIMIT", median (large.listed), median (large.filled),
        median (large.memory));

    // "All library folders" over ten folders, empty in one home and holding 100,000 presets in
    // another, the two start-ups taken turn about so that the machine's load weighs on both alike.
    for (const auto& file : home.libraryFolder().findChildFiles (juce::File::findFiles, false))
        file.deleteFile();
    const auto emptyHome = home.get().getChildFile ("empty home");
    const auto emptyLibrary = emptyHome.getChildFile ("Documents").getChildFile ("Tessary");
    for (int f = 0; f < LibraryFolders::maxUserFolders; ++f)
        emptyLibrary.getChildFile (juce::String::formatted ("Pack %03d", f)).createDirectory();
    const LargeLibrary library (LargeLibrary::defaultPresets, LibraryFolders::maxUserFolders, 0.3,
                                home.libraryFolder());
    const auto useHome = [] (const juce::File& folder)
    {
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", folder.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
    };
    constexpr int allRuns = 7;
    Figures allEmpty, allFull;
    std::vector<double> paintRatios;
    for (int run = 0; run < allRuns; ++run)
    {
        useHome (emptyHome);
        if (!measure ({argv[0], "--once-all", "0"}, 1, allEmpty))
            return 1;
        useHome (home.get());
        if (!measure ({argv[0], "--once-all", juce::String (library.presets)}, 1, allFull))
            return 1;
        paintRatios.push_back (allFull.paint.back() / allEmpty.paint.back());
    }

    constexpr double paintLimit = 1.2;
    constexpr double memoryLimitMb = 300.0;
    const auto allRatio = median (paintRatios);
    const auto allMemory = median (allFull.memory);
    double load[3] = {};
    getloadavg (load, 3);
    std::printf (
        "start-up with all library folders shown, %d presets in %d folders, %d runs turn about: first "
        "paint %.0f ms (median), median of the runs' ratios %.2f x the same start-up with the folders empty "
        "(%.0f ms; limit %.1f x) %s; "
        "every row listed %.0f ms; resident memory with every row listed %.0f MB (limit %.0f MB, ratio "
        "%.2f) %s, with the folders empty %.0f MB; load average %.2f\n",
        LargeLibrary::defaultPresets, LibraryFolders::maxUserFolders, allRuns, median (allFull.paint),
        allRatio, median (allEmpty.paint), paintLimit, allRatio <= paintLimit ? "within limit" : "OVER LIMIT",
        median (allFull.listed), allMemory, memoryLimitMb, allMemory / memoryLimitMb,
        allMemory <= memoryLimitMb ? "within limit" : "OVER LIMIT", median (allEmpty.memory), load[0]);
    return 0;
}
