/*
 * Records sent and received MIDI messages and text notes in a fixed ring of slots without blocking
 * the recording threads. Each writer takes a sequence index, marks its slot's stamp odd (2i+1)
 * while writing, then even (2i+2) when complete. A reader accepts a slot only when the stamp reads
 * 2i+2 both before and after copying it, so slots still in progress or overwritten by a later lap
 * are refused. Each slot keeps only the first bytesKept bytes, packed into 64-bit atomic words,
 * plus the length and flags in one word. Note texts are not atomic, so they sit in a parallel
 * array under a mutex. MidiLogPrinter polls the log on its own thread and prints formatted lines.
 */
#include "core/protocol/MidiLog.h"

#include "core/protocol/MidiSysex.h"

#include <cstring>

namespace
{
// The length takes the low 29 bits, and the three bits above it hold the flags.
constexpr uint32_t lengthMask = 0x1fffffff;
constexpr uint32_t noteFlag = 0x20000000;
constexpr uint32_t receivedFlag = 0x40000000;
constexpr uint32_t badChecksumFlag = 0x80000000;
constexpr int bytesPerWord = 8;
} // namespace

// The offset turns a hi-res counter reading into wall-clock time. With wall W at counter 5000 the
// offset is W−5000, so counter 5250 later maps to W+250.
MidiLog::MidiLog()
    : wallMinusCounterMs (static_cast<double> (juce::Time::currentTimeMillis()) -
                          juce::Time::getMillisecondCounterHiRes())
{
}

MidiLog& MidiLog::shared()
{
    // The log is built on the first call, and C++ makes that first construction safe across
    // threads.
    static MidiLog log;
    return log;
}

void MidiLog::record (MidiLogEntry::Direction direction, const unsigned char* bytes, int size,
                      double counterMs)
{
    fill (reserve(), direction, bytes, size, counterMs);
}

// Returns index+1 so that 0 can mean "not recording". fetch_add gives each caller its own index.
uint64_t MidiLog::reserve()
{
    if (!isRecording())
        return 0;

    const auto index = next.fetch_add (1, std::memory_order_relaxed);
    auto& slot = slots[static_cast<size_t> (index % capacity)];
    // For index 5 the stamp is 11 while writing and 12 when done. The same slot on the next lap
    // gets 2·(5+capacity)+1, which no reader of index 5 accepts.
    slot.stamp.store (2 * index + 1, std::memory_order_relaxed);
    // This fence means any reader that sees this lap's data also sees the odd stamp when it checks
    // again.
    std::atomic_thread_fence (std::memory_order_release);
    return index + 1;
}

void MidiLog::fill (uint64_t place, MidiLogEntry::Direction direction, const unsigned char* bytes, int size,
                    double counterMs)
{
    if (place == 0)
        return;
    const auto index = place - 1;
    auto& slot = slots[static_cast<size_t> (index % capacity)];
    // A null pointer or a negative size is recorded as an empty message.
    if (bytes == nullptr || size < 0)
        size = 0;
    // A time of zero or less means "now".
    if (counterMs <= 0.0)
        counterMs = juce::Time::getMillisecondCounterHiRes();

    const auto checksumOk = MidiSysex::hasValidChecksum (bytes, static_cast<size_t> (size));
    auto flags = static_cast<uint32_t> (size) & lengthMask;
    if (direction == MidiLogEntry::Direction::received)
        flags |= receivedFlag;
    if (!checksumOk)
        flags |= badChecksumFlag;

    slot.timeMs.store (static_cast<int64_t> (wallMinusCounterMs + counterMs), std::memory_order_relaxed);
    slot.lengthAndFlags.store (flags, std::memory_order_relaxed);
    std::array<unsigned char, MidiLogEntry::bytesKept> start{};
    if (size > 0)
        std::memcpy (start.data(), bytes, static_cast<size_t> (juce::jmin (size, MidiLogEntry::bytesKept)));
    for (size_t w = 0; w < slot.words.size(); ++w)
    {
        uint64_t word = 0;
        // Bytes are packed lowest first: start[0] = 0xF0 and start[1] = 0x43 give a word ending in
        // ...43F0.
        for (size_t b = bytesPerWord; b-- > 0;)
            word = (word << 8) | start[w * bytesPerWord + b];
        slot.words[w].store (word, std::memory_order_relaxed);
    }

    // The release store publishes every field written above to a reader that acquires this stamp.
    slot.stamp.store (2 * index + 2, std::memory_order_release);
}

