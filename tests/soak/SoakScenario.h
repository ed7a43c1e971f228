#pragma once

// One seeded soak scenario: a few operations on a simulated Halvorn, each hit at a random message
// by a random fault, with the invariants checked after every operation.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace Soak
{
enum class Operation
{
    uploadFree,     // no slot chosen, presets without a slot number: empty slots only
    uploadPrefixed, // presets named NNN_: into their slots
    uploadOnto,     // onto chosen slots, filled or not
    remove,
    rename,
    download,
    backup,
    undo,
};

enum class Fault
{
    none,
    stop,
    unplug, // then plugged in again and the operation resumed
    latency,
    droppedAck,
    refusedAck,
    negativeAck,
    missingPart,
    duplicatedPart,
    reorderedParts,
    withheldDump,
    lostNameParts,
    fullDisk,
};

struct Step
{
    Operation operation = Operation::uploadFree;
    Fault fault = Fault::none;
    int atMessage = 1;
};

struct Scenario
{
    uint64_t seed = 0;
    std::vector<Step> steps;

    juce::String describe() const;
};

Scenario makeScenario (uint64_t seed);

struct Result
{
    int faults = 0;      // faults that struck
    int lost = 0;        // presets found nowhere any more
    int falseWrites = 0; // shown or counted as written but not on the instrument (or not on disk)
    juce::StringArray problems;

    bool failed() const { return lost > 0 || falseWrites > 0 || !problems.isEmpty(); }
};

Result runScenario (const Scenario& scenario);
} // namespace Soak
