// What arrives damaged is not used: dumps, slot-name lists and the firmware version with a wrong
// checksum are asked for again; a list must cover every slot asked for; a wait lasts while bytes of
// an answer are still arriving.
#include "DeviceOpsTestSupport.h"
#include "WaitFor.h"
#include "core/models/HalvornModel.h"
#include "core/protocol/MidiSysex.h"
#include "sim/VirtualMidiPorts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using Dump = std::vector<std::vector<unsigned char>>;

class ReceivedIntegrityTest : public DeviceOps::DeviceOpsTest
{
protected:
    ReceivedIntegrityTest() { instrument->fillWithPresets (40); }

    Dump download (int slot)
    {
        return runJob<Dump> ([this, slot] (JobContext& context)
                             { return device->downloadPreset (slot, context.thread); });
    }

    // The slot-name answer the instrument gives for first..last, in one part.
    SysexBytes nameList (int first, int last) const
    {
        SysexBytes payload{1, 1, static_cast<unsigned char> (((first - 1) >> 7) & 0x7f),
                           static_cast<unsigned char> ((first - 1) & 0x7f)};
        for (int slot = first; slot <= last; ++slot)
        {
            SysexBytes record (32, 0);
            const auto name = instrument->getSlotName (slot);
            for (int i = 0; i < name.length(); ++i)
                record[static_cast<size_t> (i)] = static_cast<unsigned char> (name[i]);
            if (name.isNotEmpty())
                record[24] = static_cast<unsigned char> (instrument->getSlotCategory (slot));
            payload.insert (payload.end(), record.begin(), record.end());
        }
        return SimulatedSysex::frame (instrument->getModel(), 0x21, payload, 0x00);
    }

    // The list as it arrives when one 256-byte chunk is lost on the way: eight records shorter,
    // the checksum no longer right (or made right again, as chance may have it).
    static SysexBytes withChunkLost (SysexBytes message, size_t at, bool checksumStillRight = false)
    {
        message.erase (message.begin() + static_cast<std::ptrdiff_t> (at),
                       message.begin() + static_cast<std::ptrdiff_t> (at + 256));
        if (checksumStillRight)
            message[message.size() - 2] = SimulatedSysex::checksumOf (message.data(), message.size());
        return message;
    }

    void expectSlotsAsInstrument (int first, int last)
    {
        const auto slots = device->getData().getSlotList();
        for (int slot = first; slot <= last; ++slot)
            EXPECT_EQ (slots[slot - 1].name, instrument->getSlotName (slot)) << slot;
    }
};
} // namespace

TEST_F (ReceivedIntegrityTest, ADamagedDumpIsAskedForAgainAndTheGoodAnswerUsed)
{
    instrument->setPreset (9, "Three Parts", 4, 3);
    const auto expected = *instrument->getPreset (9);

    for (const auto damaged : {1, 2, 3}) // the first part; the first two; the whole first answer
    {
        SCOPED_TRACE (damaged);
        ASSERT_TRUE (device->openPorts()); // a fresh connection remembers no damaged bytes
        instrument->resetCounters();
        setFaults ([damaged] (auto& f) { f.badChecksums = damaged; });

        EXPECT_EQ (download (9), expected);
        EXPECT_EQ (instrument->countReceived (0x12), 2);
        EXPECT_FALSE (device->checksumsDiffer());
    }
}

// An instrument whose checksums always come out another way sends the same bytes when asked
// again. They are taken only once its firmware answer has shown that rule (the window is told
// once per connection): before that, damage that repeats is damage. Even then a part must be as
// long as the intact ones, so that one cut short the same way twice (an input overrun) is refused.
TEST_F (ReceivedIntegrityTest, RepeatedBytesAreTakenOnlyFromAnInstrumentShownToHaveItsOwnChecksums)
{
    for (const auto slot : {5, 6, 7})
        instrument->setPreset (slot, "Three Parts " + juce::String (slot), 4, 3);
    setFaults ([] (auto& f) { f.badChecksums = -1; });
    const auto asSent = [this] (int slot)
    {
        auto dump = *instrument->getPreset (slot);
        for (auto& part : dump)
            part[part.size() - 2] ^= 0x01;
        return dump;
    };
    const auto showRule = [this]
    {
        device->requestFirmwareVersion();
        return waitFor ([this] { return device->isFirmwareLoaded(); });
    };

    EXPECT_TRUE (download (5).empty()) << "the same damaged bytes twice, with no rule seen";
    EXPECT_FALSE (device->checksumsDiffer());

    ASSERT_TRUE (showRule());
    EXPECT_TRUE (device->checksumsDiffer());
    EXPECT_FALSE (device->checksumsDiffer()) << "told once";
    EXPECT_EQ (download (5), asSent (5));
    EXPECT_EQ (download (6), asSent (6));
    EXPECT_FALSE (device->checksumsDiffer()) << "once per connection";

    auto cut = *instrument->getPreset (7);
    cut[1].erase (cut[1].begin() + 20, cut[1].begin() + 220); // a lost piece of a 256-byte read
    instrument->setPresetParts (7, cut);
    EXPECT_TRUE (download (7).empty()) << "a part far shorter than every one taken";

    ASSERT_TRUE (device->openPorts());
    EXPECT_TRUE (download (5).empty()) << "a new connection learns the rule afresh";
    ASSERT_TRUE (showRule());
    EXPECT_TRUE (device->checksumsDiffer());
    EXPECT_EQ (download (5), asSent (5));
}

