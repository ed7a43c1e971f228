#pragma once

#include "SimulatedModel.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

// One simulated Delva or Halvorn, speaking the protocol from the instrument's side. It parses
// what it receives with its own checks (checksum included) and answers on its own thread, as a
// real MIDI input thread would deliver the answers. Fault switches drive the program's failure
// paths; link switches make its MIDI line behave like a real one.
class InstrumentSimulator
{
public:
    struct Faults
    {
        // Time from a message's arrival to its answer; one that arrives while the instrument is
        // still busy with the one before counts from when that is done, as on a real line.
        int latencyMs = 0;
        std::set<int> silentCommands;   // commands that get no answer at all
        int ackStatus = 0;              // status of acknowledgements; non-zero is negative
        bool dropAcks = false;          // acknowledgements never sent
        int faultyAcks = -1;            // only this many acknowledgements are faulty (-1: all)
        int dumpMissingPart = 0;        // this 1-based part is left out of dumps (0: none)
        bool dumpDuplicatePart = false; // the first part of a dump is sent twice
        bool dumpReversed = false;      // dump parts are sent last first
        int nameParts = 1;              // slot names are split into this many parts
        int namePartsSent = -1;         // only the first N name parts are sent (-1: all)
        bool wrongDeviceByte = false;   // answers carry another device byte
        bool refuseOpen = false;        // its ports refuse to open
        int vanishAfterMessages = -1;   // unplugs itself after receiving this many messages
        std::set<int> refusedSlots;     // stores and deletes here change nothing and are refused
        // Extra delay (ms) before handling a message addressed to one slot (dump request, store
        // part, delete), on top of latencyMs; later messages queue behind it, as on a real line.
        std::map<int, int> slotLatencyMs;
        int slotLatencyTimes = 1;       // delayed messages per slot after setFaults (-1: every one)
        std::set<int> withheldDumps;    // dump requests for these slots get no answer
        std::set<int> droppedNameParts; // these 1-based parts of a slot-name answer are lost
        std::set<int> ignoredWrites;    // stores and deletes here are acknowledged but change nothing
        int droppedAck = 0;             // this 1-based acknowledgement after setFaults is lost (0: none)
        int badChecksums = 0;           // the next N messages it sends carry a wrong checksum (-1: all)
    };

    // The MIDI line between the instrument and the program, apart from what the instrument says.
    // Kept apart from Faults because it stays in force while a test changes faults: the port
    // system sets it when the instrument is added, a test when it wants a worse line. The
    // default is an ideal line that hands over whole messages at once.
    struct Link
    {
        // Answers arrive in pieces of up to this many bytes, which the port joins into messages
        // as the system's MIDI input does (0: whole messages).
        int chunkBytes = 0;
        // A clock (0xF8) or active-sensing (0xFE) byte follows every piece but a message's last.
        bool realtimeBetweenChunks = false;
        // This 1-based piece sent after setLink is lost, as on an input queue overrun (0: none).
        int lostChunk = 0;
        // For this long after being plugged in, SysEx sent to the instrument is ignored.
        int bootDelayMs = 0;
        // Answers are paced to this rate on the sending thread, each piece handed over once it
        // has "arrived", as on a DIN line (0: no limit).
        int bytesPerSecond = 0;
        // A message the program sends that is longer than this reaches the instrument cut to this
        // length, as the kernel's buffer cuts a long SysEx (0: no limit).
        int sendLimitBytes = 0;
        // A message the program sends less than this many milliseconds after the last one that got
        // through is lost, as on a USB-MIDI interface that cannot keep up (0: none).
        int minMessageGapMs = 0;

        static constexpr int usbChunkBytes = 256;      // what the ALSA sequencer hands over at once
        static constexpr int dinBytesPerSecond = 3125; // 31,250 baud, ten bits a byte
    };

    // What reaches a reply sink: a whole message, or on a chunked line one piece of the byte
    // stream (realtime bytes arrive as pieces of their own).
    struct Reply
    {
        const unsigned char* bytes;
        int size;
        bool wholeMessage;
    };

    // Receives the instrument's answers, on the thread that sends them: the simulator's own, or
    // the caller of sendRaw.
    using ReplySink = std::function<void (const Reply&)>;

    explicit InstrumentSimulator (SimulatedModel model, juce::String portName = {});
    ~InstrumentSimulator();

    const SimulatedModel& getModel() const { return model; }
    const juce::String& getPortName() const { return portName; }
    // The ports as the program lists them; an unplugged instrument keeps the ones it last had.
    juce::MidiDeviceInfo getOutputPortInfo() const; // the port the program sends to
    juce::MidiDeviceInfo getInputPortInfo() const;  // the port the program listens on

    // Contents.
    void setFirmware (const juce::String& version);
    void setPreset (int slot, const juce::String& name, int category, int numParts = 3);
    void setPresetParts (int slot, SysexParts parts);
    void clearSlot (int slot);
    void fillWithPresets (int count, int firstSlot = 1, int slotStep = 1);
    std::optional<SysexParts> getPreset (int slot) const;
    juce::String getSlotName (int slot) const;
    int getSlotCategory (int slot) const;

    // Faults.
    void setFaults (const Faults& faults);
    Faults getFaults() const;

