// Simulated ports that look and behave like Linux's ALSA sequencer ports of a USB instrument, and
// the line switches that make them as rough as a real link.
#include "WaitFor.h"
#include "sim/VirtualMidiPorts.h"

#include <gtest/gtest.h>

#include <mutex>

namespace
{
using Naming = VirtualMidiPorts::PortNaming;

// Command bytes sent to the simulated instruments; the tests count received messages by these
// values.
constexpr unsigned char firmwareRequest = 0x40;
constexpr unsigned char namesRequest = 0x20;
constexpr unsigned char storeCommand = 0x13;

// What the program's MIDI input is handed, kept for the test thread to look at.
class RecordingCallback final : public juce::MidiInputCallback
{
public:
    // Runs on the MIDI input's thread, not the test's, hence the lock; whole SysEx messages are
    // kept apart from everything else, such as realtime bytes.
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto* bytes = message.getRawData();
        if (message.isSysEx())
            sysex.emplace_back (bytes, bytes + message.getRawDataSize());
        else
            others.emplace_back (bytes, bytes + message.getRawDataSize());
    }

    // Each call holds the message from its first byte up to what has arrived so far, so successive
    // entries grow; the chunk test compares them with prefixes of the whole message.
    void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8* bytes, int numBytesSoFar,
                                    double) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        partials.emplace_back (bytes, bytes + numBytesSoFar);
    }

    // Returns a copy taken under the lock, so the test reads a stable snapshot while the input
    // thread keeps appending.
    std::vector<SysexBytes> wholeSysex() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return sysex;
    }

    std::vector<SysexBytes> otherMessages() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return others;
    }

    std::vector<SysexBytes> partialSysex() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return partials;
    }

    // Polls through waitFor until at least count whole messages are in, returning false if that
    // takes longer than waitFor allows.
    bool waitForSysex (size_t count) const
    {
        return waitFor ([&] { return wholeSysex().size() >= count; });
    }

    // Called between cases so each case sees only its own messages.
    void clear()
    {
        const std::lock_guard<std::mutex> guard (lock);
        sysex.clear();
        others.clear();
        partials.clear();
    }

private:
    // Mutable so the const getters can lock it.
    mutable std::mutex lock;
    std::vector<SysexBytes> sysex;
    std::vector<SysexBytes> others;
    std::vector<SysexBytes> partials;
};

// The program's end of one instrument: its output and input opened by the listed identifiers.
struct OpenLine
{
    // Members are built in declaration order, so received exists before openInput is handed it and
    // outlives the input that calls it; either port may be null, and the input is started only if
    // it opened.
    OpenLine (VirtualMidiPorts& ports, const juce::String& outputId, const juce::String& inputId)
        : output (ports.openOutput (outputId))
        , input (ports.openInput (inputId, received))
    {
        if (input != nullptr)
            input->start();
    }

    // Both ends are needed: a request goes out on the output and its answer comes back on the
    // input.
    bool isOpen() const { return output != nullptr && input != nullptr; }

    // Expects an open output; callers check isOpen first.
    void send (const SysexBytes& message)
    {
        output->sendMessageNow (juce::MidiMessage (message.data(), static_cast<int> (message.size())));
    }

    RecordingCallback received;
    std::unique_ptr<MidiOutputPort> output;
    std::unique_ptr<MidiInputPort> input;
};

// Returning a braced initializer builds the OpenLine in place, which it needs because the mutex in
// its RecordingCallback cannot be copied or moved.
OpenLine openLineTo (VirtualMidiPorts& ports, InstrumentSimulator& instrument)
{
    return {ports, instrument.getOutputPortInfo().identifier, instrument.getInputPortInfo().identifier};
}

// The request carries no data, only the command and the model's device id.
SysexBytes firmwareRequestFor (const SimulatedModel& model)
{
    return SimulatedSysex::frame (model, firmwareRequest, {}, model.deviceId);
}