void MidiLog::note (const juce::String& text)
{
    const auto place = reserve();
    if (place == 0)
        return;
    const auto index = place - 1;
    auto& slot = slots[static_cast<size_t> (index % capacity)];
    {
        const std::lock_guard<std::mutex> lock (notesLock);
        // The text sits at the same ring position as its slot, so readSlot finds it by the same
        // index.
        noteTexts[static_cast<size_t> (index % capacity)] = text;
    }

    slot.timeMs.store (static_cast<int64_t> (wallMinusCounterMs + juce::Time::getMillisecondCounterHiRes()),
                       std::memory_order_relaxed);
    // A note has length 0 and all-zero bytes; its content is the text alone.
    slot.lengthAndFlags.store (noteFlag, std::memory_order_relaxed);
    for (auto& word : slot.words)
        word.store (0, std::memory_order_relaxed);
    slot.stamp.store (2 * index + 2, std::memory_order_release);
}

bool MidiLog::readSlot (uint64_t index, MidiLogEntry& entry) const
{
    const auto& slot = slots[static_cast<size_t> (index % capacity)];
    const auto stamp = slot.stamp.load (std::memory_order_acquire);
    // An earlier lap, a write in progress or a later lap all give a different stamp.
    if (stamp != 2 * index + 2)
        return false;

    entry.timeMs = slot.timeMs.load (std::memory_order_relaxed);
    const auto flags = slot.lengthAndFlags.load (std::memory_order_relaxed);
    std::array<uint64_t, MidiLogEntry::bytesKept / bytesPerWord> words{};
    for (size_t w = 0; w < words.size(); ++w)
        words[w] = slot.words[w].load (std::memory_order_relaxed);
    // A recorder coming round the ring marks the slot before it writes a note's line here.
    if ((flags & noteFlag) != 0)
    {
        const std::lock_guard<std::mutex> lock (notesLock);
        entry.text = noteTexts[static_cast<size_t> (index % capacity)];
    }

    // A recorder that came round the ring meanwhile has changed the stamp.
    std::atomic_thread_fence (std::memory_order_acquire);
    if (slot.stamp.load (std::memory_order_relaxed) != stamp)
        return false;

    entry.length = static_cast<int> (flags & lengthMask);
    entry.direction = (flags & noteFlag) != 0       ? MidiLogEntry::Direction::note
                      : (flags & receivedFlag) != 0 ? MidiLogEntry::Direction::received
                                                    : MidiLogEntry::Direction::sent;
    entry.checksumOk = (flags & badChecksumFlag) == 0;
    for (size_t i = 0; i < entry.bytes.size(); ++i)
        entry.bytes[i] = static_cast<unsigned char> (words[i / bytesPerWord] >> (8 * (i % bytesPerWord)));
    return true;
}

std::vector<MidiLogEntry> MidiLog::readFrom (uint64_t& cursor) const
{
    const auto last = end();
    const auto kept = static_cast<uint64_t> (capacity);
    // Reading starts at the later of the cursor and the oldest index still held. With capacity
    // 1024, end 3000 and cursor 100, reading starts at 1976, and the entries before it are lost.
    auto index = juce::jmax (cursor, last > kept ? last - kept : uint64_t{0});

    std::vector<MidiLogEntry> entries;
    entries.reserve (static_cast<size_t> (last - juce::jmin (index, last)));
    for (; index < last; ++index)
    {
        MidiLogEntry entry;
        if (readSlot (index, entry))
        {
            entries.push_back (entry);
            continue;
        }
        // Still being written: read from here next time. Overwritten: it is gone.
        const auto stamp =
            slots[static_cast<size_t> (index % capacity)].stamp.load (std::memory_order_acquire);
        // An odd stamp 2i+1, or one from an earlier lap, is below 2i+2. A stamp above it means a
        // later lap overwrote the slot, so that entry is skipped.
        if (stamp < 2 * index + 2)
            break;
    }
    // The cursor never moves back.
    cursor = juce::jmax (cursor, index);
    return entries;
}

