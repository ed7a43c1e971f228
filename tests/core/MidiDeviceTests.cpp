// The device connection against a simulated instrument, with real threads and real timeouts.
#include "WaitFor.h"
#include "core/device/MidiDevice.h"
#include "core/device/PortDiscovery.h"
#include "core/models/DelvaModel.h"
#include "core/models/DeviceCatalog.h"
#include "core/models/HalvornModel.h"
#include "core/protocol/MidiSysex.h"
#include "sim/DemoInstruments.h"
#include "sim/VirtualMidiPorts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Each test gets a halvorn simulator on virtual ports reporting firmware 2.1.4 with 30 presets,
// and a device built on its ports; the tests open the ports themselves.
class MidiDeviceTest : public ::testing::Test
{
protected:
    MidiDeviceTest()
    {
        instrument->setFirmware ("2.1.4");
        instrument->fillWithPresets (30);
        device = HalvornData::create (infoFor (*instrument, HalvornData::getDeviceInfo()));
    }

    // Copies catalogue info and points it at the simulator's ports; the output id doubles as the
    // stable id.
    static DeviceInfo infoFor (const InstrumentSimulator& sim, DeviceInfo info)
    {
        info.outputId = sim.getOutputPortInfo().identifier;
        info.inputId = sim.getInputPortInfo().identifier;
        info.stableId = info.outputId;
        return info;
    }

    // Reads the current faults, changes them and writes them back, so earlier fault settings stay
    // unless the change resets them.
    void setFaults (const std::function<void (InstrumentSimulator::Faults&)>& change)
    {
        auto faults = instrument->getFaults();
        change (faults);
        instrument->setFaults (faults);
    }

    // Runs a job on the device's transfer thread and waits for it to end.
    template <typename Result>
    Result runJob (std::function<Result (juce::Thread&)> job, int timeoutMs = 15000)
    {
        Result result{};
        std::atomic<bool> done{false};
        device->startTransfer (
            [&] (juce::Thread& thread)
            {
                result = job (thread);
                done = true;
            });
        EXPECT_TRUE (waitFor ([&] { return done.load(); }, timeoutMs));
        device->waitForStop();
        return result;
    }

    bool loadNames()
    {
        // Asks for slots 1 to 360, the full list the tests below check.
        device->requestNames (1, 360);
        return waitFor ([this] { return device->isNameListLoaded(); });
    }

    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
    std::shared_ptr<InstrumentSimulator> instrument = ports.addInstrument (SimulatedModel::halvorn());
    std::unique_ptr<MidiDevice> device;
};
} // namespace

TEST_F (MidiDeviceTest, OpensOnlyPresentPortsAndClosesThem)
{
    EXPECT_FALSE (device->isOpen());
    EXPECT_TRUE (device->openPorts());
    EXPECT_TRUE (device->isOpen());
    // Reports true when the ports are already open.
    EXPECT_TRUE (device->ensurePortsOpen());
    device->closePorts();
    EXPECT_FALSE (device->isOpen());

    // Built from catalogue info alone, without the simulator's port ids.
    auto noPorts = HalvornData::create (HalvornData::getDeviceInfo());
    EXPECT_FALSE (noPorts->openPorts()) << "a catalogue entry has no ports";

    // refuseOpen makes the open fail and leaves the device closed.
    setFaults ([] (auto& f) { f.refuseOpen = true; });
    EXPECT_FALSE (device->openPorts());
    EXPECT_FALSE (device->isOpen());

    setFaults ([] (auto& f) { f.refuseOpen = false; });
    // While unplugged ensurePortsOpen fails; once plugged back it opens again.
    ports.unplug (instrument);
    EXPECT_FALSE (device->ensurePortsOpen());
    ports.plug (instrument);
    EXPECT_TRUE (device->ensurePortsOpen());
}

