// Start-up in demo mode: time from process start to the first painted editor and to the Device
// pane filled with the simulated instrument's names, and resident memory after that. Each
// measurement is a fresh process (this program runs itself); the median of the runs is printed.
#include "app/PluginEditor.h"
#include "sim/DemoInstruments.h"
#include "ui/WindowManagerAtoms.h"

#include <algorithm>
#include <cstdio>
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

int measureOnce()
{
    createWindowManagerAtoms();
    ignoreXErrors();
    juce::ScopedJuceInitialiser_GUI juce;
    DemoInstruments::install();

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<TessaryAudioProcessor>();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    auto& tessary = static_cast<TessaryAudioProcessorEditor&> (*editor);

    Window window;
    window.setSize (editor->getWidth(), editor->getHeight());
    window.addAndMakeVisible (*editor);
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);

    double filledMs = -1.0;
    for (int i = 0; i < 2000 && (filledMs < 0.0 || window.firstPaintMs < 0.0); ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        if (filledMs < 0.0 && tessary.getDevicePane().getUsedSlots() > 0)
            filledMs = millisecondsSinceProcessStart();
    }

    std::printf ("%.1f %.1f %.1f\n", window.firstPaintMs, filledMs, residentMegabytes());
    window.removeChildComponent (editor.get());
    editor.reset();
    return window.firstPaintMs > 0.0 && filledMs > 0.0 ? 0 : 1;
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
        return measureOnce();

    constexpr int runs = 5;
    std::vector<double> paint, filled, memory;
    for (int run = 0; run < runs; ++run)
    {
        juce::ChildProcess child;
        if (!child.start (juce::StringArray{argv[0], "--once"}))
            return 1;
        const auto output = juce::StringArray::fromTokens (child.readAllProcessOutput().trim(), " ", {});
        if (child.getExitCode() != 0 || output.size() != 3)
        {
            std::printf ("run %d failed: %s\n", run, output.joinIntoString (" ").toRawUTF8());
            return 1;
        }
        paint.push_back (output[0].getDoubleValue());
        filled.push_back (output[1].getDoubleValue());
        memory.push_back (output[2].getDoubleValue());
    }

    std::printf ("start-up in demo mode, median of %d runs: first paint %.0f ms (limit 1000 ms, ratio %.2f), "
                 "device pane filled %.0f ms, resident memory %.0f MB (limit 150 MB, ratio %.2f)\n",
                 runs, median (paint), median (paint) / 1000.0, median (filled), median (memory),
                 median (memory) / 150.0);
    return 0;
}