// Slots are counted from 1 here and from 0 in the message, each sent as two 7-bit bytes, high then
// low: slots 1 to 40 become 0,0 and 0,39, and slot 360 would become 2,103.
SysexBytes namesRequestFor (const SimulatedModel& model, int firstSlot, int lastSlot)
{
    const auto first = firstSlot - 1;
    const auto last = lastSlot - 1;
    return SimulatedSysex::frame (
        model, namesRequest,
        {static_cast<unsigned char> (first >> 7), static_cast<unsigned char> (first & 0x7f),
         static_cast<unsigned char> (last >> 7), static_cast<unsigned char> (last & 0x7f)},
        model.deviceId);
}

// A one-part store into slot 1 that is exactly `size` bytes long.
SysexBytes storeMessageOfSize (const SimulatedModel& model, size_t size)
{
    // The four leading bytes stay fixed and only the 0x11 filler grows with size, so the cases
    // differ in length alone.
    SysexBytes payload{0x00, 0x00, 0x01, 0x01};
    payload.resize (size - 8, 0x11);
    return SimulatedSysex::frame (model, storeCommand, payload, model.deviceId);
}

// Reads the whole link, lets the caller change some fields and writes it all back, so fields a
// case does not touch keep their earlier values.
void changeLink (InstrumentSimulator& instrument,
                 const std::function<void (InstrumentSimulator::Link&)>& change)
{
    auto link = instrument.getLink();
    change (link);
    instrument.setLink (link);
}

// One "name @ identifier" string per port, in listing order, so a whole listing compares in one
// expectation.
juce::StringArray describe (const juce::Array<juce::MidiDeviceInfo>& ports)
{
    juce::StringArray described;
    for (const auto& port : ports)
        described.add (port.name + " @ " + port.identifier);
    return described;
}
} // namespace

TEST (AlsaLikePorts, NamesAndIdentifiersFollowTheNaming)
{
    struct Case
    {
        Naming naming;
        const char* portName;
        const char* listedName;
        bool oneIdentifier;
        int chunkBytes;
    };
    // Plain naming lists the given name with separate output and input identifiers and no
    // chunking; ALSA-like naming appends " MIDI 1", shares one identifier for both directions and
    // cuts answers into 256-byte pieces.
    const Case cases[] = {
        {Naming::plain, "Halvorn", "Halvorn", false, 0},
        {Naming::plain, "Halvorn-2", "Halvorn-2", false, 0},
        {Naming::alsaLike, "Halvorn", "Halvorn MIDI 1", true, 256},
        {Naming::alsaLike, "Halvorn-2", "Halvorn-2 MIDI 1", true, 256},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.listedName);
        VirtualMidiPorts ports (c.naming);
        auto instrument = ports.addInstrument (SimulatedModel::halvorn(), c.portName);

        const auto outputs = ports.getAvailableOutputs();
        const auto inputs = ports.getAvailableInputs();
        ASSERT_EQ (outputs.size(), 1);
        ASSERT_EQ (inputs.size(), 1);
        EXPECT_EQ (outputs[0].name, c.listedName);
        EXPECT_EQ (inputs[0].name, c.listedName);
        EXPECT_EQ (outputs[0].identifier == inputs[0].identifier, c.oneIdentifier);
        if (c.oneIdentifier)
        {
            EXPECT_EQ (outputs[0].identifier, "20-0") << "the first USB card is card 1, client 20";
        }
        // identifierOf gives the same identifier the output listing shows.
        EXPECT_EQ (ports.identifierOf (instrument), outputs[0].identifier);
        EXPECT_EQ (instrument->getLink().chunkBytes, c.chunkBytes);

        // The listed identifiers carry a request one way and its answer the other.
        OpenLine line (ports, outputs[0].identifier, inputs[0].identifier);
        ASSERT_TRUE (line.isOpen());
        line.send (firmwareRequestFor (instrument->getModel()));
        ASSERT_TRUE (line.received.waitForSysex (1));
        // The answer's fifth byte is the one the lost-chunk test also checks to recognise a
        // firmware answer.
        EXPECT_EQ (line.received.wholeSysex()[0][4], 0x41);
    }
}

