// tessary-cli: the core without a display. No message loop runs: each command drives the device
// from this thread and runs transfers on the device's transfer thread; the MIDI input (or the
// simulated instruments) answer on their own threads.
#include "CliArguments.h"
#include "CliCommands.h"
#include "CliHelp.h"
#include "CliOutput.h"
#include "core/protocol/MidiLog.h"
#include "sim/DemoInstruments.h"

int main (int argc, char* argv[])
{
    const juce::ArgumentList arguments (argc, argv);
    const auto parsed = parseArguments (arguments);
    if (!parsed.options.has_value())
    {
        printError (stderr, parsed.error + " (see tessary-cli --help)");
        return exitBadArguments;
    }

    const auto& options = *parsed.options;
    if (options.command == CliOptions::Command::help)
    {
        std::fputs (usageText().toRawUTF8(), stdout);
        return exitOk;
    }

    if (options.demo)
        DemoInstruments::install();

    const CliStreams streams;
    std::unique_ptr<MidiLogPrinter> verbose;
    if (options.verbose)
        verbose = std::make_unique<MidiLogPrinter> ([&streams] (const juce::String& line)
                                                    { printLine (streams.err, line); });

    // The verbose lines still on their way are printed before the program ends.
    const auto status = [&]
    {
        switch (options.command)
        {
            case CliOptions::Command::list:
                return runList (options, streams);
            case CliOptions::Command::backup:
                return runBackup (options, streams);
            case CliOptions::Command::restore:
                return runRestore (options, streams);
            case CliOptions::Command::compare:
                return runCompare (options, streams);
            case CliOptions::Command::history:
                return runHistory (options, streams);
            case CliOptions::Command::duplicates:
                return runDuplicates (options, streams);
            case CliOptions::Command::help:
                break;
        }
        return static_cast<int> (exitOk);
    }();
    verbose.reset();
    return status;
}
