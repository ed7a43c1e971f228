#include "core/device/MidiDevice.h"

#include "core/device/DeviceClock.h"
#include "core/protocol/MidiLog.h"
#include "core/protocol/MidiSysex.h"

#include <algorithm>

// The requests the instrument answers and how its answers are taken: bounded, cancellable waits,
// acknowledgements, dumps, slot names and the firmware version. The ports and the pacing they go
// through are in MidiLink.cpp, the transfer thread in TransferThread.cpp.

using DeviceClock::nowMs;

MidiDevice::MidiDevice (DeviceInfo infoToUse)
    : ackEvent (false)
    , dumpEvent (false)
    , nameEvent (false)
    , info (std::move (infoToUse))
    , data (info)
{
}

MidiDevice::~MidiDevice()
{
    shutDown();
}

void MidiDevice::shutDown()
{
    signalStop();
    waitForStop();
    closePorts();
}

void MidiDevice::forgetConnectionState()
{
    awaitedList = 0;
    queriedSlot = 0;
    firmwareAwaited = false;
    checksumDifferenceSeen = false;
    checksumDifferenceUnreported = false;
    lastArrivalMs = neverArrived;
    const juce::ScopedLock lock (refusedLock);
    refusedMessages.clear();
    dumpPartLengths.clear();
}

void MidiDevice::sendRequest (unsigned char command, const std::vector<unsigned char>& payload)
{
    sendSysEx (MidiSysex::buildRequest (info, command, payload));
}

void MidiDevice::requestFirmwareVersion()
{
    firmwareRetries = 0;
    firmwareAwaited = true;
    sendRequest (0x40, {});
}

void MidiDevice::requestNames (int firstSlot, int lastSlot)
{
    // A range of one is a one-slot question (requestSlotName), which leaves an awaited list alone.
    if (firstSlot >= 1 && lastSlot > firstSlot && lastSlot <= info.numSlots)
    {
        listRetries = 0;
        awaitedList = firstSlot * rangeScale + lastSlot;
    }
    sendNamesRequest (firstSlot, lastSlot);
}

void MidiDevice::sendNamesRequest (int firstSlot, int lastSlot)
{
    const auto first = MidiSysex::getSlotNum (firstSlot);
    const auto last = MidiSysex::getSlotNum (lastSlot);
    sendRequest (0x20, {first[0], first[1], last[0], last[1]});
}

bool MidiDevice::isFirmwareLoaded()
{
    return firmwareLoaded.exchange (false);
}

juce::String MidiDevice::getFirmwareVersion() const
{
    const juce::ScopedLock lock (firmwareLock);
    return firmwareVersion;
}

bool MidiDevice::isNameListLoaded()
{
    return namesLoaded.exchange (false);
}

bool MidiDevice::isNameListIncomplete()
{
    return namesIncomplete.exchange (false);
}

bool MidiDevice::checksumsDiffer()
{
    return checksumDifferenceUnreported.exchange (false);
}

void MidiDevice::slotNamesArrived (const juce::Array<DeviceSlot>& records, bool intact)
{
    if (const auto asked = queriedSlot.load(); asked != 0 && records.size() == 1 && records[0].slot == asked)
    {
        if (!intact && queryRetries++ < damagedAnswerRetries)
        {
            sendNamesRequest (asked, asked);
            return;
        }
        if (intact)
        {
            const juce::ScopedLock lock (queryLock);
            queryAnswer = records[0];
        }
        nameEvent.signal();
        return;
    }

    // A lone record is a late answer to a one-slot question, not a list with gaps.
    auto range = awaitedList.load();
    if (range == 0 || records.size() <= 1)
        return;

    const auto first = range / rangeScale;
    const auto last = range % rangeScale;
    if (!intact && listRetries++ < damagedAnswerRetries)
    {
        sendNamesRequest (first, last);
        return;
    }

    // Only the answer that ends the list asked for now settles it.
    if (!awaitedList.compare_exchange_strong (range, 0))
        return;

    auto covered = intact && records.size() == last - first + 1;
    for (int i = 0; covered && i < records.size(); ++i)
        covered = records.getReference (i).slot == first + i;

    if (!covered)
    {
        // Slots missing from the answer would show as empty and be written over without a question.
        namesIncomplete = true;
        return;
    }

    if (first == 1 && last == info.numSlots)
        data.setSlotList (records);
    else
        for (const auto& record : records)
            data.setPreset (record.slot, record.name, record.category);
    markNamesLoaded();
}