TEST (AlsaLikePorts, PlugOrderDecidesTheNumbers)
{
    VirtualMidiPorts ports (Naming::alsaLike);
    // Identifiers follow plug order: the first instrument gets 20-0, the second 24-0.
    auto halvorn = ports.addInstrument (SimulatedModel::halvorn());
    auto delva = ports.addInstrument (SimulatedModel::delva());
    EXPECT_EQ (describe (ports.getAvailableOutputs()),
               juce::StringArray ({"Halvorn MIDI 1 @ 20-0", "Delva MIDI 1 @ 24-0"}));

    ports.unplug (halvorn);
    ports.unplug (delva);
    EXPECT_TRUE (ports.getAvailableOutputs().isEmpty());
    // An unplugged instrument has no identifier, given as an empty string.
    EXPECT_EQ (ports.identifierOf (halvorn), "");

    // Plugged back in the other order, the numbers swap: names follow the instruments, identifiers
    // follow the order.
    ports.plug (delva);
    ports.plug (halvorn);
    EXPECT_EQ (ports.identifierOf (delva), "20-0");
    EXPECT_EQ (ports.identifierOf (halvorn), "24-0");
    EXPECT_EQ (describe (ports.getAvailableInputs()),
               juce::StringArray ({"Delva MIDI 1 @ 20-0", "Halvorn MIDI 1 @ 24-0"}))
        << "listed by client, as the sequencer lists them";
}

TEST (AlsaLikePorts, AFreedNumberGoesToTheNextInstrument)
{
    enum class Leaving
    {
        unplugged,
        removed,
        vanished
    };
    const std::pair<const char*, Leaving> cases[] = {
        {"unplugged", Leaving::unplugged},
        {"removed", Leaving::removed},
        {"went away by itself", Leaving::vanished},
    };

    for (const auto& [name, leaving] : cases)
    {
        SCOPED_TRACE (name);
        VirtualMidiPorts ports (Naming::alsaLike);
        auto first = ports.addInstrument (SimulatedModel::halvorn());
        auto second = ports.addInstrument (SimulatedModel::delva());
        // Opened while the first instrument still holds 20-0 and kept after it leaves, to show
        // where an old handle's messages go.
        auto stalePort = ports.openOutput ("20-0");
        ASSERT_NE (stalePort, nullptr);
        const auto request = firmwareRequestFor (first->getModel());
        const juce::MidiMessage requestMessage (request.data(), static_cast<int> (request.size()));

        switch (leaving)
        {
            case Leaving::unplugged:
                ports.unplug (first);
                break;
            case Leaving::removed:
                ports.remove (first);
                break;
            case Leaving::vanished:
            {
                InstrumentSimulator::Faults faults;
                // One message is enough for it to vanish, so the request sent next makes it leave
                // on its own; the wait then confirms it reports itself unplugged.
                faults.vanishAfterMessages = 1;
                first->setFaults (faults);
                stalePort->sendMessageNow (requestMessage);
                ASSERT_TRUE (waitFor ([&] { return !first->isPluggedIn(); }));
                break;
            }
        }

        // The newcomer takes the number the first one freed, while the Delva keeps 24-0.
        auto next = ports.addInstrument (SimulatedModel::halvorn(), "Halvorn-2");
        EXPECT_EQ (ports.identifierOf (next), "20-0");
        EXPECT_EQ (ports.identifierOf (second), "24-0") << "an instrument that stayed keeps its number";
        EXPECT_EQ (describe (ports.getAvailableOutputs()),
                   juce::StringArray ({"Halvorn-2 MIDI 1 @ 20-0", "Delva MIDI 1 @ 24-0"}));

        // A port opened before the number changed hands stays with the instrument that left.
        first->resetCounters();
        // With counters reset, only the two sends below count: one on the old handle, one on a
        // port opened afresh.
        stalePort->sendMessageNow (requestMessage);
        auto freshPort = ports.openOutput ("20-0");
        ASSERT_NE (freshPort, nullptr);
        freshPort->sendMessageNow (requestMessage);
        // Waits until the sends have been handled so the counts below are final.
        ASSERT_TRUE (ports.waitUntilIdle());
        // Exactly one request reaches the newcomer, the fresh port's; the first instrument, gone,
        // counts none.
        EXPECT_EQ (next->countReceived (firmwareRequest), 1);
        EXPECT_EQ (first->countReceived (firmwareRequest), 0);
    }
}

