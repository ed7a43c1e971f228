#pragma once

// One crash-soak scenario: the parent's side (prepare, run the child, recover, take the census),
// the child's (the operations, with the kill armed) and the recovery's (the program starting again).
#include <juce_core/juce_core.h>

#include <cstdint>

namespace Crash
{
struct Result
{
    bool killed = false; // the child ended by SIGKILL
    int lost = 0;        // presets there before that are found nowhere after the recovery
    int notWhole = 0;    // preset files that do not hold a whole preset (kept copies with a pack aside)
    juce::String description;
    juce::StringArray problems;

    bool failed() const { return lost > 0 || notWhole > 0 || !problems.isEmpty(); }
};

// Runs the scenario of `seed` in `folder` (emptied first) with `self` as the child and recovery.
Result runScenario (const juce::File& self, const juce::File& folder, uint64_t seed);

// In the child: the scenario's operations on the folder's instrument, library and store, ended at
// the `killAt`th message or file call (0: never; what they took is then noted in the folder).
// Returns 0 when it was not killed.
int runChild (const juce::File& folder, uint64_t seed, int killAt);

// In a fresh process: what the program does with the store and the library when it starts again,
// and whether every kept preset the records name can still be read.
int recover (const juce::File& folder);
} // namespace Crash
