/*
 * Simulates one instrument on the far side of a MIDI link. receive() queues what the program
 * sends, and a worker thread started in the constructor takes each message in turn, waits out the
 * configured latency, checks and dispatches it, and has deliver() send every answer over the
 * simulated line, in pieces, to the attached reply sinks. Contents, faults, link settings and
 * counters share contentLock, while the queue and the busy and quitting flags share queueLock and
 * its condition variable, which also wakes every timed wait once the destructor sets quitting. A
 * plug generation, raised on each unplug, leaves messages and sinks from an earlier plugging dead.
 */
#include "InstrumentSimulator.h"

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace
{
// Shared by every simulator in the process, so each one gets its own serial, which goes into its
// port ids, preset seeds and preset names.
std::atomic<int> nextSerial{1};

constexpr unsigned char firmwareRequest = 0x40;
constexpr unsigned char firmwareReply = 0x41;
constexpr unsigned char namesRequest = 0x20;
constexpr unsigned char namesReply = 0x21;
constexpr unsigned char dumpRequest = 0x12;
constexpr unsigned char dumpPart = 0x10;
constexpr unsigned char storeCommand = 0x13;
constexpr unsigned char deleteRequest = 0x14;
constexpr unsigned char acknowledgement = 0x0f;
// Bytes per slot in a names answer: the name fills the front and byte 24 carries the category.
constexpr int recordSize = 32;
constexpr unsigned char realtimeBytes[] = {0xf8, 0xfe}; // clock and active sensing, taking turns
} // namespace

// An empty port name falls back to the model's name. portName reads the model member, which is
// declared and so built before it, and the worker starts in the body once every member is set.
InstrumentSimulator::InstrumentSimulator (SimulatedModel modelToUse, juce::String portNameToUse)
    : model (std::move (modelToUse))
    , portName (portNameToUse.isNotEmpty() ? portNameToUse : model.name)
    , serial (nextSerial++)
    , slots (static_cast<size_t> (model.numSlots))
{
    // The identifiers carry the serial, so two units of one model under one name still have
    // distinct ports.
    outputPortInfo = {portName, "sim-" + juce::String (serial) + "-out"};
    inputPortInfo = {portName, "sim-" + juce::String (serial) + "-in"};
    worker = std::thread ([this] { run(); });
}

// quitting is set under queueLock, so the worker cannot miss the notify between testing its
// predicate and sleeping; join then returns once run has left, since latency and line-pacing waits
// all wake on quitting.
InstrumentSimulator::~InstrumentSimulator()
{
    {
        const std::lock_guard<std::mutex> lock (queueLock);
        quitting = true;
    }
    queueChanged.notify_all();
    worker.join();
}

juce::MidiDeviceInfo InstrumentSimulator::getOutputPortInfo() const
{
    const std::lock_guard<std::mutex> lock (portInfoLock);
    return outputPortInfo;
}

juce::MidiDeviceInfo InstrumentSimulator::getInputPortInfo() const
{
    const std::lock_guard<std::mutex> lock (portInfoLock);
    return inputPortInfo;
}

void InstrumentSimulator::setPortInfo (juce::MidiDeviceInfo output, juce::MidiDeviceInfo input)
{
    const std::lock_guard<std::mutex> lock (portInfoLock);
    outputPortInfo = std::move (output);
    inputPortInfo = std::move (input);
}

//==============================================================================
void InstrumentSimulator::setFirmware (const juce::String& version)
{
    const std::lock_guard<std::mutex> lock (contentLock);
    firmware = version;
}

// The seed differs per slot and per unit: slot 2 on serial 1 seeds 2 * 31 + 1 = 63.
void InstrumentSimulator::setPreset (int slot, const juce::String& name, int category, int numParts)
{
    setPresetParts (slot, SimulatedSysex::makePreset (model, name, category, numParts,
                                                      static_cast<uint32_t> (slot * 31 + serial)));
}