juce::String MidiLog::formatTime (int64_t timeMs)
{
    const juce::Time time (timeMs);
    // Gives the local time of day with milliseconds, for example "14:03:07.042".
    return time.formatted ("%H:%M:%S") + "." + juce::String (time.getMilliseconds()).paddedLeft ('0', 3);
}

juce::String MidiLog::formatDirection (MidiLogEntry::Direction direction)
{
    switch (direction)
    {
        case MidiLogEntry::Direction::sent:
            return "sent";
        case MidiLogEntry::Direction::received:
            return "received";
        case MidiLogEntry::Direction::note:
            return "note";
    }
    // This is reached only for a value outside the three enumerators.
    return {};
}

juce::String MidiLog::formatHex (const MidiLogEntry& entry)
{
    auto hex = juce::String::toHexString (entry.bytes.data(), entry.numBytesKept()).toUpperCase();
    // The " ..." marks a message longer than the bytes kept.
    if (entry.length > entry.numBytesKept())
        hex << " ...";
    return hex;
}

juce::String MidiLog::describe (const MidiLogEntry& entry)
{
    if (entry.direction == MidiLogEntry::Direction::note)
        return entry.text;
    // The meaning is read from the kept bytes alone.
    auto meaning = MidiSysex::describeMessage (entry.bytes.data(), entry.numBytesKept());
    // Only the protocol's own checksum is known; other makers compute theirs otherwise.
    if (!entry.checksumOk && meaning.isNotEmpty())
        meaning << ", wrong checksum";
    return meaning;
}

juce::String MidiLog::formatLine (const MidiLogEntry& entry)
{
    // A note has no length or bytes: its line takes their place.
    if (entry.direction == MidiLogEntry::Direction::note)
        return formatTime (entry.timeMs) + "  " + formatDirection (entry.direction).paddedRight (' ', 8) +
               "  " + entry.text;

    auto meaning = describe (entry);
    return formatTime (entry.timeMs) + "  " + formatDirection (entry.direction).paddedRight (' ', 8) + "  " +
           juce::String (entry.length).paddedLeft (' ', 5) + " bytes  " + meaning.paddedRight (' ', 36) +
           "  " + formatHex (entry);
}

//==============================================================================
MidiLogPrinter::MidiLogPrinter (std::function<void (const juce::String&)> printLine, MidiLog& logToFollow)
    : juce::Thread ("MidiLogPrinter")
    , log (logToFollow)
    , print (std::move (printLine))
    , cursor (logToFollow.end())
{
    // Starting the cursor at end() prints only entries recorded from now on.
    log.startRecording();
    startThread();
}

MidiLogPrinter::~MidiLogPrinter()
{
    signalThreadShouldExit();
    notify();
    // Waits for the last lines to be printed rather than cancelling the thread mid-write.
    waitForThreadToExit (-1);
    // Once the thread has ended, this catches entries recorded since its last poll, before
    // recording stops.
    printNew();
    log.stopRecording();
}

void MidiLogPrinter::run()
{
    constexpr int printEveryMs = 100;
    while (!threadShouldExit())
    {
        printNew();
        wait (printEveryMs);
    }
}

void MidiLogPrinter::printNew()
{
    // printNew is called from both the thread and the destructor, which share cursor, so the lock
    // keeps their calls apart.
    const std::lock_guard<std::mutex> lock (printing);
    for (const auto& entry : log.readFrom (cursor))
        print (MidiLog::formatLine (entry));
}
