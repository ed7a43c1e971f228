// The crash soak: each scenario runs a few operations on a simulated Halvorn in a child process
// and ends it with SIGKILL at a random point (as a message reaches the instrument, or as the
// program makes a call that changes files), then runs what the program does when it starts again
// in a fresh process, and takes the census: every preset there was before is still on the
// instrument, in the library or in the snapshot store, and every preset file is whole.
//
// Usage: tessary_crash_soak [--scenarios N] [--seed S]. Scenario i runs from seed S + i and is
// replayed with --scenarios 1 --seed S+i. The instrument outlives the program as a real one
// does: its memory is kept in a file, written as each store or delete takes effect and before it
// is acknowledged.
#include "CrashScenario.h"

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

juce::String textArgument (const juce::StringArray& args, const juce::String& name)
{
    const auto index = args.indexOf (name);
    return index >= 0 && index + 1 < args.size() ? args[index + 1] : juce::String();
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    std::signal (SIGXFSZ, SIG_IGN);

    if (const auto folder = textArgument (args, "--child"); folder.isNotEmpty())
    {
        juce::ScopedJuceInitialiser_GUI juce;
        return Crash::runChild (juce::File (folder), static_cast<uint64_t> (argument (args, "--seed", 1)),
                                static_cast<int> (argument (args, "--kill-at", 0)));
    }
    if (const auto folder = textArgument (args, "--recover"); folder.isNotEmpty())
    {
        juce::ScopedJuceInitialiser_GUI juce;
        return Crash::recover (juce::File (folder));
    }

    const auto scenarios = juce::jmax<int64_t> (1, argument (args, "--scenarios", 50));
    const auto seed = argument (args, "--seed", 1);
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("tessary-crash-soak-" + juce::Uuid().toDashedString());
    home.getChildFile ("data").createDirectory();
    // Changes are never deleted here, but nothing may reach the user's own folders.
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_DATA_HOME", home.getChildFile ("data").getFullPathName().toRawUTF8(), 1);

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    int64_t kills = 0, lost = 0, notWhole = 0, failed = 0;
    for (int64_t i = 0; i < scenarios; ++i)
    {
        const auto scenarioSeed = static_cast<uint64_t> (seed + i);
        const auto result = Crash::runScenario (self, home.getChildFile ("scenario"), scenarioSeed);
        kills += result.killed ? 1 : 0;
        lost += result.lost;
        notWhole += result.notWhole;
        if (!result.failed())
            continue;
        ++failed;
        std::printf ("crash-soak: scenario %lld failed, seed %lld: %s\n", static_cast<long long> (i),
                     static_cast<long long> (scenarioSeed), result.description.toRawUTF8());
        for (const auto& problem : result.problems)
            std::printf ("  %s\n", problem.toRawUTF8());
        std::printf ("  replay: tessary_crash_soak --scenarios 1 --seed %lld\n",
                     static_cast<long long> (scenarioSeed));
        std::fflush (stdout);
    }
    home.deleteRecursively();

    std::printf (
        "crash-soak: %lld scenarios, %lld kills, %lld presets lost, %lld files not whole, seed %lld\n",
        static_cast<long long> (scenarios), static_cast<long long> (kills), static_cast<long long> (lost),
        static_cast<long long> (notWhole), static_cast<long long> (seed));
    return failed == 0 ? 0 : 1;
}
