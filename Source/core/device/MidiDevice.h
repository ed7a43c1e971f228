#pragma once

#include "core/device/DeviceData.h"
#include "core/device/MidiPortSystem.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The connection to one physical instrument: its ports, the requests it answers, bounded and
// cancellable waits for the answers, and the transfer thread that runs one job at a time.
//
// Threads: the message thread opens and closes the ports, asks for firmware and names and
// polls the flags; the MIDI input thread delivers every answer and asks again for a slot-name
// list or firmware version that came damaged; the transfer thread runs the job given to
// startTransfer and waits for the instrument there.
//
// Its units: the link (ports, pacing, arrival clock) in MidiLink.cpp, the protocol in
// MidiDevice.cpp, the transfer thread in TransferThread.cpp.
class MidiDevice : public juce::MidiInputCallback
{
public:
    explicit MidiDevice (DeviceInfo info);
    ~MidiDevice() override;

    const DeviceInfo& getInfo() const { return info; }
    DeviceData& getData() { return data; }

    // Ports (message thread).
    bool openPorts();
    void closePorts();
    bool ensurePortsOpen();
    bool isOpen() const { return portsOpen; }

    // Sending (any thread). Each message waits for the pause after the one before, and goes into
    // the MIDI log while that records.
    void sendSysEx (const juce::MidiMessage& message);
    void sendRequest (unsigned char command, const std::vector<unsigned char>& payload);

    // Requests whose answers the message thread polls for.
    void requestFirmwareVersion();
    void requestNames (int firstSlot, int lastSlot);
    bool isFirmwareLoaded();
    juce::String getFirmwareVersion() const;
    bool isNameListLoaded();
    // True once when a slot-name list was asked for and the answer that ended it did not cover
    // every asked slot (a part lost on the way), or came damaged every time it was asked again:
    // the list is not applied, and nothing may be written until a complete one arrives.
    bool isNameListIncomplete();

    // True once per connection (from the ports opening): a message with a wrong checksum was taken
    // because the instrument sent exactly the same bytes again when asked, so its checksums seem
    // to be computed another way than this program's.
    bool checksumsDiffer();

    // How long nothing from the instrument has arrived, bytes of a message still on its way
    // included; the largest value when nothing has since the ports opened. Whoever waits for a
    // long answer (the slot-name list takes seconds on a DIN link) gives up on silence with it,
    // not after a fixed time in all.
    int64_t msSinceLastArrival() const;

    // Reported by the MIDI input thread.
    void markNamesLoaded();
    void setFirmwareVersion (const juce::String& version);

    // Transfer-thread operations; each fails fast when asked to stop or the ports are closed.
    std::vector<std::vector<unsigned char>> downloadPreset (int slot, juce::Thread& thread);
    bool uploadPreset (const std::vector<std::vector<unsigned char>>& dump, int slot, juce::Thread& thread);
    bool deletePreset (int slot, juce::Thread& thread);
    bool requestDump (const juce::MidiMessage& message, juce::Thread& thread);
    std::vector<std::vector<unsigned char>> getDump();
    bool requestWithAck (const juce::MidiMessage& message, juce::Thread& thread);
    // One try: send and wait for a positive acknowledgement.
    bool sendWithAck (const juce::MidiMessage& message, juce::Thread& thread);
    // The name the instrument gives for one slot (the slot-name request for a range of one), or
    // nothing when no answer came. The slot list is not touched.
    std::optional<DeviceSlot> requestSlotName (int slot, juce::Thread& thread);
    // How many store and delete messages have been sent so far: a job compares two readings to
    // know whether anything at all reached a slot.
    int64_t slotWritesSent() const { return writesSent; }
    // Waits for `event` until nothing has arrived from the instrument for the answer wait (bytes
    // still on their way keep it open), longestAnswerWaits answer waits at most; true when the
    // event came (or a stop or a closing port released it).
    bool waitSliced (juce::WaitableEvent& event, juce::Thread& thread);

    // Waits until nothing from the instrument has arrived for quietMs (at most quietLimitMs in
    // all), then throws away whatever was collected meanwhile: dump parts and an acknowledgement.
    // A caller uses it when an answer looked like it belonged to an earlier request. False when
    // the thread was asked to exit or the ports closed first.
    bool waitForQuiet (juce::Thread& thread);