// Slots are 1-based, so slot 1 is index 0; a slot out of range is ignored without a word.
void InstrumentSimulator::setPresetParts (int slot, SysexParts parts)
{
    const std::lock_guard<std::mutex> lock (contentLock);
    if (validSlot (slot))
        slots[static_cast<size_t> (slot - 1)].parts = std::move (parts);
}

// Empty parts are what getPreset reports as no preset.
void InstrumentSimulator::clearSlot (int slot)
{
    setPresetParts (slot, {});
}

// Walks firstSlot, firstSlot + slotStep, and so on, stopping at the first invalid slot: count 3
// from 10 with step 5 fills 10, 15 and 20. Parts per preset go 2, 3, 4, 2, and so on, and
// categories cycle through the model's.
void InstrumentSimulator::fillWithPresets (int count, int firstSlot, int slotStep)
{
    for (int n = 0, slot = firstSlot; n < count && validSlot (slot); ++n, slot += slotStep)
        setPreset (slot, SimulatedSysex::presetNameFor (n + serial * 7),
                   SimulatedSysex::categoryFor (n, model.numCategories), 2 + n % 3);
}

// Returns a copy, so callers read it after the lock is released.
std::optional<SysexParts> InstrumentSimulator::getPreset (int slot) const
{
    const std::lock_guard<std::mutex> lock (contentLock);
    if (!validSlot (slot) || slots[static_cast<size_t> (slot - 1)].parts.empty())
        return std::nullopt;
    return slots[static_cast<size_t> (slot - 1)].parts;
}

// The name is read from the first part at model.nameOffset and stops at the model's name length,
// the end of the part or a zero byte, whichever comes first; an empty slot gives an empty string.
juce::String InstrumentSimulator::getSlotName (int slot) const
{
    const auto preset = getPreset (slot);
    if (!preset.has_value())
        return {};

    const auto& first = preset->front();
    juce::String name;
    for (int i = 0; i < model.nameLength && model.nameOffset + i < static_cast<int> (first.size()); ++i)
    {
        const auto c = first[static_cast<size_t> (model.nameOffset + i)];
        if (c == 0)
            break;
        name += juce::String::charToString (static_cast<juce::juce_wchar> (c));
    }
    return name;
}

// The category is byte 9 of the first part; -1 for an empty slot or a first part too short to hold
// it.
int InstrumentSimulator::getSlotCategory (int slot) const
{
    const auto preset = getPreset (slot);
    return preset.has_value() && preset->front().size() > 9 ? preset->front()[9] : -1;
}

// Restarts every count the faults are measured against (faultyAcks, droppedAck, slotLatencyTimes,
// vanishAfterMessages), so each one counts from this call.
void InstrumentSimulator::setFaults (const Faults& newFaults)
{
    const std::lock_guard<std::mutex> lock (contentLock);
    faults = newFaults;
    faultyAcksSent = 0;
    acksSent = 0;
    slotDelaysDone.clear();
    receivedMessages = 0;
}

// Restarts the piece count, so lostChunk counts from this call.
void InstrumentSimulator::setLink (const Link& newLink)
{
    const std::lock_guard<std::mutex> lock (contentLock);
    link = newLink;
    piecesSent = 0;
}

InstrumentSimulator::Link InstrumentSimulator::getLink() const
{
    const std::lock_guard<std::mutex> lock (contentLock);
    return link;
}

// The delay is read from the current link, so a longer one set during boot extends it; while
// unplugged it is never booting.
bool InstrumentSimulator::isBooting() const
{
    const auto bootDelay = std::chrono::milliseconds (getLink().bootDelayMs);
    return pluggedIn && std::chrono::steady_clock::now() < pluggedInAt.load() + bootDelay;
}

// Restarting the count makes 1 the first message taken up after this call.
void InstrumentSimulator::setMessageHook (MessageHook hook)
{
    const std::lock_guard<std::mutex> lock (hookLock);
    messageHook = std::move (hook);
    hookCount = 0;
}