TEST_F (ReceivedIntegrityTest, ADamagedFirmwareAnswerIsAskedForAgain)
{
    instrument->setFirmware ("3.0.1");
    setFaults ([] (auto& f) { f.badChecksums = 1; });
    device->requestFirmwareVersion();
    ASSERT_TRUE (waitFor ([this] { return device->isFirmwareLoaded(); }));
    EXPECT_EQ (device->getFirmwareVersion(), "3.0.1");
    EXPECT_EQ (instrument->countReceived (0x40), 2);

    // A damaged version nobody asked for is dropped without asking.
    auto stray = SimulatedSysex::frame (instrument->getModel(), 0x41, SysexBytes (12, '7'), 0x00);
    stray[stray.size() - 2] ^= 0x01;
    instrument->sendRaw (stray);
    ASSERT_TRUE (instrument->waitUntilIdle());
    EXPECT_FALSE (device->isFirmwareLoaded());
    EXPECT_EQ (instrument->countReceived (0x40), 2);
}

TEST_F (ReceivedIntegrityTest, ADamagedNamePartIsAskedForAgain)
{
    setFaults (
        [] (auto& f)
        {
            f.nameParts = 3;
            f.badChecksums = 1;
        });
    device->requestNames (1, 360);
    ASSERT_TRUE (waitFor ([this] { return device->isNameListLoaded(); }));
    EXPECT_EQ (instrument->countReceived (0x20), 2);
    expectSlotsAsInstrument (1, 360);
}

// A list that lost a chunk on the way (shorter, checksum wrong) is asked for again, twice at most;
// while a retry is on its way the list counts neither as loaded nor as incomplete.
TEST_F (ReceivedIntegrityTest, AListThatLostAChunkIsAskedForAgainUntilItComesWhole)
{
    struct Case
    {
        int damagedAnswers;
        bool loads;
    };
    const Case cases[] = {{1, true}, {2, true}, {3, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.damagedAnswers);
        ASSERT_TRUE (device->openPorts()); // a fresh connection remembers no damaged bytes
        device->getData().clear();
        instrument->resetCounters();
        setFaults ([] (auto& f) { f.silentCommands = {0x20}; }); // this test answers for it
        device->requestNames (1, 360);

        const auto whole = nameList (1, 360);
        for (int n = 0; n < c.damagedAnswers; ++n)
        {
            const auto damaged = withChunkLost (whole, 10 + 32 * (1 + 8 * static_cast<size_t> (n)));
            ASSERT_FALSE (SimulatedSysex::hasValidChecksum (damaged));
            instrument->sendRaw (damaged);
            ASSERT_TRUE (instrument->waitUntilIdle());
            EXPECT_EQ (instrument->countReceived (0x20), juce::jmin (n + 2, 3));
            EXPECT_FALSE (device->isNameListLoaded());
            if (n + 1 < c.damagedAnswers || c.loads)
            {
                EXPECT_FALSE (device->isNameListIncomplete()) << "asked again, not given up";
            }
        }

        if (c.loads)
        {
            instrument->sendRaw (whole);
            EXPECT_TRUE (device->isNameListLoaded());
            expectSlotsAsInstrument (1, 360);
        }
        else
        {
            EXPECT_TRUE (device->isNameListIncomplete());
            EXPECT_TRUE (device->getData().getSlotList()[0].isEmpty()) << "nothing of it applied";
        }
        EXPECT_FALSE (device->checksumsDiffer()) << "every damaged answer differed";
    }
}