    // True when a request's answer was given up (timed out, or cut short by a stop or a closed
    // port) and the line has not been let settle since; the next request waits for quiet first.
    bool isAnswerOutstanding() const { return answerOutstanding; }

    // True when an answer was given up within the last lateAnswerWindowMs: an answer arriving now
    // may still be that one, come late, even after the line settled.
    bool answerGivenUpRecently() const;
    static constexpr int64_t lateAnswerWindowMs = 15000;

    // The silence that ends the wait for one answer (3000 ms unless changed; the wait lasts at most
    // longestAnswerWaits times that while bytes keep coming), and the silence that ends a wait for
    // a late answer (quietMs, at most quietLimitMs in all). The fault soak shortens them so that
    // "no answer" costs little; the program never changes them.
    void setAnswerWaitMs (int ms) { answerWaitMs = juce::jmax (1, ms); }
    // How long a stop waits before it notes that the job is still finishing (tests shorten it).
    void setStopWaitMs (int ms) { stopWaitMs = juce::jmax (1, ms); }
    void setQuietMs (int ms, int limitMs)
    {
        quietWaitMs = juce::jmax (1, ms);
        quietWaitLimitMs = juce::jmax (quietWaitMs.load(), limitMs);
    }

    // The least time between two messages sent, for USB-MIDI interfaces that drop SysEx coming
    // faster (0: none). Every wait for an answer is that much longer.
    void setMessagePauseMs (int ms) { messagePauseMs = juce::jlimit (0, maxMessagePauseMs, ms); }
    int getMessagePauseMs() const { return messagePauseMs; }
    static constexpr int maxMessagePauseMs = 1000;

    void accumulateDump (const unsigned char* bytes, int size);
    virtual void releaseWaits();

    // The transfer thread (message thread).
    void startTransfer (std::function<void (juce::Thread&)> job);
    bool transferRunning() const;
    void signalStop();
    // Asks the job to stop and waits until it has: its waits end on the stop, and the disk work it
    // had begun is finished, never cut off.
    void waitForStop();
    // Waits (bounded) for the job to end by itself; false if it is still running.
    bool waitForEnd();
    // The window's timer calls this while the connection is idle (no handshake, no transfer).
    // It sends nothing: the instruments need no keep-alive, and the handshake asks for all the
    // window waits for.
    void onIdle() {}

    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    // The first bytes of a message still arriving: they only count as arrival.
    void handlePartialSysexMessage (juce::MidiInput* source, const juce::uint8* bytes, int numBytesSoFar,
                                    double timestamp) override;

    static constexpr int waitSliceMs = 250;
    static constexpr int waitSlices = 12;         // 3000 ms of silence
    static constexpr int longestAnswerWaits = 10; // a slow answer that keeps coming: 30 s at most
    static constexpr int ackAttempts = 3;
    static constexpr int stopTimeoutMs = 3000;
    static constexpr int quietMs = 300;            // silence that ends the wait for a late answer
    static constexpr int quietLimitMs = 1000;      // the longest such wait
    static constexpr int maxDumpParts = 127;       // a dump has at most 127 parts (a 7-bit count)
    static constexpr int damagedAnswerRetries = 2; // asking again for a dump, list or version

protected:
    virtual void handleMessage (unsigned char command, const unsigned char* bytes, int size) = 0;

    // A slot-name answer has ended (its last part arrived) with these records, `intact` when every
    // part's checksum was taken: the answer to a one-slot question, a list that covers the asked
    // range (applied and reported) or one that does not (reported as incomplete). A damaged answer
    // is asked for again first. MIDI input thread.
    void slotNamesArrived (const juce::Array<DeviceSlot>& records, bool intact);

    // A firmware answer came damaged: asked for again while retries are left. MIDI input thread.
    void firmwareAnswerDamaged();

    // Whether a received message may be used: its checksum is right, or exactly these bytes came
    // before and were refused and the instrument computes its checksums another way. Only the
    // firmware answer (`mayShowOwnRule`), small and asked for first, can show that rule: damage
    // that repeats in a long answer (an input overrun losing the same piece twice) must not pass
    // for it. A refused message is remembered for that comparison. MIDI input thread.
    bool checksumAccepted (const unsigned char* bytes, int size, bool mayShowOwnRule = false);

