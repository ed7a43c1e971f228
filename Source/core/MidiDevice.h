#pragma once

#include "DeviceData.h"
#include "MidiPortSystem.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

// The connection to one physical instrument: its ports, the requests it answers, bounded and
// cancellable waits for the answers, and the transfer thread that runs one job at a time.
//
// Threads: the message thread opens and closes the ports, asks for firmware and names and
// polls the flags; the MIDI input thread delivers every answer; the transfer thread runs the
// job given to startTransfer and waits for the instrument there.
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

    // Sending (any thread).
    void sendSysEx (const juce::MidiMessage& message);
    void sendRequest (unsigned char command, const std::vector<unsigned char>& payload);

    // Requests whose answers the message thread polls for.
    void requestFirmwareVersion();
    void requestNames (int firstSlot, int lastSlot);
    bool isFirmwareLoaded();
    juce::String getFirmwareVersion() const;
    bool isNameListLoaded();
    // True once when a whole slot-name list was asked for and the answer that ended it left slots
    // out (a part lost on the way): the list is not applied, and nothing may be written until a
    // complete one arrives.
    bool isNameListIncomplete();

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
    bool waitSliced (juce::WaitableEvent& event, juce::Thread& thread);

    // Waits until nothing from the instrument has arrived for quietMs (at most quietLimitMs in
    // all), then throws away whatever was collected meanwhile: dump parts and an acknowledgement.
    // A caller uses it when an answer looked like it belonged to an earlier request. False when
    // the thread was asked to exit or the ports closed first.
    bool waitForQuiet (juce::Thread& thread);

    // True when a request's answer was given up (timed out, or cut short by a stop or a closed
    // port) and the line has not been let settle since; the next request waits for quiet first.
    bool isAnswerOutstanding() const { return answerOutstanding; }

    // The longest wait for one answer (3000 ms unless changed), and the silence that ends a wait
    // for a late answer (quietMs, at most quietLimitMs in all). The fault soak shortens them so
    // that "no answer" costs little; the program never changes them.
    void setAnswerWaitMs (int ms) { answerWaitMs = juce::jmax (1, ms); }
    void setQuietMs (int ms, int limitMs)
    {
        quietWaitMs = juce::jmax (1, ms);
        quietWaitLimitMs = juce::jmax (quietWaitMs.load(), limitMs);
    }

    void accumulateDump (const unsigned char* bytes, int size);
    virtual void releaseWaits();

    // The transfer thread (message thread).
    void startTransfer (std::function<void (juce::Thread&)> job);
    bool transferRunning() const;
    void signalStop();
    void waitForStop();

    // Called on idle timer ticks; sends nothing.
    void onIdle() {}

    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    static constexpr int waitSliceMs = 250;
    static constexpr int waitSlices = 12; // 3000 ms in all
    static constexpr int ackAttempts = 3;
    static constexpr int stopTimeoutMs = 3000;
    static constexpr int quietMs = 300;       // silence that ends the wait for a late answer
    static constexpr int quietLimitMs = 1000; // the longest such wait
    static constexpr int maxDumpParts = 127;  // a dump has at most 127 parts (a 7-bit count)

protected:
    virtual void handleMessage (unsigned char command, const unsigned char* bytes, int size) = 0;

    // A slot-name answer has ended (its last part arrived) with these records: the answer to a
    // one-slot question, a whole list (applied and reported) or a list with gaps (reported as
    // incomplete when a whole list was asked for). MIDI input thread.
    void slotNamesArrived (const juce::Array<DeviceSlot>& records);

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
    void answerLost();
    void discardAnswers();

    juce::CriticalSection firmwareLock;
    juce::CriticalSection portLock;
    std::unique_ptr<MidiOutputPort> output;
    std::unique_ptr<MidiInputPort> input;
    std::atomic<bool> portsOpen{false};
    juce::CriticalSection dumpLock;
    std::vector<std::vector<unsigned char>> dumpMessages;
    std::unique_ptr<juce::Thread> transferThread;

    std::atomic<int64_t> writesSent{0};
    std::atomic<int> answerWaitMs{waitSlices * waitSliceMs};
    std::atomic<int> quietWaitMs{quietMs};
    std::atomic<int> quietWaitLimitMs{quietLimitMs};
    std::atomic<bool> wholeListAwaited{false};
    std::atomic<int> queriedSlot{0}; // the slot whose name is asked for alone; 0: none
    juce::CriticalSection queryLock;
    std::optional<DeviceSlot> queryAnswer;

    // Late answers: when the last message from the instrument arrived, whether an answer was
    // given up since the line last settled, and when.
    // (steady clock, milliseconds).
    std::atomic<int64_t> lastArrivalMs{std::numeric_limits<int64_t>::min() / 2};
    std::atomic<bool> answerOutstanding{false};
    std::atomic<int64_t> answerLostMs{0};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDevice)
};
