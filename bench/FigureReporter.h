#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <unistd.h>
#include <vector>

// Console output as usual, and the counters of each benchmark for the figures at the end.
class FigureReporter final : public benchmark::ConsoleReporter
{
public:
    FigureReporter()
        : ConsoleReporter (::isatty (STDOUT_FILENO) ? OO_Defaults : OO_Tabular)
    {
    }

    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (!run.error_occurred)
                for (const auto& [name, counter] : run.counters)
                    figures[run.run_name.function_name][name] = counter.value;

        ConsoleReporter::ReportRuns (runs);
    }

    std::map<std::string, std::map<std::string, double>> figures;
};