// Whatever range was asked for, only an answer that covers all of it counts as loaded.
TEST_F (ReceivedIntegrityTest, AListMustCoverTheWholeRangeAskedFor)
{
    struct Case
    {
        const char* name;
        int first, last;             // asked for
        int answerFirst, answerLast; // answered
        bool chunkLost;              // on the way, its checksum right again by chance
        bool loads;
    };
    const Case cases[] = {
        {"whole list", 1, 360, 1, 360, false, true},
        {"lost chunk, checksum right by chance", 1, 360, 1, 360, true, false},
        {"a range", 11, 30, 11, 30, false, true},
        {"a range answered short", 11, 30, 11, 29, false, false},
        {"a range answered from elsewhere", 11, 30, 12, 31, false, false},
    };

    setFaults ([] (auto& f) { f.silentCommands = {0x20}; });
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        device->getData().clear();
        device->getData().setPreset (35, "Outside", 1);
        device->requestNames (c.first, c.last);
        const auto answer = nameList (c.answerFirst, c.answerLast);
        instrument->sendRaw (c.chunkLost ? withChunkLost (answer, 1000, true) : answer);

        EXPECT_EQ (device->isNameListLoaded(), c.loads);
        EXPECT_EQ (device->isNameListIncomplete(), !c.loads);
        const auto slots = device->getData().getSlotList();
        if (c.loads)
        {
            expectSlotsAsInstrument (c.first, c.last);
        }
        else
        {
            EXPECT_TRUE (slots[10].isEmpty()) << "nothing of it applied";
        }
        EXPECT_EQ (slots[34].name, c.loads && c.last >= 35 ? instrument->getSlotName (35) : "Outside");
    }
}

// Bytes of a long answer still arriving keep the wait for it open; bytes of someone else's do
// not, and a message that never ends is given up all the same.
TEST_F (ReceivedIntegrityTest, BytesStillArrivingKeepAWaitAlive)
{
    // Bytes come every 5 ms: the silence is a hundred times that, so a feeder thread held up by a
    // loaded machine cannot end the wait by accident.
    constexpr int silenceMs = 500;
    device->setAnswerWaitMs (silenceMs);
    setFaults ([] (auto& f) { f.silentCommands = {0x12}; });
    const auto preset = *instrument->getPreset (3);

    struct Case
    {
        const char* name;
        unsigned char manufacturer;
        bool endsWithTheDump; // after two silences' worth of partial bytes
        bool answered;
    };
    const Case cases[] = {
        {"ours, then the whole dump", 0x3e, true, true},
        {"another maker's", 0x41, true, false},
        {"ours, never ending", 0x3e, false, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const unsigned char start[] = {0xf0, c.manufacturer, preset[0][2], 0x00, 0x10, 0x00, 0x03, 0x01};
        std::atomic<bool> done{false}, stopFeeding{false};
        std::thread feeder (
            [&]
            {
                const auto until = juce::Time::getMillisecondCounter() + 2 * silenceMs;
                while (!stopFeeding && !done &&
                       (!c.endsWithTheDump || juce::Time::getMillisecondCounter() < until))
                {
                    device->handlePartialSysexMessage (nullptr, start, static_cast<int> (sizeof (start)),
                                                       0.0);
                    juce::Thread::sleep (5);
                }
                if (c.endsWithTheDump && !done)
                    for (const auto& part : preset)
                        instrument->sendRaw (part);
            });

        bool answered = false;
        Dump dump;
        device->startTransfer (
            [&] (juce::Thread& thread)
            {
                answered =
                    device->requestDump (MidiSysex::buildRequest (device->getInfo(), 0x12, {0, 2}), thread);
                dump = device->getDump();
                done = true;
            });
        EXPECT_TRUE (waitFor ([&] { return done.load(); }, 20000));
        stopFeeding = true;
        feeder.join();
        device->waitForStop();

        EXPECT_EQ (answered, c.answered);
        if (c.answered)
        {
            EXPECT_EQ (dump, preset);
        }
    }
}

TEST_F (ReceivedIntegrityTest, SilenceIsCountedFromTheLastArrival)
{
    EXPECT_EQ (device->msSinceLastArrival(), std::numeric_limits<int64_t>::max()) << "nothing yet";

    const unsigned char foreign[] = {0xf0, 0x41, 0x2f, 0x00, 0x21};
    device->handlePartialSysexMessage (nullptr, foreign, 5, 0.0);
    EXPECT_EQ (device->msSinceLastArrival(), std::numeric_limits<int64_t>::max()) << "not this instrument's";

    device->requestFirmwareVersion();
    ASSERT_TRUE (waitFor ([this] { return device->isFirmwareLoaded(); }));
    const auto silence = device->msSinceLastArrival();
    EXPECT_GE (silence, 0);
    EXPECT_LT (silence, 60000);

    ASSERT_TRUE (device->openPorts());
    EXPECT_EQ (device->msSinceLastArrival(), std::numeric_limits<int64_t>::max()) << "a new connection";
}
