// "All library folders" with 100,000 presets in 200 folders: one keystroke in the search field
// refilters every folder's rows and repaints the pane, between two frames. Each keystroke is timed
// on its own, so that the slowest is seen and not only the median; the limits are one frame
// (16 ms) at the median and two at the slowest, in processor time (this thread's): on a shared
// machine the scheduler stretches wall time whatever the work, so the wall times are printed
// beside it with the load average. For comparison, matching the names alone with the framework's
// case-blind match is measured in the same run.
#include "core/models/HalvornModel.h"
#include "ui/PresetPane.h"
#include "ui/TessaryLookAndFeel.h"

#include "sim/SimulatedModel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace
{
constexpr int kPresets = 100000;
constexpr int kFolders = 200;
constexpr int kVisibleRows = 20;
constexpr double kFrameMs = 16.0;

juce::StringArray folderPaths()
{
    juce::StringArray paths;
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("library");
    for (int f = 0; f < kFolders; ++f)
        paths.add (root.getChildFile (juce::String::formatted ("Pack %03d", f)).getFullPathName());
    return paths;
}

// The rows as a read of every folder hands them over: folder after folder.
juce::Array<LibraryPreset> makeLibrary (const juce::StringArray& folders)
{
    juce::Array<LibraryPreset> presets;
    presets.ensureStorageAllocated (kPresets);
    for (int n = 0; n < kPresets; ++n)
    {
        LibraryPreset p;
        p.name = SimulatedSysex::presetNameFor (n);
        p.category = n % 7 == 0 ? -1 : n % 19;
        const juce::File folder (folders[n / (kPresets / kFolders)]);
        p.file = folder.getChildFile (n % 5 == 0 ? "backup " + juce::String (n) + ".syx" : p.name + ".syx");
        presets.add (p);
    }
    return presets;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

double now()
{
    return juce::Time::getMillisecondCounterHiRes();
}

double cpuNow()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) * 1e3 + static_cast<double> (t.tv_nsec) * 1e-6;
}

double slowest (const std::vector<double>& values)
{
    return *std::max_element (values.begin(), values.end());
}

const char* verdict (double value, double limit)
{
    return value <= limit ? "within limit" : "OVER LIMIT";
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    TessaryLookAndFeel lookAndFeel;
    PresetPane pane (PresetPane::Kind::library);
    pane.setLookAndFeel (&lookAndFeel);
    pane.setSize (560, 120 + kVisibleRows * 36 + 6);
    pane.setCurrentDevice (HalvornData::getDeviceInfo());
    const auto folders = folderPaths();
    pane.setFolderList (folders, folders[0], 0);
    pane.getLibraryModel()->setShowingAllFolders (true);
    const auto library = makeLibrary (folders);
    pane.setLibrary (library);
    juce::Image image (juce::Image::ARGB, pane.getWidth(), pane.getHeight(), true);

    // Typing "pad", deleting it, typing "bass" and deleting it, ten times over.
    const juce::StringArray keystrokes{"p",  "pa",  "pad",  "pa",  "p",  "",  "b",
                                       "ba", "bas", "bass", "bas", "ba", "b", ""};
    std::vector<double> keystroke, keystrokeCpu, refilterCpu, paintCpu, matching;
    std::vector<int> hits;
    hits.reserve (kPresets);
    for (int round = 0; round < 10; ++round)
        for (const auto& text : keystrokes)
        {
            auto start = now();
            const auto cpuStart = cpuNow();
            pane.getSearchField().editor.setText (text, false);
            pane.refilter();
            const auto cpuFiltered = cpuNow();
            {
                juce::Graphics g (image);
                pane.paintEntireComponent (g, true);
            }
            const auto cpuEnd = cpuNow();
            keystroke.push_back (now() - start);
            keystrokeCpu.push_back (cpuEnd - cpuStart);
            refilterCpu.push_back (cpuFiltered - cpuStart);
            paintCpu.push_back (cpuEnd - cpuFiltered);

            start = now();
            hits.clear();
            for (int n = 0; n < library.size(); ++n)
                if (text.isEmpty() || library.getReference (n).name.containsIgnoreCase (text))
                    hits.push_back (n);
            matching.push_back (now() - start);
        }

    pane.setLookAndFeel (nullptr);

    const auto medianCpu = median (keystrokeCpu);
    const auto slowestCpu = slowest (keystrokeCpu);
    const auto matchMs = median (matching);
    double load[3] = {};
    getloadavg (load, 3);
    std::printf ("all library folders, %d presets in %d folders, %zu keystrokes (refilter and repaint), load "
                 "average %.2f:\n",
                 kPresets, kFolders, keystroke.size(), load[0]);
    std::printf (
        "  keystroke median on the processor %.2f ms (limit %.0f ms, ratio %.2f) %s, %.2f x matching "
        "the names alone (%.2f ms)\n",
        medianCpu, kFrameMs, medianCpu / kFrameMs, verdict (medianCpu, kFrameMs), medianCpu / matchMs,
        matchMs);
    std::printf ("  keystroke slowest on the processor %.2f ms (limit %.0f ms, ratio %.2f) %s\n", slowestCpu,
                 2 * kFrameMs, slowestCpu / (2 * kFrameMs), verdict (slowestCpu, 2 * kFrameMs));
    std::printf ("  of which refilter median %.2f ms (slowest %.2f ms), repaint median %.2f ms (slowest %.2f "
                 "ms); wall time median %.2f ms, slowest %.2f ms\n",
                 median (refilterCpu), slowest (refilterCpu), median (paintCpu), slowest (paintCpu),
                 median (keystroke), slowest (keystroke));
    return medianCpu <= kFrameMs && slowestCpu <= 2 * kFrameMs ? 0 : 1;
}