TEST (AlsaLikePorts, ChunkedAnswersArriveAsPartialAndWholeMessages)
{
    struct Case
    {
        int chunkBytes;
        bool realtime;
    };
    // Chunk sizes that cut the 1000-byte message into 4, 10 and 1 pieces; 0 means no chunking and
    // is treated below as one piece of the whole length.
    const Case cases[] = {{256, false}, {256, true}, {100, true}, {1000, false}, {0, true}};

    VirtualMidiPorts ports;
    auto instrument = ports.addInstrument (SimulatedModel::halvorn());
    OpenLine line = openLineTo (ports, *instrument);
    ASSERT_TRUE (line.isOpen());

    // i % 0x7f keeps every data byte below 0x80, as SysEx data bytes must be 7-bit.
    SysexBytes payload (990);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<unsigned char> (i % 0x7f);
    const auto message = SimulatedSysex::frame (instrument->getModel(), 0x21, payload, 0x00); // 1000 bytes

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("chunks of " + std::to_string (c.chunkBytes) +
                      (c.realtime ? " with realtime bytes" : ""));
        // Cleared per case; the link settings are overwritten next, both fields each time.
        line.received.clear();
        changeLink (*instrument,
                    [&] (auto& link)
                    {
                        link.chunkBytes = c.chunkBytes;
                        link.realtimeBetweenChunks = c.realtime;
                    });

        instrument->sendRaw (message);

        // Ceiling division: chunks of 256 give (1000 + 255) / 256 = 4 pieces, chunks of 100 give
        // 10, and chunks of 1000 or none give 1.
        const auto chunk = c.chunkBytes > 0 ? c.chunkBytes : static_cast<int> (message.size());
        const auto pieces = (static_cast<int> (message.size()) + chunk - 1) / chunk;
        // However it was cut, the input must hand over exactly one whole message equal to what was
        // sent.
        ASSERT_EQ (line.received.wholeSysex(), std::vector<SysexBytes> ({message}));

        // Each piece but the last leaves a partial message, shown again after a realtime byte.
        const auto partials = line.received.partialSysex();
        // With 256-byte chunks that is 3 partials, or 6 when a realtime byte after each piece
        // makes the partial appear again; 100-byte chunks with realtime give 18.
        ASSERT_EQ (static_cast<int> (partials.size()), (pieces - 1) * (c.realtime ? 2 : 1));
        for (size_t i = 0; i < partials.size(); ++i)
        {
            // With realtime bytes each piece's partial appears twice, so entry i covers i / 2 + 1
            // pieces: entry 3 is the second piece's repeat, the first 512 bytes.
            const auto piecesSoFar = static_cast<int> (c.realtime ? i / 2 : i) + 1;
            EXPECT_EQ (partials[i], SysexBytes (message.begin(), message.begin() + piecesSoFar * chunk));
        }

        const auto realtime = line.received.otherMessages();
        // One realtime message between each pair of pieces and none after the last.
        EXPECT_EQ (static_cast<int> (realtime.size()), c.realtime ? pieces - 1 : 0);
        // Only MIDI clock (0xf8) or active sensing (0xfe) may come between pieces.
        for (const auto& byte : realtime)
            EXPECT_TRUE (byte == SysexBytes{0xf8} || byte == SysexBytes{0xfe});
    }
}