TEST_F (MidiDeviceTest, FirmwareIsReportedOncePerReply)
{
    ASSERT_TRUE (device->openPorts());
    device->requestFirmwareVersion();
    ASSERT_TRUE (waitFor ([this] { return device->isFirmwareLoaded(); }));
    EXPECT_EQ (device->getFirmwareVersion(), "2.1.4");
    // Reading the version clears the loaded flag, so each reply is reported once.
    EXPECT_FALSE (device->isFirmwareLoaded());

    instrument->setFirmware ("10.20.30.405"); // twelve characters, no terminator
    device->requestFirmwareVersion();
    ASSERT_TRUE (waitFor ([this] { return device->isFirmwareLoaded(); }));
    // All twelve characters are kept when no zero byte ends them.
    EXPECT_EQ (device->getFirmwareVersion(), "10.20.30.405");
}

TEST_F (MidiDeviceTest, FirmwareRepliesAreDecodedWithinTheirLength)
{
    ASSERT_TRUE (device->openPorts());

    // Frames the given number of text bytes as command 0x41; the frame adds eight bytes around the
    // text, as the case names count them (ten bytes of text make 18).
    const auto reply = [this] (const char* text, size_t length)
    { return SimulatedSysex::frame (instrument->getModel(), 0x41, SysexBytes (text, text + length), 0x00); };

    struct Case
    {
        const char* name;
        SysexBytes message;
        const char* version; // nullptr: ignored
    };
    // Traced: zero bytes end the text at "3.0"; fifteen characters are cut to the first twelve; 10
    // and 11 characters (18 and 19 bytes) are taken whole; 9 characters (17 bytes) and 1 character
    // are ignored.
    const Case cases[] = {
        {"ends at a zero byte", reply ("3.0\0\0\0\0\0\0\0\0\0", 12), "3.0"},
        {"longer than twelve characters", reply ("1.2.3.4.5.6.7.8", 15), "1.2.3.4.5.6."},
        // Without a terminator the text must stop before the checksum and F7.
        {"18 bytes, no zero byte", reply ("1.22.333.4", 10), "1.22.333.4"},
        {"19 bytes, no zero byte", reply ("1.22.333.45", 11), "1.22.333.45"},
        {"17 bytes: too short", reply ("1.22.333.", 9), nullptr},
        {"9 bytes: too short", reply ("9", 1), nullptr},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The checksum is the second last byte; a zero there could pass for the end of the text.
        ASSERT_NE (c.message[c.message.size() - 2], 0) << "a zero checksum would end the text by chance";
        instrument->sendRaw (c.message); // delivered before it returns
        // Checked at once because sendRaw delivers before it returns; an ignored reply leaves the
        // flag false.
        EXPECT_EQ (device->isFirmwareLoaded(), c.version != nullptr);
        if (c.version != nullptr)
        {
            EXPECT_EQ (device->getFirmwareVersion(), juce::String (c.version));
        }
    }
}

TEST_F (MidiDeviceTest, SlotNamesArriveInOneOrSeveralParts)
{
    ASSERT_TRUE (device->openPorts());
    // Slot 31 gets an empty name with category 5; the list must report it empty with category -1.
    instrument->setPreset (31, "", 5); // a name field of zeros: an empty slot whatever the category byte

    // The same 360 names are sent in 1, 4, 7 or 360 parts.
    for (const auto parts : {1, 4, 7, 360})
    {
        SCOPED_TRACE (parts);
        setFaults ([parts] (auto& f) { f.nameParts = parts; });
        // Clears the names between rounds so each round must fill every slot itself.
        device->getData().clear();
        ASSERT_TRUE (loadNames());
        EXPECT_FALSE (device->isNameListLoaded()) << "reported once";

        const auto slots = device->getData().getSlotList();
        ASSERT_EQ (slots.size(), 360);
        for (const auto& slot : slots)
        {
            EXPECT_EQ (slot.name, instrument->getSlotName (slot.slot)) << slot.slot;
            // An empty name forces category -1; filled slots carry the simulator's category.
            EXPECT_EQ (slot.category, slot.name.isEmpty() ? -1 : instrument->getSlotCategory (slot.slot));
        }
        // slots[0] is slot 1, one of the 30 filled presets; slots[30] is slot 31.
        EXPECT_FALSE (slots[0].isEmpty());
        EXPECT_TRUE (slots[30].isEmpty());
        EXPECT_EQ (slots[30].category, -1);
    }
}

