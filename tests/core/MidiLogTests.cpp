// The MIDI log: what it keeps, how it reads, and what the device layer records into it.
#include "WaitFor.h"
#include "core/device/MidiDevice.h"
#include "core/models/HalvornModel.h"
#include "core/protocol/MidiLog.h"
#include "core/protocol/MidiSysex.h"
#include "sim/VirtualMidiPorts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using Direction = MidiLogEntry::Direction;

// A message whose every byte after F0 carries `tag` (7 bits), `size` bytes long.
std::vector<unsigned char> taggedMessage (int tag, int size)
{
    // The vector starts filled with the masked tag and only its first byte is then overwritten, so
    // `size` must be at least 1; for example taggedMessage (3, 4) gives F0 03 03 03.
    std::vector<unsigned char> bytes (static_cast<size_t> (size), static_cast<unsigned char> (tag & 0x7f));
    bytes.front() = 0xf0;
    return bytes;
}

// Rejects any entry whose kept bytes mix two messages or whose length belongs to another message;
// the 20 + tag % 30 rule matches the concurrent writers only because their tags stay below 128, so
// the 7-bit mask leaves each tag unchanged.
bool isWholeTaggedEntry (const MidiLogEntry& entry)
{
    if (entry.bytes[0] != 0xf0 || entry.length < 2)
        return false;
    const auto tag = entry.bytes[1];
    // Only the kept bytes are compared, because an entry may claim a length longer than what it
    // stores.
    for (int i = 1; i < entry.numBytesKept(); ++i)
        if (entry.bytes[static_cast<size_t> (i)] != tag)
            return false;
    // The length was written by the same recorder as the bytes.
    return entry.length == 20 + tag % 30;
}
} // namespace

// The ring is filled past capacity inside one holder's lifetime, with records just before and just
// after it; only the in-scope records may survive, and only the newest `capacity` of them.
TEST (MidiLog, KeepsTheLastThousandOnlyWhileHeldOpen)
{
    MidiLog log;
    const auto message = taggedMessage (1, 20);
    log.record (Direction::sent, message.data(), 20);
    uint64_t cursor = 0;
    // readFrom advances the cursor it is given, so the later read from the same cursor still
    // starts at zero here only because nothing was returned.
    EXPECT_TRUE (log.readFrom (cursor).empty()) << "nothing is recorded while nobody holds the log";

    {
        const ScopedMidiLogRecording holder (log);
        for (int i = 0; i < MidiLog::capacity + 500; ++i)
        {
            // Lengths cycle through 20..49 and directions alternate, so each surviving entry can
            // be matched to its loop index.
            const auto tagged = taggedMessage (i, 20 + (i % 30));
            log.record (i % 2 == 0 ? Direction::sent : Direction::received, tagged.data(),
                        static_cast<int> (tagged.size()));
        }
    }
    // Recorded after the holder is gone, so it must not push out the last in-scope entry.
    log.record (Direction::sent, message.data(), 20);

    const auto entries = log.readFrom (cursor);
    ASSERT_EQ (entries.size(), static_cast<size_t> (MidiLog::capacity));
    for (size_t n = 0; n < entries.size(); ++n)
    {
        // Worked example: n = 0 gives i = 500, so bytes[1] is 500 & 0x7f = 116 and the length is
        // 20 + 500 % 30 = 40.
        const auto i = static_cast<int> (n) + 500; // the oldest 500 were overwritten
        EXPECT_EQ (entries[n].bytes[1], i & 0x7f);
        EXPECT_EQ (entries[n].length, 20 + i % 30);
        EXPECT_EQ (entries[n].direction, i % 2 == 0 ? Direction::sent : Direction::received);
        EXPECT_EQ (entries[n].numBytesKept(), MidiLogEntry::bytesKept);
    }
    // After the read the cursor sits at end(), which counts every record ever kept, not a position
    // inside the ring.
    EXPECT_EQ (cursor, log.end());
    EXPECT_TRUE (log.readFrom (cursor).empty()) << "a reader gets each entry once";
}