    // The line. setLink starts counting pieces afresh for lostChunk.
    void setLink (const Link& link);
    Link getLink() const;

    // True while SysEx is still ignored after plugging in (Link::bootDelayMs).
    bool isBooting() const;

    // Called on the simulator's thread as each message is taken up, before any latency, with the
    // number of messages taken up since the hook was set (1 for the first): a test switches a
    // fault on at an exact message. The hook must not call back into this instrument's waits.
    using MessageHook = std::function<void (int count)>;
    void setMessageHook (MessageHook hook);

    // Called on the simulator's thread once a store or a delete from the program has changed a
    // slot, before it is acknowledged: a test keeps the instrument's memory outside a process it
    // may kill. The hook must not call back into this instrument's waits.
    using ContentHook = std::function<void (int slot)>;
    void setContentHook (ContentHook hook);

    // What it received: counts of well-formed messages by command, and messages it rejected.
    int countReceived (int command) const;
    int countRejected() const;
    // Messages lost on the way in because they came too soon after another (Link::minMessageGapMs).
    int countTooSoon() const;
    void resetCounters();

    // Plugging. An unplugged instrument drops what is sent to it and answers nothing; ports
    // opened before it was unplugged stay dead after it returns, as the system's ports do.
    // Plugging in starts the boot delay afresh.
    bool isPluggedIn() const { return pluggedIn; }
    int getPlugGeneration() const { return plugGeneration; }
    // Tells units of one model apart, as a serial number does.
    int getSerial() const { return serial; }
    void setPluggedIn (bool shouldBePluggedIn);

    // Port wiring, used by VirtualMidiPorts. Until setPortInfo is called, the output is
    // "sim-<serial>-out" and the input "sim-<serial>-in", both named by the port name.
    void setPortInfo (juce::MidiDeviceInfo output, juce::MidiDeviceInfo input);
    void receive (const unsigned char* data, int size, int generation);
    int attachReplySink (ReplySink sink, int generation);
    void detachReplySink (int sinkId); // when it returns, the sink is never called again
    void setReplySinkActive (int sinkId, bool active);

    // Sends arbitrary bytes to the program as if the instrument had sent them, over the line as
    // it is (pieces, pacing, losses); they have arrived when it returns.
    void sendRaw (const SysexBytes& message);

    // Waits until every message received so far has been handled and answered (bounded).
    bool waitUntilIdle (int timeoutMs = 3000);

private:
    struct Slot
    {
        SysexParts parts; // empty: no preset
    };

    void run();
    void handle (const SysexBytes& message);
    void answerFirmware();
    void answerNames (const SysexBytes& message);
    void answerDump (const SysexBytes& message);
    void storePart (const SysexBytes& message);
    void deleteSlot (const SysexBytes& message);
    void acknowledge (int status);
    void contentChanged (int slot);
    void deliver (const SysexBytes& message);
    void sendPiece (const unsigned char* bytes, int size, bool wholeMessage);
    bool isLostPiece();
    bool waitForLine (int bytes, int bytesPerSecond);
    int slotFromAddress (unsigned char bank, unsigned char index) const;
    bool isRefused (int slot) const;
    int slotDelayFor (const SysexBytes& message);
    bool validSlot (int slot) const { return slot >= 1 && slot <= model.numSlots; }
    SysexParts initPreset() const;

    const SimulatedModel model;
    const juce::String portName;
    const int serial;

    mutable std::mutex portInfoLock;
    juce::MidiDeviceInfo outputPortInfo;
    juce::MidiDeviceInfo inputPortInfo;

    mutable std::mutex contentLock;
    juce::String firmware{"2.1.4"};
    std::vector<Slot> slots;
    std::map<int, SysexParts> pendingStores;
    Faults faults;
    int faultyAcksSent = 0;
    int acksSent = 0;
    std::map<int, int> slotDelaysDone;
    std::map<int, int> receivedByCommand;
    int rejected = 0;
    int receivedMessages = 0;
    Link link;
    int piecesSent = 0;
    std::optional<std::chrono::steady_clock::time_point> lastArrival; // of a message that got through
    int tooSoon = 0;

    std::atomic<bool> pluggedIn{true};
    std::atomic<int> plugGeneration{0};
    std::atomic<std::chrono::steady_clock::time_point> pluggedInAt{std::chrono::steady_clock::now()};

    // One byte stream at a time on the line, whoever sends; pacing waits hold it.
    std::mutex lineLock;
    std::chrono::steady_clock::time_point lineFreeAt;
    int realtimeSent = 0;

    struct Sink
    {
        ReplySink sink;
        int generation;
        bool active;
    };
    std::mutex sinkLock; // held while delivering, so a detached sink is never called again
    std::map<int, Sink> sinks;
    int nextSinkId = 1;

    std::mutex hookLock;
    MessageHook messageHook;
    int hookCount = 0;
    ContentHook contentHook;

    struct Arrived
    {
        SysexBytes bytes;
        std::chrono::steady_clock::time_point at;
    };

    std::mutex queueLock;
    std::condition_variable queueChanged;
    std::deque<Arrived> queue;
    bool busy = false;
    bool quitting = false;
    std::thread worker;

    JUCE_DECLARE_NON_COPYABLE (InstrumentSimulator)
};