TEST_F (MidiDeviceTest, IncompleteOrMalformedNameListsChangeNothing)
{
    ASSERT_TRUE (device->openPorts());
    // Loads a full list first, so "nothing changed" can be checked against it.
    ASSERT_TRUE (loadNames());
    const auto before = device->getData().getSlotList();

    instrument->fillWithPresets (50, 100);
    // New names are stored in the simulator but only three of the four parts are sent, so the list
    // is never complete.
    setFaults (
        [] (auto& f)
        {
            f.nameParts = 4;
            f.namePartsSent = 3;
        });
    device->requestNames (1, 360);
    ASSERT_TRUE (instrument->waitUntilIdle());

    // A part numbered 0, and one numbered above the total.
    SysexBytes record (32, 0);
    record[0] = 'X';
    // Each payload starts with total, part and two more bytes, then one 32-byte record; part 0, a
    // part above its total and a total of 0 must all be turned away.
    for (const auto& [total, part] : {std::pair<unsigned char, unsigned char>{1, 0}, {1, 2}, {0, 0}})
    {
        SysexBytes payload{total, part, 0, 0};
        payload.insert (payload.end(), record.begin(), record.end());
        instrument->sendRaw (SimulatedSysex::frame (instrument->getModel(), 0x21, payload, 0x00));
    }
    instrument->sendRaw ({0xf0, 0x3e, 0x2f, 0x00, 0x21, 0x00, 0x01, 0x01, 0x00, 0x00, 0xf7}); // too short

    // Gives any late handling time before the checks.
    juce::Thread::sleep (50);
    EXPECT_FALSE (device->isNameListLoaded());
    const auto after = device->getData().getSlotList();
    for (int i = 0; i < 360; ++i)
        EXPECT_EQ (after[i].name, before[i].name) << i + 1;
}