void MidiDevice::firmwareAnswerDamaged()
{
    if (firmwareAwaited && firmwareRetries++ < damagedAnswerRetries)
        sendRequest (0x40, {});
}

bool MidiDevice::checksumAccepted (const unsigned char* bytes, int size, bool mayShowOwnRule)
{
    if (size <= 0 || MidiSysex::hasValidChecksum (bytes, static_cast<size_t> (size)))
        return size > 0;
    if (!mayShowOwnRule && !checksumDifferenceSeen)
        return false;

    std::vector<unsigned char> message (bytes, bytes + size);
    {
        const juce::ScopedLock lock (refusedLock);
        if (std::find (refusedMessages.begin(), refusedMessages.end(), message) == refusedMessages.end())
        {
            if (refusedMessages.size() == maxRefusedKept)
                refusedMessages.pop_front();
            refusedMessages.push_back (std::move (message));
            return false;
        }
    }

    if (!checksumDifferenceSeen.exchange (true))
        checksumDifferenceUnreported = true;
    return true;
}

void MidiDevice::markNamesLoaded()
{
    namesLoaded = true;
}

void MidiDevice::setFirmwareVersion (const juce::String& version)
{
    firmwareAwaited = false;
    {
        const juce::ScopedLock lock (firmwareLock);
        firmwareVersion = version;
    }
    // Published after the text, so a reader who sees the flag also sees the text.
    firmwareLoaded = true;
}

bool MidiDevice::waitSliced (juce::WaitableEvent& event, juce::Thread& thread)
{
    // Given up on silence, not on a fixed time: a long answer on a slow line takes seconds.
    const auto silence = static_cast<int64_t> (answerWaitMs.load() + messagePauseMs.load());
    const auto start = nowMs();
    const auto end = start + silence * longestAnswerWaits;
    for (;;)
    {
        const auto until = juce::jmin (juce::jmax (start, lastArrivalMs.load()) + silence, end);
        const auto left = until - nowMs();
        if (left <= 0)
            return false;
        if (event.wait (static_cast<int> (juce::jmin (static_cast<int64_t> (waitSliceMs), left))))
            return true;
        if (thread.threadShouldExit() || !isOpen())
            return false;
    }
}

bool MidiDevice::sendWithAck (const juce::MidiMessage& message, juce::Thread& thread)
{
    if (thread.threadShouldExit() || !isOpen())
        return false;

    // An acknowledgement still on its way for an earlier message must not confirm this one.
    if (answerOutstanding && !waitForQuietSince (answerLostMs, thread))
        return false;

    ackOk = false;
    ackEvent.reset();
    ++writesSent;
    sendSysEx (message);

    const auto answered = waitSliced (ackEvent, thread);
    if (answered && ackOk)
        return true;

    if (!answered || thread.threadShouldExit() || !isOpen())
        answerLost();
    return false;
}

bool MidiDevice::requestWithAck (const juce::MidiMessage& message, juce::Thread& thread)
{
    for (int attempt = 0; attempt < ackAttempts; ++attempt)
    {
        if (sendWithAck (message, thread))
            return true;
        if (thread.threadShouldExit() || !isOpen())
            return false;
    }
    return false;
}