TEST (AlsaLikePorts, ALostChunkShortensOrDropsTheAnswer)
{
    struct Case
    {
        const char* name;
        int lostChunk;
        bool namesArrive;
    };
    // 40 slot names: 12 + 40 * 32 = 1292 bytes, six pieces of up to 256.
    const Case cases[] = {
        {"the first piece: the answer never starts", 1, false},
        {"a middle piece: eight records vanish", 2, true},
        {"the last piece: the answer never ends", 6, false},
    };

    VirtualMidiPorts ports (Naming::alsaLike);
    auto instrument = ports.addInstrument (SimulatedModel::halvorn());
    instrument->fillWithPresets (40);
    OpenLine line = openLineTo (ports, *instrument);
    ASSERT_TRUE (line.isOpen());
    const auto& model = instrument->getModel();

    // An undisturbed first request captures the full answer that the shortened one is compared
    // with.
    line.send (namesRequestFor (model, 1, 40));
    ASSERT_TRUE (line.received.waitForSysex (1));
    const auto wholeAnswer = line.received.wholeSysex()[0];
    ASSERT_EQ (wholeAnswer.size(), 1292u);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        line.received.clear();
        // lostChunk counts pieces from 1, as in the cases' 1, 2 and 6.
        changeLink (*instrument, [&] (auto& link) { link.lostChunk = c.lostChunk; });

        // The firmware answer that follows shows the line recovers, and that the names are done.
        line.send (namesRequestFor (model, 1, 40));
        line.send (firmwareRequestFor (model));
        // Waiting for the firmware answer, not for a count, works in all three cases, since the
        // names answer may or may not arrive.
        ASSERT_TRUE (waitFor (
            [&]
            {
                const auto all = line.received.wholeSysex();
                return !all.empty() && all.back()[4] == 0x41;
            }));

        const auto arrived = line.received.wholeSysex();
        // Only a lost middle piece leaves an answer that still starts and ends; losing the first
        // or the last leaves none.
        ASSERT_EQ (arrived.size(), c.namesArrive ? 2u : 1u);
        if (c.namesArrive)
        {
            auto expected = wholeAnswer;
            // Piece 2 covers bytes 256 to 511, so the expected answer is the full 1292 bytes with
            // those removed, 1036 in all.
            const auto lostFrom = expected.begin() + (c.lostChunk - 1) * 256;
            expected.erase (lostFrom, lostFrom + 256);
            EXPECT_EQ (arrived[0], expected) << "well-formed, only shorter";
        }
    }
}

TEST (AlsaLikePorts, ABootingInstrumentIgnoresSysexUntilTheDelayHasPassed)
{
    VirtualMidiPorts ports (Naming::alsaLike);
    auto instrument = ports.addInstrument (SimulatedModel::halvorn());
    // The 1000 ms boot delay applies from the next plug-in, hence the unplug and plug that follow.
    changeLink (*instrument, [] (auto& link) { link.bootDelayMs = 1000; });
    ports.unplug (instrument);
    ports.plug (instrument); // it boots again

    OpenLine line = openLineTo (ports, *instrument);
    ASSERT_TRUE (line.isOpen()) << "it is on the bus before it answers";
    const auto request = firmwareRequestFor (instrument->getModel());
    line.send (request);
    // Asserted so the test really sends inside the boot window.
    ASSERT_TRUE (instrument->isBooting()) << "the request went out during the boot delay";

    ASSERT_TRUE (waitFor ([&] { return !instrument->isBooting(); }));
    // Once booted and idle, the request sent during boot must have been dropped, not queued:
    // nothing counted and nothing answered.
    ASSERT_TRUE (instrument->waitUntilIdle());
    EXPECT_EQ (instrument->countReceived (firmwareRequest), 0);
    EXPECT_TRUE (line.received.wholeSysex().empty());

    // The same request after the delay is answered, so timing alone made the difference.
    line.send (request);
    ASSERT_TRUE (line.received.waitForSysex (1));
    EXPECT_EQ (instrument->countReceived (firmwareRequest), 1);
}

