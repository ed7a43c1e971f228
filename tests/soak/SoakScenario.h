#pragma once

// One seeded soak scenario: a few operations on a simulated Halvorn, each hit at a random message
// by a random fault, with the invariants checked after every operation. Between operations the
// instrument may be edited at its own panel (after the program read its names), writes are
// verified or trusted to their acknowledgements, and the store may keep only a few changes.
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
    restoreToSlot, // a kept preset sent back to its own slot from Device History
    deleteChange,  // a change taken out of Device History into the Bin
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
    checksumDamage, // answers with a wrong checksum, the same bytes again when asked again
    fullDiskMidway, // the disk fills up at a message of the operation
};

// What the user does at the instrument's own panel after the program read the slot names.
enum class Edit
{
    none,
    fill,   // a sound saved into a slot the list shows as empty
    empty,  // a filled slot cleared
    rename, // a filled slot's preset saved again under another name
};

struct Step
{
    Operation operation = Operation::uploadFree;
    Fault fault = Fault::none;
    int atMessage = 1;
    bool verify = true; // Verify Device Writes
    Edit edit = Edit::none;
};

struct Scenario
{
    uint64_t seed = 0;
    std::vector<Step> steps;
    int retention = 0; // changes the store keeps (0: the default)

    juce::String describe() const;
};

Scenario makeScenario (uint64_t seed);

struct Result
{
    int faults = 0;      // faults that struck
    int lost = 0;        // presets found nowhere any more
    int falseWrites = 0; // shown or counted as written but not on the instrument (or not on disk)
    // Writes trusted to an acknowledgement (verification off) that the instrument does not show:
    // what the acknowledgement allows, not a fault of the program.
    int unproved = 0;
    juce::StringArray problems;

    bool failed() const { return lost > 0 || falseWrites > 0 || !problems.isEmpty(); }
};

Result runScenario (const Scenario& scenario);
} // namespace Soak
