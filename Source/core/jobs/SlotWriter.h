#pragma once

#include "core/jobs/TransferJob.h"

#include <vector>

// Writing one slot so that the instrument's own content proves it. Acknowledgements carry no
// identity, so a late one can pass for the next store's; with verification on, a store counts as
// written only when the slot read back holds what was sent (bytes 6 up to the checksum of every
// part), and a delete only when the instrument names the slot empty. Transfer thread only.
struct SlotWrite
{
    enum class End
    {
        written,      // acknowledged and, when verifying, proved by the instrument
        notVerified,  // acknowledged, but the instrument does not show it
        refused,      // not acknowledged
        stopped,      // the job was asked to stop
        disconnected, // the ports closed
    };

    End end = End::refused;
    bool sentAnything = false; // a store or delete message reached the line for this slot

    bool written() const { return end == End::written; }
    bool interrupted() const { return end == End::stopped || end == End::disconnected; }
};

// What a slot holds now, as the instrument tells it.
struct SlotContent
{
    enum class Kind
    {
        empty,
        preset,
        unknown, // no usable answer
        stopped,
        disconnected,
    };

    Kind kind = Kind::unknown;
    std::vector<std::vector<unsigned char>> dump; // the preset, when there is one
    juce::String name;

    bool interrupted() const { return kind == Kind::stopped || kind == Kind::disconnected; }
};

class SlotWriter
{
public:
    using Dump = std::vector<std::vector<unsigned char>>;

    explicit SlotWriter (JobContext& context);

    SlotWrite store (const Dump& dump, int slot);
    SlotWrite erase (int slot);

    // The slot's current content: its name from a one-slot name request, then, when it is
    // filled, its preset through the name-checked receive.
    SlotContent read (int slot);

    static constexpr int storeRounds = 2; // a store read back wrong is sent once more
    static constexpr int nameTries = 2;

private:
    SlotWrite ended (SlotWrite::End end, int64_t sentBefore) const;
    bool interrupted() const { return context.shouldStop() || !context.deviceOpen(); }
    SlotWrite::End interruption() const;

    JobContext& context;
};

// "5" / "5, 9, 12": slot numbers for a status line.
juce::String slotNumberList (const juce::Array<int>& slots);

// " - 1 slot not verified: 5", or nothing when every slot was verified.
juce::String notVerifiedNote (const juce::Array<int>& slots);