std::optional<DeviceSlot> MidiDevice::requestSlotName (int slot, juce::Thread& thread)
{
    if (thread.threadShouldExit() || !isOpen() || slot < 1 || slot > info.numSlots)
        return std::nullopt;

    if (answerOutstanding && !waitForQuietSince (answerLostMs, thread))
        return std::nullopt;

    {
        const juce::ScopedLock lock (queryLock);
        queryAnswer.reset();
    }
    nameEvent.reset();
    queryRetries = 0;
    queriedSlot = slot;
    requestNames (slot, slot);

    const auto answered = waitSliced (nameEvent, thread) && !thread.threadShouldExit() && isOpen();
    queriedSlot = 0;

    std::optional<DeviceSlot> answer;
    {
        const juce::ScopedLock lock (queryLock);
        answer = std::exchange (queryAnswer, std::nullopt);
    }
    if (!answered || !answer.has_value())
    {
        answerLost();
        return std::nullopt;
    }
    return answer;
}

bool MidiDevice::requestDump (const juce::MidiMessage& message, juce::Thread& thread)
{
    for (int attempt = 0; attempt <= damagedAnswerRetries; ++attempt)
    {
        if (thread.threadShouldExit() || !isOpen())
            return false;

        // The parts of an answer given up earlier must not be taken for this request's.
        if (answerOutstanding && !waitForQuietSince (answerLostMs, thread))
            return false;

        {
            const juce::ScopedLock lock (dumpLock);
            dumpMessages.clear();
            dumpDamaged = false;
        }
        dumpEvent.reset();
        sendSysEx (message);

        // A dump that arrived whole is the slot's, even if the instrument went away right after:
        // what the job counts then does not depend on when the ports were closed.
        const auto answered = waitSliced (dumpEvent, thread) && !thread.threadShouldExit();
        if (answered && !dumpDamaged)
            return true;

        // A damaged answer is asked for again once the line is quiet, so that none of its parts
        // is taken for the next one's.
        answerLost();
        if (!answered)
            return false;
    }
    return false;
}

bool MidiDevice::waitForQuiet (juce::Thread& thread)
{
    return waitForQuietSince (nowMs(), thread);
}

bool MidiDevice::waitForQuietSince (int64_t since, juce::Thread& thread)
{
    const auto pause = messagePauseMs.load();
    const auto latest = nowMs() + quietWaitLimitMs + pause;
    for (;;)
    {
        // Quiet from the later of `since` and the last arrival. What arrives meanwhile moves the end
        // later, which is seen on waking at the end known now.
        const auto quietAt =
            juce::jmin (juce::jmax (since, lastArrivalMs.load()) + quietWaitMs + pause, latest);
        if (nowMs() >= quietAt)
            break;
        if (!sleepUntil (std::chrono::steady_clock::time_point (std::chrono::milliseconds (quietAt)),
                         &thread))
            return false;
    }

    discardAnswers();
    answerOutstanding = false;
    return true;
}

bool MidiDevice::answerGivenUpRecently() const
{
    const auto lost = answerLostMs.load();
    return lost != 0 && nowMs() - lost < lateAnswerWindowMs;
}

void MidiDevice::answerLost()
{
    answerLostMs = nowMs();
    answerOutstanding = true;
}

void MidiDevice::discardAnswers()
{
    {
        const juce::ScopedLock lock (dumpLock);
        dumpMessages.clear();
    }
    ackOk = false;
    ackEvent.reset();
    dumpEvent.reset();
    nameEvent.reset();
}

std::vector<std::vector<unsigned char>> MidiDevice::getDump()
{
    const juce::ScopedLock lock (dumpLock);
    return std::exchange (dumpMessages, {});
}

std::vector<std::vector<unsigned char>> MidiDevice::downloadPreset (int slot, juce::Thread& thread)
{
    const auto address = MidiSysex::getSlotNum (slot);
    if (!requestDump (MidiSysex::buildRequest (info, 0x12, {address[0], address[1]}), thread))
        return {};

    auto dump = getDump();
    return MidiSysex::isValidPresetDump (info, dump) ? dump : std::vector<std::vector<unsigned char>>{};
}