TEST (AlsaLikePorts, APacedLineStillDeliversWholeAnswers)
{
    struct Case
    {
        int chunkBytes;
        size_t partials;
    };
    // 16 slot names: 12 + 16 * 32 = 524 bytes.
    const Case cases[] = {{256, 2}, {0, 0}};

    VirtualMidiPorts ports;
    auto instrument = ports.addInstrument (SimulatedModel::delva());
    instrument->fillWithPresets (16);
    OpenLine line = openLineTo (ports, *instrument);
    ASSERT_TRUE (line.isOpen());
    const auto request = namesRequestFor (instrument->getModel(), 1, 16);

    // The first answer, taken on the unchanged link, is the reference each paced answer must equal
    // byte for byte.
    line.send (request);
    ASSERT_TRUE (line.received.waitForSysex (1));
    const auto unpaced = line.received.wholeSysex()[0];

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chunkBytes);
        line.received.clear();
        changeLink (*instrument,
                    [&] (auto& link)
                    {
                        link.chunkBytes = c.chunkBytes;
                        // Pacing at dinBytesPerSecond slows delivery but must not change what
                        // arrives: 524 bytes in 256-byte chunks make 3 pieces, hence 2 partials.
                        link.bytesPerSecond = InstrumentSimulator::Link::dinBytesPerSecond;
                    });

        line.send (request);
        ASSERT_TRUE (line.received.waitForSysex (1));
        EXPECT_EQ (line.received.wholeSysex()[0], unpaced);
        EXPECT_EQ (line.received.partialSysex().size(), c.partials);
    }
}

TEST (AlsaLikePorts, AMessageCutOnTheWayOutIsRejected)
{
    struct Case
    {
        size_t size;
        bool cut;
    };
    // The link passes at most 64 bytes, so 40 and 64 arrive whole while 65 and 600 are cut; a cut
    // store counts as rejected and never as a store.
    const Case cases[] = {{40, false}, {64, false}, {65, true}, {600, true}};

    VirtualMidiPorts ports (Naming::alsaLike);
    auto instrument = ports.addInstrument (SimulatedModel::halvorn());
    changeLink (*instrument, [] (auto& link) { link.sendLimitBytes = 64; });
    OpenLine line = openLineTo (ports, *instrument);
    ASSERT_TRUE (line.isOpen());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        // Reset per case so each count covers only this case's message.
        instrument->resetCounters();
        line.send (storeMessageOfSize (instrument->getModel(), c.size));
        // Waiting for the instrument to go idle makes the counts final before they are read.
        ASSERT_TRUE (instrument->waitUntilIdle());
        EXPECT_EQ (instrument->countRejected(), c.cut ? 1 : 0);
        EXPECT_EQ (instrument->countReceived (storeCommand), c.cut ? 0 : 1);
    }
}

TEST (AlsaLikePorts, WithoutTheSequencerThereIsNoMidiAtAll)
{
    for (const auto naming : {Naming::plain, Naming::alsaLike})
    {
        SCOPED_TRACE (naming == Naming::plain ? "plain" : "alsaLike");
        VirtualMidiPorts ports (naming);
        auto instrument = ports.addInstrument (SimulatedModel::halvorn());
        const auto outputId = instrument->getOutputPortInfo().identifier;
        const auto inputId = instrument->getInputPortInfo().identifier;
        RecordingCallback callback;

        // With the sequencer marked missing nothing is listed or opened though the instrument
        // stays plugged in; clearing the flag brings it back.
        ports.setSequencerMissing (true);
        EXPECT_FALSE (ports.isMidiAvailable());
        EXPECT_TRUE (ports.getAvailableOutputs().isEmpty());
        EXPECT_TRUE (ports.getAvailableInputs().isEmpty());
        EXPECT_EQ (ports.openOutput (outputId), nullptr);
        EXPECT_EQ (ports.openInput (inputId, callback), nullptr);

        ports.setSequencerMissing (false);
        EXPECT_TRUE (ports.isMidiAvailable());
        EXPECT_EQ (ports.getAvailableOutputs().size(), 1);
        EXPECT_NE (ports.openOutput (outputId), nullptr);

        // A port another program holds is still listed but refuses to open.
        InstrumentSimulator::Faults faults;
        faults.refuseOpen = true;
        // refuseOpen keeps the port listed while both directions refuse to open, unlike a missing
        // sequencer, which hides it.
        instrument->setFaults (faults);
        EXPECT_EQ (ports.getAvailableOutputs().size(), 1);
        EXPECT_EQ (ports.openOutput (outputId), nullptr);
        EXPECT_EQ (ports.openInput (inputId, callback), nullptr);
    }
}