void InstrumentSimulator::setContentHook (ContentHook hook)
{
    const std::lock_guard<std::mutex> lock (hookLock);
    contentHook = std::move (hook);
}

// The hook runs under hookLock, so setContentHook waits for a running call to finish.
void InstrumentSimulator::contentChanged (int slot)
{
    const std::lock_guard<std::mutex> lock (hookLock);
    if (contentHook)
        contentHook (slot);
}

InstrumentSimulator::Faults InstrumentSimulator::getFaults() const
{
    const std::lock_guard<std::mutex> lock (contentLock);
    return faults;
}

// A command never received counts 0; find adds no entry.
int InstrumentSimulator::countReceived (int command) const
{
    const std::lock_guard<std::mutex> lock (contentLock);
    const auto found = receivedByCommand.find (command);
    return found != receivedByCommand.end() ? found->second : 0;
}

int InstrumentSimulator::countRejected() const
{
    const std::lock_guard<std::mutex> lock (contentLock);
    return rejected;
}

int InstrumentSimulator::countTooSoon() const
{
    const std::lock_guard<std::mutex> lock (contentLock);
    return tooSoon;
}

// Leaves the fault counters alone; only setFaults restarts those.
void InstrumentSimulator::resetCounters()
{
    const std::lock_guard<std::mutex> lock (contentLock);
    receivedByCommand.clear();
    rejected = 0;
    tooSoon = 0;
}

// The boot time is set before pluggedIn turns true, so isBooting does not pair plugged in with the
// old time.
void InstrumentSimulator::setPluggedIn (bool shouldBePluggedIn)
{
    if (shouldBePluggedIn && !pluggedIn)
        pluggedInAt = std::chrono::steady_clock::now(); // it boots again

    // Only a change from plugged in to unplugged raises the generation, so ports and sinks from
    // before stay dead once it returns; plugging in, or repeating a call, leaves it.
    if (pluggedIn.exchange (shouldBePluggedIn) != shouldBePluggedIn && !shouldBePluggedIn)
        ++plugGeneration;
}

//==============================================================================
void InstrumentSimulator::receive (const unsigned char* data, int size, int generation)
{
    // A generation other than the current one means a port opened before an unplug, and its
    // message is dropped.
    if (!pluggedIn || generation != plugGeneration || data == nullptr || size <= 0)
        return;

    // Only SysEx is ignored while booting; other bytes are still queued.
    if (data[0] == 0xf0 && isBooting())
        return;

    int sendLimit = 0;
    {
        const std::lock_guard<std::mutex> lock (contentLock);
        sendLimit = link.sendLimitBytes;
        const auto now = std::chrono::steady_clock::now();
        // The gap counts from the last message that got through, so a dropped one does not move
        // the window: with 20 ms, messages at 0, 10 and 25 ms keep 0 and 25 and drop 10.
        if (link.minMessageGapMs > 0 && lastArrival.has_value() &&
            now - *lastArrival < std::chrono::milliseconds (link.minMessageGapMs))
        {
            ++tooSoon;
            return;
        }
        lastArrival = now;
    }

    // The limit cuts off the end of the message, its closing byte included: limit 256 and 300
    // bytes sent leaves the first 256.
    const auto arriving = sendLimit > 0 ? juce::jmin (size, sendLimit) : size;
    {
        const std::lock_guard<std::mutex> lock (queueLock);
        // Stamped on arrival, so the latency counts from here and not from when the worker picks
        // it up.
        queue.push_back ({SysexBytes (data, data + arriving), std::chrono::steady_clock::now()});
    }
    queueChanged.notify_all();
}

// Ids only count up; the sink keeps the generation it was attached in and starts inactive, getting
// nothing until setReplySinkActive turns it on.
int InstrumentSimulator::attachReplySink (ReplySink sink, int generation)
{
    const std::lock_guard<std::mutex> lock (sinkLock);
    const auto id = nextSinkId++;
    sinks[id] = {std::move (sink), generation, false};
    return id;
}

