// The device's receive path: late answers, stray dump parts and streams that never end.
#include "DownloadTestSupport.h"

namespace
{
// Runs `work` on the device's transfer thread and waits for it.
template <typename Work>
void onTransferThread (MidiDevice& device, Work work, int timeoutMs = 15000)
{
    std::atomic<bool> ended{false};
    device.startTransfer (
        [&] (juce::Thread& thread)
        {
            work (thread);
            ended = true;
        });
    EXPECT_TRUE (waitFor ([&] { return ended.load(); }, timeoutMs));
    device.waitForStop();
}

SysexBytes namesPart (const SimulatedModel& model, int total, int part, int firstSlot, int records,
                      const juce::String& name)
{
    SysexBytes payload{static_cast<unsigned char> (total), static_cast<unsigned char> (part),
                       static_cast<unsigned char> (((firstSlot - 1) >> 7) & 0x7f),
                       static_cast<unsigned char> ((firstSlot - 1) & 0x7f)};
    for (int r = 0; r < records; ++r)
    {
        SysexBytes record (32, 0);
        for (int i = 0; i < name.length(); ++i)
            record[static_cast<size_t> (i)] = static_cast<unsigned char> (name[i]);
        record[24] = 2;
        payload.insert (payload.end(), record.begin(), record.end());
    }
    return SimulatedSysex::frame (model, 0x21, payload, model.deviceId);
}
} // namespace

using DeviceReceiveTest = DownloadJobFixture;

// Slot 3 answers 3150 ms late, 150 ms after the request gave up: its dump must not be taken as
// the answer to the request for slot 4 that follows.
TEST_F (DeviceReceiveTest, ALateDumpIsNotTakenForTheNextRequest)
{
    instrument->fillWithPresets (6);
    setFaults ([] (auto& f) { f.slotLatencyMs = {{3, 3150}}; });

    std::vector<std::vector<unsigned char>> late, next;
    onTransferThread (*device,
                      [&] (juce::Thread& thread)
                      {
                          late = device->downloadPreset (3, thread);
                          next = device->downloadPreset (4, thread);
                      });

    EXPECT_TRUE (late.empty());
    EXPECT_EQ (next, *instrument->getPreset (4));
    EXPECT_FALSE (device->isAnswerOutstanding());
}

// The first store of a three-part upload is acknowledged 3150 ms late, after the wait gave up and
// the store is sent again; every answer takes 150 ms. No part may count as stored on the
// acknowledgement of an earlier message: when the upload reports success, the instrument holds
// the whole preset. (Taking each acknowledgement as it comes would report success one answer
// early, 150 ms before the last part is stored.)
TEST_F (DeviceReceiveTest, ALateAcknowledgementConfirmsNoLaterStore)
{
    instrument->setPreset (5, "Three Parts", 4, 3);
    const auto preset = *instrument->getPreset (5);
    setFaults (
        [] (auto& f)
        {
            f.latencyMs = 150;
            f.slotLatencyMs = {{200, 3000}};
        });

    bool stored = false, heldAtReturn = false;
    onTransferThread (*device,
                      [&] (juce::Thread& thread)
                      {
                          stored = device->uploadPreset (preset, 200, thread);
                          heldAtReturn = instrument->getPreset (200) == std::optional<SysexParts> (preset);
                      });

    EXPECT_TRUE (stored);
    EXPECT_TRUE (heldAtReturn) << "success was reported before the last part was stored";
    ASSERT_TRUE (instrument->waitUntilIdle());
    EXPECT_EQ (instrument->countReceived (0x13), 4) << "the first part twice, then the other two";
    EXPECT_EQ (*instrument->getPreset (200), preset);
}

// Parts left over from an earlier, broken answer never combine with a new answer's parts.
TEST_F (DeviceReceiveTest, EachRequestStartsWithNoCollectedParts)
{
    instrument->setPreset (5, "Five", 1, 2);
    instrument->setPreset (9, "Nine", 2, 2);
    const auto strayFirstPart = instrument->getPreset (9)->front();
    setFaults ([] (auto& f) { f.dumpMissingPart = 1; }); // slot 5 answers with its part 2 only

    instrument->sendRaw (strayFirstPart);
    std::vector<std::vector<unsigned char>> dump{{1}};
    onTransferThread (*device, [&] (juce::Thread& thread) { dump = device->downloadPreset (5, thread); });

    EXPECT_TRUE (dump.empty()) << "part 1 of slot 9 and part 2 of slot 5 are no preset";
}

TEST_F (DeviceReceiveTest, AStreamOfPartsNeverHoldsMoreThanOneDumpCanHave)
{
    auto part = instrument->getPreset (1).value_or (
        SimulatedSysex::makePreset (instrument->getModel(), "X", 1, 3, 1))[1];
    part[6] = 100; // part 2 of 100, again and again, never a part 1 or a last part
    part[part.size() - 2] = SimulatedSysex::checksumOf (part.data(), part.size());
    for (int i = 0; i < 400; ++i)
        instrument->sendRaw (part);

    EXPECT_EQ (device->getDump().size(), static_cast<size_t> (MidiDevice::maxDumpParts));
}

// Name parts that keep coming without an end: at most one record per slot is kept, and a list
// that repeats some slots and leaves others out is no slot list at all.
TEST_F (DeviceReceiveTest, NameRecordsAreCappedAndAListWithGapsIsNotApplied)
{
    const auto& model = instrument->getModel();
    InstrumentSimulator::Faults silentNames;
    silentNames.silentCommands = {0x20};
    instrument->setFaults (silentNames);
    device->requestNames (1, 360);
    ASSERT_TRUE (instrument->waitUntilIdle());
    device->getData().setPreset (7, "Kept", 1);

    instrument->sendRaw (namesPart (model, 3, 1, 1, 300, "First"));
    instrument->sendRaw (namesPart (model, 3, 2, 1, 300, "Second")); // slots 1 to 300 again
    instrument->sendRaw (namesPart (model, 3, 3, 1, 0, {}));
    ASSERT_TRUE (waitFor ([this] { return device->isNameListIncomplete(); }));

    EXPECT_FALSE (device->isNameListLoaded());
    const auto slots = device->getData().getSlotList();
    ASSERT_EQ (slots.size(), 360);
    EXPECT_EQ (slots[6].name, "Kept") << "the list with gaps changed nothing";
}
