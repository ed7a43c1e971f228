// The seeded fault soak: many scenarios of interrupted operations on a simulated Halvorn, each
// from its own seed, with the invariants checked against the simulator's true contents and the
// files after every operation. Usage: tessary_soak [--scenarios N] [--seed S]. Scenario i runs
// from seed S + i, so a failing one is replayed with --scenarios 1 --seed S+i.
#include "SoakScenario.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace
{
int64_t argument (const juce::StringArray& args, const juce::String& name, int64_t fallback)
{
    const auto index = args.indexOf (name);
    return index >= 0 && index + 1 < args.size() ? args[index + 1].getLargeIntValue() : fallback;
}
} // namespace

int main (int argc, char** argv)
{
    // Changes deleted in a scenario go to a Bin of the soak's own, never the user's: the home and
    // data folders are set before anything asks for them.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("tessary-soak-" + juce::Uuid().toDashedString());
    home.getChildFile ("data").createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_DATA_HOME", home.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    // A full disk is a file size limit: past it a write fails instead of ending the process.
    std::signal (SIGXFSZ, SIG_IGN);

    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    const auto scenarios = juce::jmax<int64_t> (1, argument (args, "--scenarios", 300));
    const auto seed = argument (args, "--seed", 1);

    int64_t faults = 0, lost = 0, falseWrites = 0, unproved = 0, failed = 0;
    for (int64_t i = 0; i < scenarios; ++i)
    {
        const auto scenario = Soak::makeScenario (static_cast<uint64_t> (seed + i));
        const auto result = Soak::runScenario (scenario);
        faults += result.faults;
        lost += result.lost;
        falseWrites += result.falseWrites;
        unproved += result.unproved;
        if (!result.failed())
            continue;

        ++failed;
        std::printf ("soak: scenario %lld failed, seed %lld: %s\n", static_cast<long long> (i),
                     static_cast<long long> (seed + i), scenario.describe().toRawUTF8());
        for (const auto& problem : result.problems)
            std::printf ("  %s\n", problem.toRawUTF8());
        std::printf ("  replay: tessary_soak --scenarios 1 --seed %lld\n", static_cast<long long> (seed + i));
        std::fflush (stdout);
    }

    home.deleteRecursively();
    std::printf ("soak: %lld writes trusted to an acknowledgement without verification that the "
                 "instrument does not show\n",
                 static_cast<long long> (unproved));
    std::printf ("soak: %lld scenarios, %lld faults, %lld presets lost, %lld false writes, seed %lld\n",
                 static_cast<long long> (scenarios), static_cast<long long> (faults),
                 static_cast<long long> (lost), static_cast<long long> (falseWrites),
                 static_cast<long long> (seed));
    return failed == 0 ? 0 : 1;
}
