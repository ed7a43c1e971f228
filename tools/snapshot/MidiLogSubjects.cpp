// The MIDI Log window's content over an exchange with a Halvorn that went wrong in places.

#include "SnapshotRegistry.h"

#include "app/logs/MidiLogWindow.h"
#include "core/models/HalvornModel.h"
#include "core/protocol/MidiSysex.h"

#include <tuple>

namespace
{
using Bytes = std::vector<unsigned char>;
using Direction = MidiLogEntry::Direction;

// Copies every raw byte of the message into a byte vector.
Bytes bytesOf (const juce::MidiMessage& message)
{
    return Bytes (message.getRawData(), message.getRawData() + message.getRawDataSize());
}

// A message of the model with this command and payload, as the instrument or the program sends it.
Bytes message (unsigned char command, const Bytes& payload)
{
    // Always built with the Halvorn's device info, so every message in this log belongs to that
    // model.
    return bytesOf (MidiSysex::buildRequest (HalvornData::getDeviceInfo(), command, payload));
}

Bytes namesPart (int part, int count, int firstSlot, int records)
{
    // firstSlot is sent zero-based in two 7-bit bytes, high then low. For example, slot 241
    // becomes 240, which is sent as 1 and 112.
    Bytes payload{static_cast<unsigned char> (count), static_cast<unsigned char> (part),
                  static_cast<unsigned char> ((firstSlot - 1) >> 7),
                  static_cast<unsigned char> ((firstSlot - 1) & 0x7f)};
    // Each record adds 32 filler bytes of 0x41, so 120 records add 3840 bytes.
    payload.resize (payload.size() + static_cast<size_t> (32 * records), 0x41);
    return message (0x21, payload);
}

Bytes dumpPart (int part, int count, int size)
{
    Bytes payload{static_cast<unsigned char> (count), static_cast<unsigned char> (part), 0x00, 0x05};
    // Fills until the payload is size - 8 bytes long, so 204 gives 196. The & 0x7f keeps every
    // byte below 0x80, as sysex data bytes must be.
    for (int i = 0; static_cast<int> (payload.size()) < size - 8; ++i)
        payload.push_back (static_cast<unsigned char> ((i * 37 + part) & 0x7f));
    return message (0x10, payload);
}

std::vector<MidiLogEntry> exchange()
{
    const std::vector<std::tuple<int, Direction, Bytes>> messages{
        {0, Direction::sent, message (0x40, {})},
        {4, Direction::received, message (0x41, {'2', '.', '1', '.', '4', 0, 0, 0, 0, 0, 0, 0})},
        {9, Direction::sent, message (0x20, {0, 0, 2, 0x67})},
        {412, Direction::received, namesPart (1, 3, 1, 120)},
        {830, Direction::received, namesPart (2, 3, 121, 120)},
        {1247, Direction::received, namesPart (3, 3, 241, 120)},
        {5210, Direction::sent, message (0x12, {0, 4})},
        {5262, Direction::received, dumpPart (1, 3, 204)},
        {5301, Direction::received, dumpPart (2, 3, 204)},
        {5338, Direction::received, dumpPart (3, 3, 124)},
        {7020, Direction::sent, message (0x14, {0, 6})},
        {7031, Direction::received, message (0x0f, {0, 4})},
        {7040, Direction::sent, message (0x14, {0, 6})},
        {7052, Direction::received, message (0x0f, {0, 0})},
        {9133, Direction::sent, message (0x20, {0, 2, 0, 2})},
        {9140, Direction::received, namesPart (1, 1, 3, 1)},
        {9150, Direction::received, {0xf0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7f, 0x00, 0x41, 0xf7}},
    };

    // A fixed start keeps every run's timestamps the same; each entry adds its offset in
    // milliseconds to it.
    const auto start = juce::Time (2026, 11, 13, 11, 42, 7, 118, true).toMilliseconds();
    std::vector<MidiLogEntry> entries;
    for (const auto& [offset, direction, bytes] : messages)
    {
        MidiLogEntry entry;
        entry.timeMs = start + offset;
        entry.direction = direction;
        entry.length = static_cast<int> (bytes.size());
        // The checksum is tested on each message's own bytes, the hand-written last one included.
        entry.checksumOk = MidiSysex::hasValidChecksum (bytes.data(), bytes.size());
        // length records the full size, while only as many bytes as the entry keeps are copied.
        std::copy_n (bytes.begin(), entry.numBytesKept(), entry.bytes.begin());
        entries.push_back (entry);
    }
    // One answer came damaged.
    entries[8].checksumOk = false;
    // By now entries[8], the second dump part at 5301 ms, reads as damaged whatever its bytes
    // checked to.
    return entries;
}

std::function<SnapshotScene()> logScene (bool withRows, bool paused)
{
    return [withRows, paused]
    {
        auto view = std::make_unique<MidiLogView>();
        if (withRows)
            view->showEntries (exchange());
        // Paused is applied whether or not rows were shown.
        view->setPaused (paused);
        SnapshotScene scene;
        scene.naturalSize = juce::Point<int> (980, 520);
        scene.component = std::move (view);
        return scene;
    };
}
} // namespace

void registerMidiLogSubjects (SnapshotRegistry& registry)
{
    registry.addSubject ("midi-log", "the MIDI Log window's content", {980, 520})
        .add ("exchange", "a connection, a download, a refused delete and a damaged answer",
              logScene (true, false))
        .add ("paused", "the same rows, paused", logScene (true, true))
        .add ("empty", "just opened, nothing sent yet", logScene (false, false));
}