// sendPiece holds sinkLock while calling sinks, so once this returns the sink is never called
// again; a sink must not call this from inside its own call.
void InstrumentSimulator::detachReplySink (int sinkId)
{
    const std::lock_guard<std::mutex> lock (sinkLock);
    sinks.erase (sinkId);
}

void InstrumentSimulator::setReplySinkActive (int sinkId, bool active)
{
    const std::lock_guard<std::mutex> lock (sinkLock);
    const auto found = sinks.find (sinkId);
    if (found != sinks.end())
        found->second.active = active;
}

// Runs on the caller's thread with the same chunking, pacing and losses as an answer; lineLock
// keeps it from interleaving with the worker's answers.
void InstrumentSimulator::sendRaw (const SysexBytes& message)
{
    deliver (message);
}

// Idle means an empty queue and a worker not holding a message; false on timeout. The worker
// notifies at the top of each loop, so this wakes as it finishes.
bool InstrumentSimulator::waitUntilIdle (int timeoutMs)
{
    std::unique_lock<std::mutex> lock (queueLock);
    return queueChanged.wait_for (lock, std::chrono::milliseconds (timeoutMs),
                                  [this] { return queue.empty() && !busy; });
}

//==============================================================================
void InstrumentSimulator::run()
{
#if defined(__linux__)
    // Answers are timed to the latency: the kernel's default timer slack (50 us) would add itself
    // to every one of them.
    prctl (PR_SET_TIMERSLACK, 1000UL);
#endif
    // The minimum time point makes the first answer count from its own arrival.
    auto lastDoneAt = std::chrono::steady_clock::time_point::min();
    for (;;)
    {
        Arrived arrived;
        {
            std::unique_lock<std::mutex> lock (queueLock);
            // Clearing busy and notifying before sleeping lets waitUntilIdle see idle only when
            // nothing is queued or in hand.
            busy = false;
            queueChanged.notify_all();
            queueChanged.wait (lock, [this] { return quitting || !queue.empty(); });
            if (quitting)
                return;
            arrived = std::move (queue.front());
            queue.pop_front();
            // Set under the same lock as the pop, so there is no moment with the queue empty, a
            // message in hand and busy false.
            busy = true;
        }
        const auto& message = arrived.bytes;

        {
            const std::lock_guard<std::mutex> lock (hookLock);
            if (messageHook)
                messageHook (++hookCount);
        }

        // Counted from when the instrument could take the message up, not from when this thread
        // got round to it: on a loaded machine that comes later, and the instrument would seem
        // slower than it is.
        const auto latency = getFaults().latencyMs + slotDelayFor (message);
        if (latency > 0)
        {
            // An answer is due a latency after arrival, or after the previous message was done if
            // that came later, so queued messages follow one another: with 100 ms, messages at 0
            // and 10 ms are answered at about 100 and 200 ms, not 110.
            const auto answerAt = std::max (arrived.at, lastDoneAt) + std::chrono::milliseconds (latency);
            std::unique_lock<std::mutex> lock (queueLock);
            // Wakes early only on quitting, and then run returns.
            if (queueChanged.wait_until (lock, answerAt, [this] { return quitting; }))
                return;
        }

        // An instrument that went away while messages were on their way answers none of them.
        if (pluggedIn)
            handle (message);
        // Taken after handling, line pacing included, so the next latency counts from the end of
        // this answer.
        lastDoneAt = std::chrono::steady_clock::now();
    }
}