    // Stops the transfer and closes the ports; a derived class calls it first in its own
    // destructor, so that no answer reaches a half-destroyed object.
    void shutDown();

    juce::WaitableEvent ackEvent;
    juce::WaitableEvent dumpEvent;
    juce::WaitableEvent nameEvent;
    std::atomic<bool> ackOk{false};
    std::atomic<bool> namesLoaded{false};
    std::atomic<bool> firmwareLoaded{false};
    std::atomic<bool> namesIncomplete{false};
    juce::String firmwareVersion;
    DeviceInfo info;
    DeviceData data;

private:
    bool waitForQuietSince (int64_t since, juce::Thread& thread);
    bool waitForMessageGap();
    // Sleeps until `deadline`; false at once when the ports close or `thread` (if any) is asked to
    // stop. For the waits that end at a known time: an arrival can only move that time later, so
    // they need not be woken by the input thread.
    bool sleepUntil (std::chrono::steady_clock::time_point deadline, juce::Thread* thread);
    void wakeSleepers();
    void answerLost();
    void discardAnswers();
    void sendNamesRequest (int firstSlot, int lastSlot);
    bool isFromThisInstrument (const unsigned char* bytes, int size) const;
    void forgetConnectionState();

    juce::CriticalSection firmwareLock;
    // Held only to swap the ports, never while one is used: answers that ask again send from the
    // MIDI input thread, which closing the ports waits for.
    juce::CriticalSection portLock;
    juce::CriticalSection sendLock; // one message at a time on the line
    double lastSentAtMs = 0.0;      // Time::getMillisecondCounterHiRes(); sendLock
    std::atomic<int> messagePauseMs{0};
    std::mutex sleepLock;
    std::condition_variable sleepersWake;
    std::shared_ptr<MidiOutputPort> output;
    std::unique_ptr<MidiInputPort> input;
    std::atomic<bool> portsOpen{false};
    juce::CriticalSection dumpLock;
    std::vector<std::vector<unsigned char>> dumpMessages;
    std::atomic<bool> dumpDamaged{false}; // a part of the answer collected now was refused
    std::unique_ptr<juce::Thread> transferThread;

    std::atomic<int64_t> writesSent{0};
    std::atomic<int> answerWaitMs{waitSlices * waitSliceMs};
    std::atomic<int> stopWaitMs{stopTimeoutMs};
    std::atomic<int> quietWaitMs{quietMs};
    std::atomic<int> quietWaitLimitMs{quietLimitMs};
    // The slot-name list asked for (first * rangeScale + last; 0: none) and how often it was asked
    // again because its answer came damaged.
    static constexpr int rangeScale = 4096;
    std::atomic<int> awaitedList{0};
    std::atomic<int> listRetries{0};
    std::atomic<int> queriedSlot{0}; // the slot whose name is asked for alone; 0: none
    std::atomic<int> queryRetries{0};
    std::atomic<bool> firmwareAwaited{false};
    std::atomic<int> firmwareRetries{0};

    // Messages refused for their checksum, newest last, to recognise the same bytes sent again.
    static constexpr size_t maxRefusedKept = 256; // more than the parts of a dump and a list
    juce::CriticalSection refusedLock;
    std::deque<std::vector<unsigned char>> refusedMessages;
    // The shortest and longest dump part taken, by part number: a part whose checksum is not ours
    // must come near them, so that one cut short is never taken twice alike.
    std::map<int, std::pair<int, int>> dumpPartLengths;
    std::atomic<bool> checksumDifferenceSeen{false};
    std::atomic<bool> checksumDifferenceUnreported{false};
    juce::CriticalSection queryLock;
    std::optional<DeviceSlot> queryAnswer;

    // Late answers: when the last message from the instrument arrived, whether an answer was
    // given up since the line last settled, and when.
    // (steady clock, milliseconds).
    static constexpr int64_t neverArrived = std::numeric_limits<int64_t>::min() / 2;
    std::atomic<int64_t> lastArrivalMs{neverArrived};
    std::atomic<bool> answerOutstanding{false};
    std::atomic<int64_t> answerLostMs{0};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDevice)
};
