// The library pane with 10,000 presets: refiltering as the user types one character into the
// search field, and painting one screenful of rows. Both run on the message thread between two
// frames, so each must stay well inside a 16 ms frame; the refilter should take under 2 ms.
// Each is also compared with the least work of its kind, measured in the same run: matching the
// names alone, and drawing the same row texts with no pane around them.
#include "core/models/HalvornModel.h"
#include "ui/PresetPane.h"
#include "ui/TessaryLookAndFeel.h"

#include "sim/SimulatedModel.h"

#include <benchmark/benchmark.h>

#include <map>
#include <unistd.h>

namespace
{
constexpr int kPresets = 10000;
constexpr int kVisibleRows = 20;
constexpr double kFrameMs = 16.0;
constexpr double kRefilterTargetMs = 2.0;

juce::String presetName (int n)
{
    return SimulatedSysex::presetNameFor (n);
}

juce::Array<LibraryPreset> makeLibrary()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("library");
    juce::Array<LibraryPreset> presets;

    for (int n = 0; n < kPresets; ++n)
    {
        LibraryPreset p;
        p.name = presetName (n);
        p.category = n % 7 == 0 ? -1 : n % 19;
        // Every fifth file has a name of its own, shown in parentheses.
        p.file = folder.getChildFile (n % 5 == 0 ? "backup " + juce::String (n) + ".syx" : p.name + ".syx");
        presets.add (p);
    }

    return presets;
}

// A library pane at the size of a tall window, with the program's look-and-feel and fonts.
struct Pane
{
    Pane()
    {
        pane.setLookAndFeel (&lookAndFeel);
        pane.setSize (560, 120 + kVisibleRows * 36 + 6);
        pane.setCurrentDevice (HalvornData::getDeviceInfo());
        pane.setLibrary (makeLibrary());
    }

    ~Pane() { pane.setLookAndFeel (nullptr); }

    void type (const juce::String& text)
    {
        // What a keystroke in the field leads to: the text changes and the pane refilters.
        pane.getSearchField().editor.setText (text, false);
        pane.refilter();
    }

    TessaryLookAndFeel lookAndFeel;
    PresetPane pane{PresetPane::Kind::library};
};

// One keystroke per iteration: typing "pad" and deleting it again.
const juce::StringArray kKeystrokes{"p", "pa", "pad", "pa", "p", ""};

void BM_RefilterKeystroke (benchmark::State& state)
{
    Pane p;
    size_t i = 0;

    for (auto _ : state)
        p.type (kKeystrokes[static_cast<int> (i++ % static_cast<size_t> (kKeystrokes.size()))]);

    state.counters["rows"] = static_cast<double> (p.pane.getNumRows());
}

// With every preset selected whose name holds "pad": hundreds of scattered rows, all of which
// survive the keystrokes.
void BM_RefilterKeystrokeWithSelection (benchmark::State& state)
{
    Pane p;
    juce::SparseSet<int> rows;
    const auto& shown = p.pane.filteredLibrary;
    for (int row = 0; row < shown.size(); ++row)
        if (shown.getReference (row).name.containsIgnoreCase ("pad"))
            rows.addRange ({row, row + 1});
    p.pane.getList().setSelectedRows (rows);
    const auto selected = p.pane.numSelected();

    size_t i = 0;
    for (auto _ : state)
        p.type (kKeystrokes[static_cast<int> (i++ % static_cast<size_t> (kKeystrokes.size()))]);

    if (p.pane.numSelected() != selected)
        state.SkipWithError ("the selection did not survive");

    state.counters["selected"] = static_cast<double> (selected);
}

// The least any filter must do: match every name against the text.
void BM_MatchNamesOnly (benchmark::State& state)
{
    const auto presets = makeLibrary();
    std::vector<int> hits;
    hits.reserve (kPresets);
    size_t i = 0;

    for (auto _ : state)
    {
        const auto& text = kKeystrokes[static_cast<int> (i++ % static_cast<size_t> (kKeystrokes.size()))];
        hits.clear();

        for (int n = 0; n < presets.size(); ++n)
            if (text.isEmpty() || presets.getReference (n).name.containsIgnoreCase (text))
                hits.push_back (n);

        benchmark::DoNotOptimize (hits.data());
    }
}