void InstrumentSimulator::handle (const SysexBytes& message)
{
    // The size check comes first and keeps indexes 1 to 4 in range; anything short, unframed, for
    // another model or device, or with a bad checksum is rejected and answered with nothing.
    const auto wellFormed = message.size() >= 8 && message.front() == 0xf0 && message.back() == 0xf7 &&
                            message[1] == model.manufacturerId && message[2] == model.modelId &&
                            message[3] == model.deviceId && SimulatedSysex::hasValidChecksum (message);
    int command = -1;
    bool vanish = false;
    bool silent = false;
    {
        const std::lock_guard<std::mutex> lock (contentLock);
        ++receivedMessages;
        // Decided here but acted on after the answer, so the message that reaches the limit is
        // still answered: with 3, the third message after setFaults is answered and then it
        // unplugs, and with 0 the first. Rejected messages count too.
        vanish = faults.vanishAfterMessages >= 0 && receivedMessages >= faults.vanishAfterMessages;

        if (!wellFormed)
        {
            ++rejected;
        }
        else
        {
            command = message[4];
            ++receivedByCommand[command];
            // Silent commands are still counted as received.
            silent = faults.silentCommands.count (command) > 0;
        }
    }

    if (command >= 0 && !silent)
    {
        switch (command)
        {
            case firmwareRequest:
                // A firmware request with any payload is not answered.
                if (message.size() == 8)
                    answerFirmware();
                break;
            case namesRequest:
                answerNames (message);
                break;
            case dumpRequest:
                answerDump (message);
                break;
            case storeCommand:
                storePart (message);
                break;
            case deleteRequest:
                deleteSlot (message);
                break;
            default:
                break; // unknown commands are ignored, as the instrument does
        }
    }

    if (vanish)
        setPluggedIn (false);
}

bool InstrumentSimulator::isRefused (int slot) const
{
    const std::lock_guard<std::mutex> lock (contentLock);
    return faults.refusedSlots.count (slot) > 0;
}

// Runs before handle's checks, so it tests the header itself; the checksum is not checked here.
int InstrumentSimulator::slotDelayFor (const SysexBytes& message)
{
    // Only the commands that address a slot: F0 mf md dv cmd 00 bank index ...
    if (message.size() < 10 || message[0] != 0xf0 || message[1] != model.manufacturerId ||
        message[2] != model.modelId || message[3] != model.deviceId)
        return 0;
    if (message[4] != dumpRequest && message[4] != storeCommand && message[4] != deleteRequest)
        return 0;

    const auto slot = slotFromAddress (message[6], message[7]);
    const std::lock_guard<std::mutex> lock (contentLock);
    const auto found = faults.slotLatencyMs.find (slot);
    if (found == faults.slotLatencyMs.end() || found->second <= 0)
        return 0;

    // Delays are counted per slot since setFaults: with slotLatencyTimes 1 only the first message
    // for a slot waits, and with -1 every one does.
    auto& done = slotDelaysDone[slot];
    if (faults.slotLatencyTimes >= 0 && done >= faults.slotLatencyTimes)
        return 0;
    ++done;
    return found->second;
}

// The bank gives the high bits and the index the low seven, plus one: bank 1, index 5 gives (128 |
// 5) + 1 = 134. A bank above 7 or a slot past the model's gives -1.
int InstrumentSimulator::slotFromAddress (unsigned char bank, unsigned char index) const
{
    if (bank > 7 || index > 0x7f)
        return -1;
    const auto slot = ((bank << 7) | index) + 1;
    return validSlot (slot) ? slot : -1;
}

// The version fills a 12-byte payload, zero-padded or cut at 12 bytes, each byte masked to 7 bits
// as SysEx data requires.
void InstrumentSimulator::answerFirmware()
{
    SysexBytes payload (12, 0);
    const auto text = [this]
    {
        const std::lock_guard<std::mutex> lock (contentLock);
        return firmware;
    }();
    for (int i = 0; i < 12 && static_cast<size_t> (i) < text.getNumBytesAsUTF8(); ++i)
        payload[static_cast<size_t> (i)] = static_cast<unsigned char> (text.toRawUTF8()[i]) & 0x7f;

    deliver (SimulatedSysex::frame (model, firmwareReply, payload, model.deviceId));
}