// A whole list asked for and ended with slots missing (a lost part, a part 1 that never came) is
// reported as incomplete and not applied: its missing slots would look empty.
TEST_F (MidiDeviceTest, ANameListWithAMissingPartIsReportedIncomplete)
{
    ASSERT_TRUE (device->openPorts());
    ASSERT_TRUE (loadNames());
    const auto before = device->getData().getSlotList();
    const auto& model = instrument->getModel();

    struct Case
    {
        const char* name;
        // 120 records a part, three parts, 360 slots.
        std::vector<std::pair<int, int>> parts; // (part number, first slot) of three parts of 120
    };
    const Case cases[] = {
        {"middle part lost", {{1, 1}, {3, 241}}},
        {"first part lost", {{2, 121}, {3, 241}}},
        {"parts out of order", {{1, 1}, {3, 241}, {2, 121}}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The instrument stays silent on command 0x20, so the only name parts the device sees are
        // those sent by hand below.
        setFaults ([] (auto& f) { f.silentCommands = {0x20}; });
        device->requestNames (1, 360);
        ASSERT_TRUE (instrument->waitUntilIdle());
        for (const auto& [part, first] : c.parts)
        {
            // The two bytes after total and part carry the first slot minus one, high seven bits
            // then low seven bits: first slot 241 gives 240, sent as 1 and 112.
            SysexBytes payload{3, static_cast<unsigned char> (part),
                               static_cast<unsigned char> ((first - 1) >> 7),
                               static_cast<unsigned char> ((first - 1) & 0x7f)};
            for (int r = 0; r < 120; ++r)
            {
                SysexBytes record (32, 0);
                record[0] = 'N';
                payload.insert (payload.end(), record.begin(), record.end());
            }
            instrument->sendRaw (SimulatedSysex::frame (model, 0x21, payload, 0x00));
        }
        // Every case ends reported incomplete, even the last, where all three parts arrive but
        // part 3 comes before part 2.
        ASSERT_TRUE (waitFor ([this] { return device->isNameListIncomplete(); }));
        EXPECT_FALSE (device->isNameListLoaded());
        const auto after = device->getData().getSlotList();
        for (int i = 0; i < 360; ++i)
            EXPECT_EQ (after[i].name, before[i].name) << i + 1;
    }
}

// A one-slot answer that comes too late to be taken arrives while a whole list is awaited: it is
// no list with gaps, and the whole list that follows is applied.
TEST_F (MidiDeviceTest, ALateOneSlotAnswerIsNotTakenForAnIncompleteList)
{
    ASSERT_TRUE (device->openPorts());
    setFaults ([] (auto& f) { f.silentCommands = {0x20}; });
    device->requestNames (1, 360);
    ASSERT_TRUE (instrument->waitUntilIdle());

    // One part of one, with 0 and 6 giving slot 7 by the encoding above; a single record follows.
    SysexBytes payload{1, 1, 0, 6};
    SysexBytes record (32, 0);
    record[0] = 'L';
    payload.insert (payload.end(), record.begin(), record.end());
    instrument->sendRaw (
        SimulatedSysex::frame (instrument->getModel(), 0x21, payload, 0x00)); // delivered at once
    // A one-part answer for a single slot is not counted as a list with gaps.
    EXPECT_FALSE (device->isNameListIncomplete());

    // With the silence lifted, the whole list that follows loads as normal.
    setFaults ([] (auto& f) { f.silentCommands = {}; });
    EXPECT_TRUE (loadNames());
}

// The name of one slot is asked for alone (a delete is proved that way) without touching the list.
TEST_F (MidiDeviceTest, OneSlotsNameIsAskedForWithoutTouchingTheList)
{
    ASSERT_TRUE (device->openPorts());
    instrument->fillWithPresets (10);
    ASSERT_TRUE (loadNames());
    const auto before = device->getData().getSlotList();
    // The simulator changes after the list loaded, so the list holds old names while the answers
    // carry new ones.
    instrument->setPreset (4, "Changed Since", 2);
    instrument->clearSlot (5);

    using Answer = std::optional<DeviceSlot>;
    const auto four =
        runJob<Answer> ([this] (juce::Thread& thread) { return device->requestSlotName (4, thread); });
    const auto five =
        runJob<Answer> ([this] (juce::Thread& thread) { return device->requestSlotName (5, thread); });
    setFaults ([] (auto& f) { f.silentCommands = {0x20}; });
    // Slot 6 gets no answer at all.
    const auto none =
        runJob<Answer> ([this] (juce::Thread& thread) { return device->requestSlotName (6, thread); });

    ASSERT_TRUE (four.has_value() && five.has_value());
    EXPECT_EQ (four->name, "Changed Since");
    EXPECT_TRUE (five->isEmpty());
    EXPECT_FALSE (none.has_value()) << "no answer is no name, not an empty slot";
    // A single slot's answer raises neither list flag.
    EXPECT_FALSE (device->isNameListLoaded() || device->isNameListIncomplete());
    const auto after = device->getData().getSlotList();
    for (int i = 0; i < 360; ++i)
        EXPECT_EQ (after[i].name, before[i].name) << i + 1;
}

TEST_F (MidiDeviceTest, UploadedPresetsReadBackIdentical)
{
    ASSERT_TRUE (device->openPorts());

    const auto original = runJob<std::vector<std::vector<unsigned char>>> (
        [this] (juce::Thread& thread) { return device->downloadPreset (5, thread); });
    ASSERT_EQ (original, *instrument->getPreset (5));
    ASSERT_GT (original.size(), 1u) << "multi-part presets exercise the part handling";

    // Uploads to slot 200, then compares the simulator's stored parts with the original.
    ASSERT_TRUE (
        runJob<bool> ([&] (juce::Thread& thread) { return device->uploadPreset (original, 200, thread); }));
    ASSERT_TRUE (instrument->getPreset (200).has_value());
    EXPECT_EQ (*instrument->getPreset (200), original);

    const auto readBack = runJob<std::vector<std::vector<unsigned char>>> (
        [this] (juce::Thread& thread) { return device->downloadPreset (200, thread); });
    EXPECT_EQ (readBack, original);
    // One message per part was received, so the upload sent no retries.
    EXPECT_EQ (instrument->countReceived (0x13), static_cast<int> (original.size()));
    EXPECT_EQ (instrument->countRejected(), 0)
        << "every message the program built passed the instrument's checks";

    ASSERT_TRUE (runJob<bool> ([this] (juce::Thread& thread) { return device->deletePreset (200, thread); }));
    EXPECT_FALSE (instrument->getPreset (200).has_value());

    // An empty dump is refused before sending; the message count below stays where it was.
    EXPECT_FALSE (
        runJob<bool> ([this] (juce::Thread& thread) { return device->uploadPreset ({}, 201, thread); }))
        << "an invalid dump is never sent";
    EXPECT_EQ (instrument->countReceived (0x13), static_cast<int> (original.size()));
}

TEST_F (MidiDeviceTest, DumpFaultsGiveEmptyDownloads)
{
    ASSERT_TRUE (device->openPorts());
    // Slot 9 holds a preset in two parts so missing, doubled and swapped parts can be produced.
    instrument->setPreset (9, "Two Parts", 3, 2);
    const auto expected = *instrument->getPreset (9);

    struct Case
    {
        const char* name;
        std::function<void (InstrumentSimulator::Faults&)> fault;
        bool valid;
    };
    // Traced: a missing first part or the last part first gives an empty download; part 1 sent
    // twice still yields the right dump.
    const Case cases[] = {
        {"clean", [] (auto&) {}, true},
        {"part 1 missing", [] (auto& f) { f.dumpMissingPart = 1; }, false},
        {"part 1 twice", [] (auto& f) { f.dumpDuplicatePart = true; }, true},
        {"last part first", [] (auto& f) { f.dumpReversed = true; }, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Faults are reset before each case so only this case's fault applies.
        instrument->setFaults ({});
        setFaults (c.fault);
        const auto dump = runJob<std::vector<std::vector<unsigned char>>> (
            [this] (juce::Thread& thread) { return device->downloadPreset (9, thread); });
        EXPECT_EQ (dump.empty(), !c.valid);
        if (c.valid)
        {
            EXPECT_EQ (dump, expected);
        }
        ASSERT_TRUE (instrument->waitUntilIdle());
        device->getDump(); // drop stray parts of a faulty answer
    }
}

TEST_F (MidiDeviceTest, NegativeAcknowledgementsAreRetriedThreeTimes)
{
    ASSERT_TRUE (device->openPorts());

    // Every acknowledgement carries this status, so all tries fail and deletePreset returns false
    // after exactly three sends.
    setFaults ([] (auto& f) { f.ackStatus = 0x101; });
    EXPECT_FALSE (runJob<bool> ([this] (juce::Thread& thread) { return device->deletePreset (3, thread); }));
    EXPECT_EQ (instrument->countReceived (0x14), 3);

    instrument->resetCounters();
    setFaults (
        [] (auto& f)
        {
            // Two faulty acknowledgements then a good one: the third send succeeds, still three in
            // all.
            f.ackStatus = 1;
            f.faultyAcks = 2;
        });
    EXPECT_TRUE (runJob<bool> ([this] (juce::Thread& thread) { return device->deletePreset (3, thread); }));
    EXPECT_EQ (instrument->countReceived (0x14), 3);

    instrument->resetCounters();
    setFaults (
        [] (auto& f)
        {
            // One acknowledgement is dropped; after the bounded wait the second send succeeds, two
            // in all.
            f.ackStatus = 0;
            f.dropAcks = true;
            f.faultyAcks = 1;
        });
    EXPECT_TRUE (runJob<bool> ([this] (juce::Thread& thread) { return device->deletePreset (4, thread); }))
        << "a missing acknowledgement is retried after the bounded wait";
    EXPECT_EQ (instrument->countReceived (0x14), 2);
}

TEST_F (MidiDeviceTest, ClosingThePortsOrStoppingEndsEveryWaitAtOnce)
{
    ASSERT_TRUE (device->openPorts());

    struct Case
    {
        const char* name;
        int silentCommand;
        bool closePorts; // otherwise a stop request
    };
    // 0x14 is the command deletePreset sends and 0x12 the one downloadPreset sends, as the job
    // below chooses; the silent one leaves the job waiting.
    const Case cases[] = {{"ack, close", 0x14, true},
                          {"ack, stop", 0x14, false},
                          {"dump, close", 0x12, true},
                          {"dump, stop", 0x12, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (device->ensurePortsOpen());
        instrument->resetCounters();
        setFaults ([&] (auto& f) { f.silentCommands = {c.silentCommand}; });

        std::atomic<bool> done{false}, result{true};
        device->startTransfer (
            [&] (juce::Thread& thread)
            {
                result = c.silentCommand == 0x14 ? device->deletePreset (7, thread)
                                                 : !device->downloadPreset (7, thread).empty();
                done = true;
            });
        // Waits until the request arrived, then a little longer so the job is inside its wait.
        ASSERT_TRUE (waitFor ([&] { return instrument->countReceived (c.silentCommand) == 1; }));
        juce::Thread::sleep (100);

        if (c.closePorts)
            device->closePorts();
        else
            device->signalStop();

        // A full wait lasts 3000 ms; the job must end well before that.
        EXPECT_TRUE (waitFor ([&] { return done.load(); }, 1500));
        // A wait ended this way counts as a failure.
        EXPECT_FALSE (result.load());
        EXPECT_EQ (instrument->countReceived (c.silentCommand), 1) << "no retry";
        device->waitForStop();
    }
}

// The wait for a quiet line (before asking again after a lost answer) ends as soon as the job is
// asked to stop, by the device or directly, or the ports close.
TEST_F (MidiDeviceTest, StoppingOrClosingEndsAWaitForQuiet)
{
    ASSERT_TRUE (device->openPorts());
    device->setQuietMs (60000, 60000); // far longer than the test waits for the end

    enum class End
    {
        deviceStop,
        threadAskedToStop,
        portsClosed
    };
    const std::pair<const char*, End> cases[] = {{"stop through the device", End::deviceStop},
                                                 {"the thread asked to stop", End::threadAskedToStop},
                                                 {"ports closed", End::portsClosed}};

    for (const auto& [name, end] : cases)
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (device->ensurePortsOpen());
        // The job publishes its thread so the test can ask that thread directly to stop.
        std::atomic<juce::Thread*> job{nullptr};
        std::atomic<bool> done{false}, quiet{true};
        device->startTransfer (
            [&] (juce::Thread& thread)
            {
                job = &thread;
                // Returns false when the wait is ended early, which each case expects.
                quiet = device->waitForQuiet (thread);
                done = true;
            });
        ASSERT_TRUE (waitFor ([&] { return job.load() != nullptr; }));

        if (end == End::deviceStop)
            device->signalStop();
        else if (end == End::threadAskedToStop)
            job.load()->signalThreadShouldExit();
        else
            device->closePorts();

        EXPECT_TRUE (waitFor ([&] { return done.load(); }));
        EXPECT_FALSE (quiet.load());
        device->waitForStop();
    }
}

TEST_F (MidiDeviceTest, UnpluggingMidTransferEndsTheJob)
{
    ASSERT_TRUE (device->openPorts());
    const auto preset = *instrument->getPreset (1);
    // Traced: the instrument vanishes once it has received three times the preset's part count
    // plus one messages; as the checks show, that lets three whole uploads through (slots 100 to
    // 102) and ends the fourth.
    setFaults ([&] (auto& f) { f.vanishAfterMessages = static_cast<int> (preset.size()) * 3 + 1; });

    std::atomic<bool> done{false};
    std::atomic<int> stored{0};
    device->startTransfer (
        [&] (juce::Thread& thread)
        {
            // The loop stops at the first failed upload.
            for (int slot = 100; slot < 120 && device->uploadPreset (preset, slot, thread); ++slot)
                ++stored;
            done = true;
        });

    ASSERT_TRUE (waitFor ([this] { return !instrument->isPluggedIn(); }));
    device->closePorts(); // what the editor does when the device has gone
    EXPECT_TRUE (waitFor ([&] { return done.load(); }, 1500));
    EXPECT_EQ (stored.load(), 3);
    EXPECT_EQ (*instrument->getPreset (102), preset);
    EXPECT_FALSE (instrument->getPreset (103).has_value());
    device->waitForStop();
}

TEST_F (MidiDeviceTest, AnswersForAnotherDeviceByteAreIgnored)
{
    ASSERT_TRUE (device->openPorts());
    // Answers carry a different device byte, and the checks show the device ignores them.
    setFaults ([] (auto& f) { f.wrongDeviceByte = true; });

    device->requestFirmwareVersion();
    device->requestNames (1, 360);
    ASSERT_TRUE (instrument->waitUntilIdle());
    // Gives any wrongly accepted answer time to show.
    juce::Thread::sleep (50);
    EXPECT_FALSE (device->isFirmwareLoaded());
    EXPECT_FALSE (device->isNameListLoaded());

    // Once the instrument has answered the delete, an accepted acknowledgement would already be
    // recorded; the stop then ends the wait without one, instead of three full waits.
    std::atomic<bool> done{false}, result{true};
    device->startTransfer (
        [&] (juce::Thread& thread)
        {
            result = device->deletePreset (1, thread);
            done = true;
        });
    ASSERT_TRUE (waitFor ([this] { return instrument->countReceived (0x14) == 1; }));
    ASSERT_TRUE (instrument->waitUntilIdle());
    device->signalStop();
    EXPECT_TRUE (waitFor ([&] { return done.load(); }, 1500));
    EXPECT_FALSE (result.load());
    // Only one delete was sent, so the stop ended the first wait without a retry.
    EXPECT_EQ (instrument->countReceived (0x14), 1);
    device->waitForStop();
}

TEST_F (MidiDeviceTest, StartingATransferStopsThePreviousOne)
{
    ASSERT_TRUE (device->openPorts());
    // Downloads get no answer, so the first job stays waiting.
    setFaults ([] (auto& f) { f.silentCommands = {0x12}; });

    std::atomic<bool> firstEnded{false}, firstSawStop{false}, secondRan{false};
    device->startTransfer (
        [&] (juce::Thread& thread)
        {
            device->downloadPreset (1, thread);
            firstSawStop = thread.threadShouldExit();
            firstEnded = true;
        });
    ASSERT_TRUE (waitFor ([&] { return instrument->countReceived (0x12) == 1; }));
    EXPECT_TRUE (device->transferRunning());

    // startTransfer stops the first job and returns only after it ended, which the two checks
    // below read at once.
    device->startTransfer ([&] (juce::Thread&) { secondRan = firstEnded.load(); });
    EXPECT_TRUE (firstEnded);
    EXPECT_TRUE (firstSawStop);
    EXPECT_TRUE (waitFor ([&] { return !device->transferRunning(); }));
    // The second job saw the first already ended when it ran.
    EXPECT_TRUE (secondRan);
}

TEST_F (MidiDeviceTest, DestroyingTheDeviceStopsAWaitingTransfer)
{
    ASSERT_TRUE (device->openPorts());
    // The job stays in its download wait until the device is destroyed.
    setFaults ([] (auto& f) { f.silentCommands = {0x12}; });

    std::atomic<bool> ended{false};
    device->startTransfer (
        [&] (juce::Thread& thread)
        {
            device->downloadPreset (1, thread);
            ended = true;
        });
    ASSERT_TRUE (waitFor ([&] { return instrument->countReceived (0x12) == 1; }));
    device.reset();
    // reset returns only after the waiting job ended.
    EXPECT_TRUE (ended);

    // Answers arriving after destruction reach nobody.
    instrument->sendRaw (SimulatedSysex::frame (instrument->getModel(), 0x0f, {0, 0}, 0x00));
}

TEST_F (MidiDeviceTest, TheInstrumentRejectsWronglyBuiltMessages)
{
    ASSERT_TRUE (device->openPorts());
    // A request for command 0x40 built the normal way; its second last byte, the checksum, then
    // has its low bit flipped.
    auto request = MidiSysex::buildRequest (device->getInfo(), 0x40, {});
    std::vector<unsigned char> bytes (request.getRawData(), request.getRawData() + request.getRawDataSize());
    bytes[bytes.size() - 2] ^= 0x01;
    device->sendSysEx (juce::MidiMessage (bytes.data(), static_cast<int> (bytes.size())));
    ASSERT_TRUE (instrument->waitUntilIdle());
    // The simulator rejects the message and does not count it as a 0x40 request.
    EXPECT_EQ (instrument->countRejected(), 1);
    EXPECT_EQ (instrument->countReceived (0x40), 0);
}

TEST (DemoInstruments, BothAnswerThroughThePortLayer)
{
    VirtualMidiPorts ports;
    // populate adds the demo instruments before the port system is installed.
    DemoInstruments::populate (ports);
    ScopedMidiPortSystem installed (ports);

    auto& system = MidiPortSystem::get();
    const auto present = MidiSysex::findPresentDevices (
        DeviceCatalog::getModels(), system.getAvailableOutputs(), system.getAvailableInputs());
    // Exactly two are found, Halvorn first.
    ASSERT_EQ (present.size(), 2u);
    EXPECT_EQ (present[0].info.name, "Halvorn");
    EXPECT_EQ (present[1].info.name, "Delva");

    for (const auto& model : present)
    {
        SCOPED_TRACE (model.info.name);
        auto device = model.create (model.info);
        ASSERT_TRUE (device->openPorts());
        device->requestFirmwareVersion();
        // Each asks for all of its model's slots.
        device->requestNames (1, model.info.numSlots);
        EXPECT_TRUE (waitFor ([&] { return device->isFirmwareLoaded(); }));
        EXPECT_TRUE (waitFor ([&] { return device->isNameListLoaded(); }));

        const auto slots = device->getData().getSlotList();
        const auto filled =
            std::count_if (slots.begin(), slots.end(), [] (const auto& s) { return !s.isEmpty(); });
        // The demo fills most but not all of 360 slots, and empty slots are left out of the
        // category count.
        EXPECT_GT (filled, 200);
        EXPECT_LT (filled, 360);
        juce::StringArray categories;
        for (const auto& slot : slots)
            if (!slot.isEmpty())
                categories.addIfNotAlreadyThere (juce::String (slot.category));
        EXPECT_EQ (categories.size(), 19) << "every category is represented";
    }
}

TEST_F (MidiDeviceTest, StopWaitsForAJobToFinishItsDiskWorkRatherThanCancellingIt)
{
    // The stop notes at once that the job is still busy; the job's work after the stop ends only
    // when the test lets it, so the stop must outwait it, however long that takes.
    device->setStopWaitMs (1);
    juce::WaitableEvent stopSeen, workMayEnd;
    std::atomic<bool> finished{false};
    device->startTransfer (
        [&] (juce::Thread& thread)
        {
            // The job spins until it is asked to stop, then signals that it saw the stop.
            while (!thread.threadShouldExit())
                thread.wait (5);
            stopSeen.signal();
            // Work that must not be cut short once begun (a sync, a record).
            workMayEnd.wait (-1);
            finished = true;
        });
    ASSERT_TRUE (device->transferRunning());

    device->signalStop();
    std::atomic<bool> stopReturned{false};
    // waitForStop blocks, so it runs on its own thread while the test checks it has not returned.
    std::thread stopper (
        [&]
        {
            device->waitForStop();
            stopReturned = true;
        });
    ASSERT_TRUE (stopSeen.wait (5000));
    EXPECT_FALSE (stopReturned.load()) << "the stop cannot end before the job does";
    // Only now may the job finish; join then waits for waitForStop to return.
    workMayEnd.signal();
    stopper.join();

    EXPECT_TRUE (finished.load()) << "the job was cancelled in the middle of its work";
    // Once the stop returned, the transfer no longer runs.
    EXPECT_FALSE (device->transferRunning());
}