// Four writers fill the ring many times over while one reader drains it; a torn entry would show
// up as bytes from one message stored with another's length.
TEST (MidiLog, ConcurrentRecordersNeverTearAnEntry)
{
    MidiLog log;
    const ScopedMidiLogRecording holder (log);
    constexpr int recorders = 4;
    constexpr int perRecorder = 20000;

    std::atomic<bool> finished{false};
    std::atomic<int> torn{0};
    std::atomic<int> read{0};
    std::thread reader (
        [&]
        {
            uint64_t cursor = 0;
            auto last = false;
            while (!last)
            {
                // The flag is loaded before draining, so after the writers finish the reader still
                // makes one full pass that picks up the final entries.
                last = finished.load();
                for (const auto& entry : log.readFrom (cursor))
                {
                    ++read;
                    if (!isWholeTaggedEntry (entry))
                        ++torn;
                }
                // Yielding lets the writers run between the reader's passes.
                std::this_thread::yield();
            }
        });

    std::vector<std::thread> writers;
    for (int w = 0; w < recorders; ++w)
        writers.emplace_back (
            [&log, w]
            {
                for (int i = 0; i < perRecorder; ++i)
                {
                    // Tags run 0..119, and each message's length is derived from its tag, which is
                    // the rule isWholeTaggedEntry checks.
                    const auto tag = (w * perRecorder + i) % 120;
                    const auto message = taggedMessage (tag, 20 + tag % 30);
                    log.record (Direction::received, message.data(), static_cast<int> (message.size()));
                }
            });
    for (auto& writer : writers)
        writer.join();
    finished = true;
    reader.join();

    EXPECT_EQ (torn.load(), 0);
    // Earlier entries may be overwritten before the reader reaches them, so only the final ring's
    // worth is certain to be read.
    EXPECT_GE (read.load(), MidiLog::capacity) << "at least the last ring's worth is read at the end";
    // Eighty thousand records in all, so end() keeps counting past the ring size.
    EXPECT_EQ (log.end(), static_cast<uint64_t> (recorders * perRecorder));
}

TEST (MidiLog, NotesAreListedInOrderAmongTheMessagesWhileHeldOpen)
{
    MidiLog log;
    // Dropped like a message, because no holder exists yet.
    log.note ("not kept");
    uint64_t cursor = 0;
    EXPECT_TRUE (log.readFrom (cursor).empty()) << "a note too is kept only while someone records";

    const ScopedMidiLogRecording holder (log);
    const auto message = taggedMessage (5, 25);
    log.record (Direction::sent, message.data(), 25);
    log.note ("Halvorn did not answer");
    log.record (Direction::received, message.data(), 25);

    const auto entries = log.readFrom (cursor);
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_EQ (entries[0].direction, Direction::sent);
    EXPECT_EQ (entries[1].direction, Direction::note);
    EXPECT_EQ (entries[1].text, "Halvorn did not answer");
    // A note carries its text instead of bytes and reports length 0.
    EXPECT_EQ (entries[1].length, 0);
    EXPECT_EQ (entries[2].direction, Direction::received);
    EXPECT_EQ (entries[2].text, "") << "a message has no note's line";
    EXPECT_EQ (entries[2].length, 25);

    const auto line = MidiLog::formatLine (entries[1]);
    // In the formatted line, a note puts its text where a message's details would go.
    EXPECT_TRUE (line.endsWith ("  note      Halvorn did not answer")) << line;
    EXPECT_EQ (MidiLog::describe (entries[1]), "Halvorn did not answer");

    // Round the ring, a note's place holds what was written there last.
    for (int i = 0; i < MidiLog::capacity; ++i)
        log.record (Direction::sent, message.data(), 25);
    // The cursor stands at 3 here, so this read covers exactly the `capacity` sends, which have
    // overwritten every slot including the note's; no note direction or text may linger.
    for (const auto& entry : log.readFrom (cursor))
        EXPECT_EQ (entry.direction, Direction::sent);
}