void InstrumentSimulator::answerNames (const SysexBytes& message)
{
    // The request carries the first slot's address at 6 and 7 and the last one's at 8 and 9.
    if (message.size() != 12)
        return;

    const auto first = slotFromAddress (message[6], message[7]);
    const auto last = slotFromAddress (message[8], message[9]);
    if (first < 0 || last < first)
        return;

    const auto faultsNow = getFaults();
    const auto count = last - first + 1;
    // Parts are clamped to 1 up to min(count, 127), so no part is empty and the count fits a data
    // byte.
    const auto numParts = juce::jlimit (1, juce::jmin (count, 127), faultsNow.nameParts); // a 7-bit count
    const auto partsToSend =
        faultsNow.namePartsSent >= 0 ? juce::jmin (numParts, faultsNow.namePartsSent) : numParts;

    for (int part = 0, slot = first; part < partsToSend; ++part)
    {
        // Records spread evenly, the first parts taking the remainder: 10 slots in 3 parts gives
        // 4, 3 and 3.
        const auto records = count / numParts + (part < count % numParts ? 1 : 0);
        const auto offset = slot - 1;
        // Part count, 1-based part number, then the zero-based offset of the part's first slot as
        // high and low 7-bit bytes.
        SysexBytes payload{static_cast<unsigned char> (numParts), static_cast<unsigned char> (part + 1),
                           static_cast<unsigned char> ((offset >> 7) & 0x7f),
                           static_cast<unsigned char> (offset & 0x7f)};

        for (int r = 0; r < records; ++r, ++slot)
        {
            SysexBytes record (recordSize, 0);
            const auto name = getSlotName (slot);
            for (int i = 0; i < model.nameLength && i < name.length(); ++i)
                record[static_cast<size_t> (i)] = static_cast<unsigned char> (name[i]) & 0x7f;
            // Only named slots carry a category; an empty slot leaves its record all zero.
            if (name.isNotEmpty())
                record[24] = static_cast<unsigned char> (getSlotCategory (slot));
            payload.insert (payload.end(), record.begin(), record.end());
        }

        // A dropped part has already advanced slot, so later parts keep their offsets.
        if (faultsNow.droppedNameParts.count (part + 1) == 0)
            deliver (SimulatedSysex::frame (model, namesReply, payload, model.deviceId));
    }
}

SysexParts InstrumentSimulator::initPreset() const
{
    return SimulatedSysex::makePreset (model, {}, 0, 1, 0);
}

void InstrumentSimulator::answerDump (const SysexBytes& message)
{
    if (message.size() != 10)
        return;

    const auto slot = slotFromAddress (message[6], message[7]);
    if (slot < 0)
        return;

    // An empty slot is answered with an init preset, not with nothing.
    auto parts = getPreset (slot).value_or (initPreset());
    const auto faultsNow = getFaults();
    if (faultsNow.withheldDumps.count (slot) > 0)
        return;

    // Applied in order: removal, then doubling of what is then first, then reversal. Three parts
    // with part 2 missing and doubling give 1, 1, 3; reversed, 3, 1, 1.
    if (faultsNow.dumpMissingPart > 0 && faultsNow.dumpMissingPart <= static_cast<int> (parts.size()))
        parts.erase (parts.begin() + (faultsNow.dumpMissingPart - 1));
    if (faultsNow.dumpDuplicatePart && !parts.empty())
        parts.insert (parts.begin(), parts.front());
    if (faultsNow.dumpReversed)
        std::reverse (parts.begin(), parts.end());

    for (const auto& part : parts)
        deliver (part);
}