bool MidiDevice::uploadPreset (const std::vector<std::vector<unsigned char>>& dump, int slot,
                               juce::Thread& thread)
{
    if (!MidiSysex::isValidPresetDump (info, dump) || !MidiSysex::fitsSendableMessages (dump))
        return false;

    // Acknowledgements carry no part number: after a lost or late one the instrument may hold a
    // half-received store, so the whole preset goes again from part 1.
    for (int attempt = 0; attempt < ackAttempts; ++attempt)
    {
        auto allAcknowledged = true;
        for (const auto& part : dump)
        {
            if (!sendWithAck (MidiSysex::makePresetDumpMessage (info, part, slot), thread))
            {
                allAcknowledged = false;
                break;
            }
        }
        if (allAcknowledged)
            return true;
        if (thread.threadShouldExit() || !isOpen())
            return false;
    }
    return false;
}

bool MidiDevice::deletePreset (int slot, juce::Thread& thread)
{
    const auto address = MidiSysex::getSlotNum (slot);
    return requestWithAck (MidiSysex::buildRequest (info, 0x14, {address[0], address[1]}), thread);
}

void MidiDevice::accumulateDump (const unsigned char* bytes, int size)
{
    if (size <= 7)
        return;

    const auto count = bytes[6];
    const auto part = bytes[7];
    const auto intact = MidiSysex::hasValidChecksum (bytes, static_cast<size_t> (size));
    auto accepted = checksumAccepted (bytes, size);
    {
        const juce::ScopedLock lock (refusedLock);
        // An instrument of its own checksum rule never sends an intact part: the parts taken
        // from it set the lengths instead. Parts of one number differ in length from preset to
        // preset, so only a part far outside them is refused: half as long as the shortest (a
        // piece of a 256-byte read lost), or twice as long as the longest (two parts run together).
        auto& lengths = dumpPartLengths[part];
        if (!intact && accepted && lengths.first != 0 &&
            (size * 2 <= lengths.first || size >= lengths.second * 2))
            accepted = false;
        if (accepted)
            lengths = lengths.first == 0
                          ? std::pair (size, size)
                          : std::pair (std::min (lengths.first, size), std::max (lengths.second, size));
    }
    {
        const juce::ScopedLock lock (dumpLock);
        if (part == 1)
        {
            dumpMessages.clear();
            dumpDamaged = false;
        }
        if (!accepted)
            dumpDamaged = true;
        // A dump has at most 127 parts; a stream that never starts over cannot grow this further.
        else if (dumpMessages.size() < static_cast<size_t> (maxDumpParts))
            dumpMessages.emplace_back (bytes, bytes + size);
    }

    if (part == count)
        dumpEvent.signal();
}

void MidiDevice::releaseWaits()
{
    ackEvent.signal();
    dumpEvent.signal();
    nameEvent.signal();
    wakeSleepers();
}

void MidiDevice::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    if (!message.isSysEx())
        return;

    const auto* bytes = message.getRawData();
    const auto size = message.getRawDataSize();
    // Before any check: what another instrument or a damaged line sent is what the log is for.
    MidiLog::shared().record (MidiLogEntry::Direction::received, bytes, size,
                              message.getTimeStamp() * 1000.0);

    if (size < 8 || !isFromThisInstrument (bytes, size))
        return;

    lastArrivalMs = nowMs();

    if (bytes[4] == 0x0f)
    {
        ackOk = ((bytes[6] << 7) | bytes[7]) == 0;
        ackEvent.signal();
        return;
    }

    handleMessage (bytes[4], bytes, size);
}

bool MidiDevice::isFromThisInstrument (const unsigned char* bytes, int size) const
{
    return bytes != nullptr && size >= 4 && bytes[0] == 0xf0 && bytes[1] == info.manufacturerId &&
           bytes[2] == info.modelId && bytes[3] == info.deviceId;
}