TEST (MidiLog, LinesSayTimeDirectionLengthMeaningAndBytes)
{
    MidiLogEntry entry;
    // The expected time part of the line, "11:07:43.005", is built from the hour, minute, second
    // and millisecond given here.
    entry.timeMs = juce::Time (2026, 11, 13, 11, 7, 43, 5, true).toMilliseconds();
    entry.direction = Direction::received;
    const auto message = MidiSysex::buildRequest (HalvornData::getDeviceInfo(), 0x12, {0, 4});
    // All ten bytes fit in the kept buffer, so the line can end with the full hex dump.
    entry.length = message.getRawDataSize();
    std::copy (message.getRawData(), message.getRawData() + entry.length, entry.bytes.begin());

    const auto line = MidiLog::formatLine (entry);
    EXPECT_TRUE (line.startsWith ("11:07:43.005  received     10 bytes  preset dump request, slot 5"))
        << line;
    EXPECT_TRUE (line.endsWith (juce::String::toHexString (message.getRawData(), 10).toUpperCase())) << line;

    // A failed checksum is appended to the meaning, and a length beyond the kept bytes is still
    // reported in full, with " ..." marking the truncated dump.
    entry.checksumOk = false;
    entry.length = 300; // longer than what is kept
    const auto damaged = MidiLog::formatLine (entry);
    EXPECT_TRUE (damaged.contains ("300 bytes  preset dump request, slot 5, wrong checksum")) << damaged;
    EXPECT_TRUE (damaged.endsWith (" ...")) << damaged;

    // Another maker's message: neither its command nor its checksum is ours to judge.
    const unsigned char foreign[] = {0xf0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7f, 0x00, 0x41, 0xf7};
    entry.length = static_cast<int> (sizeof (foreign));
    std::copy (std::begin (foreign), std::end (foreign), entry.bytes.begin());
    // A message carrying another maker's ID gets no meaning at all, not even a checksum verdict.
    EXPECT_EQ (MidiLog::describe (entry), "");
}

TEST (MidiLog, TheDeviceRecordsWhatGoesOverTheLine)
{
    VirtualMidiPorts ports;
    const ScopedMidiPortSystem installed (ports);
    auto instrument = ports.addInstrument (SimulatedModel::halvorn());
    instrument->setPreset (3, "Three Parts", 2, 3);
    auto info = HalvornData::getDeviceInfo();
    info.outputId = instrument->getOutputPortInfo().identifier;
    info.inputId = instrument->getInputPortInfo().identifier;
    auto device = HalvornData::create (info);
    ASSERT_TRUE (device->openPorts());

    auto& log = MidiLog::shared();
    // Starting at end() skips entries left in the shared log by earlier tests.
    auto cursor = log.end();
    // Traffic here happens before any holder exists, so none of it may appear.
    device->requestFirmwareVersion();
    ASSERT_TRUE (waitFor ([&] { return device->isFirmwareLoaded(); }));
    EXPECT_TRUE (log.readFrom (cursor).empty()) << "nothing is recorded while nobody holds the log";

    // Captures the cursor by reference, so each call lists only the entries since the previous
    // call, one case at a time.
    const auto meanings = [&]
    {
        juce::StringArray lines;
        for (const auto& entry : log.readFrom (cursor))
            lines.add (MidiLog::formatDirection (entry.direction) + ": " + MidiLog::describe (entry));
        return lines;
    };

    // Default-constructed, so it holds the shared log that the device records into.
    const ScopedMidiLogRecording holder;
    struct Case
    {
        const char* name;
        std::function<void (juce::Thread&)> job;
        juce::StringArray expected;
    };
    const Case cases[] = {
        {"download",
         [&] (juce::Thread& thread) { device->downloadPreset (3, thread); },
         {"sent: preset dump request, slot 3", "received: preset dump part 1/3",
          "received: preset dump part 2/3", "received: preset dump part 3/3"}},
        {"refused delete",
         [&] (juce::Thread& thread)
         {
             auto faults = instrument->getFaults();
             // Each of the three delete attempts the expected list shows is refused for this slot.
             faults.refusedSlots = {7};
             instrument->setFaults (faults);
             device->deletePreset (7, thread);
         },
         {"sent: preset delete, slot 7", "received: acknowledgement: refused", "sent: preset delete, slot 7",
          "received: acknowledgement: refused", "sent: preset delete, slot 7",
          "received: acknowledgement: refused"}},
        {"damaged answer",
         [&] (juce::Thread& thread)
         {
             auto faults = instrument->getFaults();
             // Only the first answer is damaged, so the retried request gets a clean part.
             faults.badChecksums = 1;
             instrument->setFaults (faults);
             device->requestSlotName (3, thread);
         },
         {"sent: slot names request, slot 3", "received: slot names part 1/1, wrong checksum",
          "sent: slot names request, slot 3", "received: slot names part 1/1"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::atomic<bool> done{false};
        device->startTransfer (
            [&] (juce::Thread& thread)
            {
                c.job (thread);
                done = true;
            });
        // The job runs on the transfer thread; without waiting, the log would be read before the
        // exchange finishes.
        ASSERT_TRUE (waitFor ([&] { return done.load(); }, 15000));
        // Waiting for both the transfer thread to stop and the instrument to go idle keeps late
        // replies from landing in the next case's list.
        device->waitForStop();
        ASSERT_TRUE (instrument->waitUntilIdle());
        EXPECT_EQ (meanings(), c.expected);
    }
}