void InstrumentSimulator::storePart (const SysexBytes& message)
{
    // F0 mf md dv 13 00 bank index count part data... cs F7
    if (message.size() < 12)
    {
        // Too short to hold an address, count and part: status 1.
        acknowledge (1);
        return;
    }

    const auto slot = slotFromAddress (message[6], message[7]);
    const int count = message[8];
    const int part = message[9];
    // A bad address or a part number outside 1 to count gives status 2.
    if (slot < 0 || count < 1 || part < 1 || part > count)
    {
        acknowledge (2);
        return;
    }
    if (isRefused (slot))
    {
        acknowledge (4);
        return;
    }
    // Acknowledged as success before pending is touched, so the slot and any partial store stay as
    // they were.
    if (getFaults().ignoredWrites.count (slot) > 0)
    {
        acknowledge (0);
        return;
    }

    // The stored part as the instrument will send it back: a 0x10 part of its own.
    SysexBytes payload (message.begin() + 8, message.end() - 2);
    // Cut from the count byte to before the checksum and framed again as a dump part, so a stored
    // part equals what a later dump sends.
    auto stored = SimulatedSysex::frame (model, dumpPart, payload, model.deviceId);

    int status = 0;
    bool changed = false;
    {
        const std::lock_guard<std::mutex> lock (contentLock);
        // One pending list per slot: part 1 starts it anew, each part must be one past those held,
        // and the last completes it. A gap or repeat clears it with status 3, so count 3 with
        // parts 1 then 3 fails at 3. Part 1 must also be long enough to hold the name.
        auto& pending = pendingStores[slot];
        if (part == 1)
            pending.clear();

        if (part != static_cast<int> (pending.size()) + 1 ||
            (part == 1 && stored.size() < static_cast<size_t> (model.nameOffset + model.nameLength + 2)))
        {
            pending.clear();
            status = 3;
        }
        else
        {
            pending.push_back (std::move (stored));
            if (static_cast<int> (pending.size()) == count)
            {
                // The slot changes only once all parts are in, so a partial store never shows.
                slots[static_cast<size_t> (slot - 1)].parts = std::move (pending);
                pendingStores.erase (slot);
                changed = true;
            }
        }
    }
    // The hook runs outside contentLock, before the acknowledgement.
    if (changed)
        contentChanged (slot);
    acknowledge (status);
}

void InstrumentSimulator::deleteSlot (const SysexBytes& message)
{
    // A delete must be exactly 10 bytes; anything else gives status 2.
    const auto slot = message.size() == 10 ? slotFromAddress (message[6], message[7]) : -1;
    if (slot < 0)
    {
        acknowledge (2);
        return;
    }
    if (isRefused (slot))
    {
        acknowledge (4);
        return;
    }
    // Ignored writes are acknowledged as success without clearing or calling the hook.
    if (getFaults().ignoredWrites.count (slot) == 0)
    {
        clearSlot (slot);
        contentChanged (slot);
    }
    acknowledge (0);
}

void InstrumentSimulator::acknowledge (int status)
{
    bool faulty = false;
    Faults faultsNow;
    {
        const std::lock_guard<std::mutex> lock (contentLock);
        faultsNow = faults;
        // acksSent counts every acknowledgement since setFaults, so droppedAck 2 loses the second
        // one even when it would also be faulty, and that one is not counted as faulty.
        if (++acksSent == faults.droppedAck)
            return;
        const auto hasAckFault = faults.dropAcks || faults.ackStatus != 0;
        // Faulty acknowledgements are dropped when dropAcks is set, or else carry ackStatus for
        // the real status, up to faultyAcks of them (-1: all).
        if (hasAckFault && (faults.faultyAcks < 0 || faultyAcksSent < faults.faultyAcks))
        {
            faulty = true;
            ++faultyAcksSent;
        }
    }

    if (faulty && faultsNow.dropAcks)
        return;
    if (faulty)
        status = faultsNow.ackStatus;

    // Status in two 7-bit bytes: 200 goes as 1 and 72.
    const SysexBytes payload{static_cast<unsigned char> ((status >> 7) & 0x7f),
                             static_cast<unsigned char> (status & 0x7f)};
    deliver (SimulatedSysex::frame (model, acknowledgement, payload, model.deviceId));
}