void BM_PaintScreenful (benchmark::State& state)
{
    Pane p;
    p.pane.getList().setSelectedRows (juce::SparseSet<int>());
    p.pane.getList().selectRow (3);
    juce::Image image (juce::Image::ARGB, p.pane.getWidth(), p.pane.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        p.pane.paintEntireComponent (g, true);
    }

    state.counters["rows"] = static_cast<double> (kVisibleRows);
}

// The same texts in the same fonts and places, drawn straight into the image.
void BM_PaintTextsOnly (benchmark::State& state)
{
    const auto presets = makeLibrary();
    TessaryLookAndFeel lookAndFeel;
    const auto font = Theme::uiFont (13.5f, Theme::Weight::regular);
    juce::Image image (juce::Image::ARGB, 560, 120 + kVisibleRows * 36 + 6, true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.fillAll (Theme::panel);
        g.setFont (font);
        g.setColour (Theme::text);

        for (int row = 0; row < kVisibleRows; ++row)
        {
            const auto& preset = presets.getReference (row);
            const auto y = 120 + row * 36;
            g.drawText (preset.name, 14, y, 250, 36, juce::Justification::centredLeft, true);
            g.drawText ("(" + preset.file.getFileName() + ")", 270, y, 120, 36,
                        juce::Justification::centredLeft, true);
            g.drawText ("Category", 400, y, 130, 36, juce::Justification::centredLeft, true);
        }
    }
}

BENCHMARK (BM_RefilterKeystroke)->Unit (benchmark::kMillisecond)->Repetitions (5);
BENCHMARK (BM_RefilterKeystrokeWithSelection)->Unit (benchmark::kMillisecond)->Repetitions (5);
BENCHMARK (BM_MatchNamesOnly)->Unit (benchmark::kMillisecond)->Repetitions (5);
BENCHMARK (BM_PaintScreenful)->Unit (benchmark::kMillisecond)->Repetitions (5);
BENCHMARK (BM_PaintTextsOnly)->Unit (benchmark::kMillisecond)->Repetitions (5);

// Console output as usual, plus the fastest repetition of each benchmark for the ratios.
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    RatioReporter()
        : ConsoleReporter (::isatty (STDOUT_FILENO) ? OO_Defaults : OO_Tabular)
    {
    }

    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;

            auto& best = fastest[run.run_name.function_name];
            const auto time = run.GetAdjustedRealTime();
            best = (best == 0.0) ? time : std::min (best, time);
        }

        ConsoleReporter::ReportRuns (runs);
    }

    std::map<std::string, double> fastest;
};

void printFigure (const char* what, double ms, double limitMs, double baselineMs, const char* baseline)
{
    std::printf ("%s: %.3f ms (limit %.1f ms) %s", what, ms, limitMs,
                 ms <= limitMs ? "within limit" : "OVER LIMIT");

    if (baselineMs > 0.0)
        std::printf (", %.2f x %s", ms / baselineMs, baseline);

    std::printf ("\n");
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    // The reporter's times are in the benchmarks' unit, milliseconds.
    const auto match = reporter.fastest["BM_MatchNamesOnly"];
    const auto texts = reporter.fastest["BM_PaintTextsOnly"];

    for (const auto* name : {"BM_RefilterKeystroke", "BM_RefilterKeystrokeWithSelection"})
        if (const auto ms = reporter.fastest[name]; ms > 0.0)
            printFigure (name, ms, kRefilterTargetMs, match, "matching the names alone");

    if (const auto ms = reporter.fastest["BM_PaintScreenful"]; ms > 0.0)
        printFigure ("BM_PaintScreenful", ms, kFrameMs, texts, "drawing the same texts alone");

    benchmark::Shutdown();
    return 0;
}
