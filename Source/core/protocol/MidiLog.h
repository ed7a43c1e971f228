#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// One message as the log keeps it: enough of its start to tell what it was.
struct MidiLogEntry
{
    static constexpr int bytesKept = 16;

    enum class Direction
    {
        sent,
        received,
        note // a line of the program's own that explains what it saw (no bytes)
    };

    int64_t timeMs = 0; // wall clock, milliseconds since 1970
    Direction direction = Direction::sent;
    int length = 0;         // the whole message's length
    bool checksumOk = true; // of the whole message
    std::array<unsigned char, bytesKept> bytes{};
    juce::String text; // a note's line

    int numBytesKept() const { return juce::jmin (length, bytesKept); }
};

// The last messages sent to and received from the instruments, for a look at what went over the
// line when an instrument does not answer. Recording costs a flag test while nobody holds the
// log open; while someone does, it is a few atomic stores into a fixed ring, taken from any
// thread without a lock. The oldest entries are overwritten.
class MidiLog
{
public:
    static constexpr int capacity = 1000;

    MidiLog();

    // The log the device layer records into.
    static MidiLog& shared();

    // Recording goes on while at least one holder (an open window, a verbose command line) wants it.
    void startRecording() { holders.fetch_add (1, std::memory_order_relaxed); }
    void stopRecording() { holders.fetch_sub (1, std::memory_order_relaxed); }
    bool isRecording() const { return holders.load (std::memory_order_relaxed) > 0; }

    // Any thread; returns at once while nobody records. `counterMs` is when the message went or
    // came, by Time::getMillisecondCounterHiRes() (a MIDI input stamps what arrives so); 0: now.
    void record (MidiLogEntry::Direction direction, const unsigned char* bytes, int size,
                 double counterMs = 0.0);

    // The same in two steps, for a message whose time is known only once it has gone: its place
    // in the order is taken first, so that an answer arriving meanwhile is listed after it. A place
    // of 0 (nobody records) is filled with nothing. Readers stop at a place not filled yet.
    uint64_t reserve();
    void fill (uint64_t place, MidiLogEntry::Direction direction, const unsigned char* bytes, int size,
               double counterMs);

    // A line that explains what the program saw (why a port would not open, say), listed among the
    // messages at the time it is recorded. Any thread; kept only while someone records, as they are.
    void note (const juce::String& text);

    // The entries recorded from `cursor` on, oldest first; those already overwritten are skipped.
    // `cursor` moves past what was returned, so that a reader calling again gets only new ones.
    std::vector<MidiLogEntry> readFrom (uint64_t& cursor) const;

    // How many entries were ever recorded: a cursor from which only later ones are read.
    uint64_t end() const { return next.load (std::memory_order_acquire); }

    // "11:07:43.123  sent        10 bytes  preset dump request, slot 5  F0 3E 0E 00 12 ..."
    static juce::String formatLine (const MidiLogEntry& entry);
    static juce::String formatTime (int64_t timeMs);
    static juce::String formatDirection (MidiLogEntry::Direction direction);
    static juce::String formatHex (const MidiLogEntry& entry);
    // The command's meaning where known, and whether the checksum was wrong.
    static juce::String describe (const MidiLogEntry& entry);

private:
    // Written by one recorder at a time (its index is its own); `stamp` tells a reader whether
    // the fields belong to the entry it wants: 2 * index + 2 once written, odd while being written.
    struct Slot
    {
        std::atomic<uint64_t> stamp{0};
        std::atomic<int64_t> timeMs{0};
        std::atomic<uint32_t> lengthAndFlags{0};
        std::array<std::atomic<uint64_t>, MidiLogEntry::bytesKept / 8> words{};
    };

    bool readSlot (uint64_t index, MidiLogEntry& entry) const;

    // Wall-clock time minus the millisecond counter, taken once: reading the clock for every
    // message would cost more than the rest of the recording.
    const double wallMinusCounterMs;
    std::atomic<int> holders{0};
    std::atomic<uint64_t> next{0};
    std::array<Slot, capacity> slots;
    // The notes' lines, at their slots' places; written before the slot's stamp says it is whole.
    mutable std::mutex notesLock;
    std::array<juce::String, capacity> noteTexts;

    JUCE_DECLARE_NON_COPYABLE (MidiLog)
};

// Holds the shared log open and hands each new entry's line to `print`, from a thread of its own
// a few times a second; what is left is printed when it is destroyed. For a verbose command line.
class MidiLogPrinter final : private juce::Thread
{
public:
    explicit MidiLogPrinter (std::function<void (const juce::String& line)> print,
                             MidiLog& logToFollow = MidiLog::shared());
    ~MidiLogPrinter() override;

private:
    void run() override;
    void printNew();

    MidiLog& log;
    std::function<void (const juce::String&)> print;
    uint64_t cursor;
    std::mutex printing;

    JUCE_DECLARE_NON_COPYABLE (MidiLogPrinter)
};

// Holds the shared log open for as long as it lives.
class ScopedMidiLogRecording
{
public:
    explicit ScopedMidiLogRecording (MidiLog& logToHold = MidiLog::shared())
        : log (logToHold)
    {
        log.startRecording();
    }
    ~ScopedMidiLogRecording() { log.stopRecording(); }

private:
    MidiLog& log;

    JUCE_DECLARE_NON_COPYABLE (ScopedMidiLogRecording)
};
