#pragma once

#include "DeviceData.h"
#include "MidiPortSystem.h"

#include <atomic>
#include <functional>
#include <memory>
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
    bool waitSliced (juce::WaitableEvent& event, juce::Thread& thread);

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

protected:
    virtual void handleMessage (unsigned char command, const unsigned char* bytes, int size) = 0;

    // Stops the transfer and closes the ports; a derived class calls it first in its own
    // destructor, so that no answer reaches a half-destroyed object.
    void shutDown();

    juce::WaitableEvent ackEvent;
    juce::WaitableEvent dumpEvent;
    std::atomic<bool> ackOk{false};
    std::atomic<bool> namesLoaded{false};
    std::atomic<bool> firmwareLoaded{false};
    juce::String firmwareVersion;
    DeviceInfo info;
    DeviceData data;

private:
    juce::CriticalSection firmwareLock;
    juce::CriticalSection portLock;
    std::unique_ptr<MidiOutputPort> output;
    std::unique_ptr<MidiInputPort> input;
    std::atomic<bool> portsOpen{false};
    juce::CriticalSection dumpLock;
    std::vector<std::vector<unsigned char>> dumpMessages;
    std::unique_ptr<juce::Thread> transferThread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDevice)
};