void InstrumentSimulator::deliver (const SysexBytes& message)
{
    if (!pluggedIn || message.empty())
        return;

    auto toSend = message;
    // Bit 0 of the device byte is flipped and the checksum recomputed, so the answer stays
    // well-formed but is addressed to another device.
    if (getFaults().wrongDeviceByte && toSend.size() > 3)
    {
        toSend[3] = static_cast<unsigned char> (toSend[3] ^ 0x01);
        toSend[toSend.size() - 2] = SimulatedSysex::checksumOf (toSend.data(), toSend.size());
    }
    {
        const std::lock_guard<std::mutex> lock (contentLock);
        if (faults.badChecksums != 0 && toSend.size() > 2)
        {
            toSend[toSend.size() - 2] ^= 0x01; // counted down as sent; the same wrong byte every time
            // Counts down to 0; at -1 it never changes, so every message is hit.
            faults.badChecksums -= faults.badChecksums > 0 ? 1 : 0;
        }
    }

    // Held across the whole message, so pieces of two messages never interleave and their pacing
    // follows one another.
    const std::lock_guard<std::mutex> line (lineLock);
    const auto linkNow = getLink();
    const auto size = static_cast<int> (toSend.size());
    // Without chunking the whole message is one piece; 600 bytes at 256 go as 256, 256 and 88.
    const auto pieceSize = linkNow.chunkBytes > 0 ? linkNow.chunkBytes : size;

    for (int start = 0; start < size; start += pieceSize)
    {
        const auto count = juce::jmin (pieceSize, size - start);
        // The wait fails only on quitting; an unplug halfway stops the rest of the message.
        if (!waitForLine (count, linkNow.bytesPerSecond) || !pluggedIn)
            return;
        // A lost piece still takes its time on the line. wholeMessage is set only when not
        // chunking.
        if (!isLostPiece())
            sendPiece (toSend.data() + start, count, linkNow.chunkBytes <= 0);

        if (linkNow.realtimeBetweenChunks && start + count < size)
        {
            // realtimeSent outlives the message, so the clock and active-sensing bytes keep
            // alternating across messages; realtime bytes are never counted or lost.
            const auto realtime = realtimeBytes[realtimeSent++ % 2];
            if (!waitForLine (1, linkNow.bytesPerSecond))
                return;
            sendPiece (&realtime, 1, false);
        }
    }
}

bool InstrumentSimulator::isLostPiece()
{
    const std::lock_guard<std::mutex> lock (contentLock);
    // Only message pieces reach this, so lostChunk 3 loses the third piece of message bytes since
    // setLink.
    return ++piecesSent == link.lostChunk;
}

bool InstrumentSimulator::waitForLine (int bytes, int bytesPerSecond)
{
    if (bytesPerSecond <= 0)
        return true;

    // The line is busy until the previous piece has gone through; this one follows it.
    const auto transfer = std::chrono::microseconds (int64_t{bytes} * 1000000 / bytesPerSecond);
    // The line is free again from the later of now and the previous piece's end, plus this piece's
    // time.
    lineFreeAt = std::max (lineFreeAt, std::chrono::steady_clock::now()) + transfer;

    std::unique_lock<std::mutex> lock (queueLock);
    // Waits on queueLock's condition variable so that the destructor's quitting wakes it; false
    // only then.
    return !queueChanged.wait_until (lock, lineFreeAt, [this] { return quitting; });
}

void InstrumentSimulator::sendPiece (const unsigned char* bytes, int size, bool wholeMessage)
{
    // The bytes belong to the caller's buffer and are valid only during the sink call.
    const Reply reply{bytes, size, wholeMessage};
    const std::lock_guard<std::mutex> lock (sinkLock);
    for (auto& [id, sink] : sinks)
        if (sink.active && sink.generation == plugGeneration)
            sink.sink (reply);
}
