#pragma once

#include "core/models/DeviceRecords.h"

#include <array>
#include <optional>
#include <vector>

// The SysEx messages both models speak: building what the program sends, checking and taking apart
// what it receives or reads from files, and addressing preset slots. Pure functions, any thread.
namespace MidiSysex
{
// Writes the checksum into the second-to-last byte; messages shorter than 3 bytes are left alone.
void computeChecksum (std::vector<unsigned char>& message);

// True when the second-to-last byte is the checksum of the bytes between F0 and it. A message lost
// in part on the way in (a dropped chunk leaves a shorter but well-formed message) almost never is.
bool hasValidChecksum (const unsigned char* message, size_t size);

// The kernel's MIDI buffer takes one SysEx message of at most this many bytes and drops the rest
// without a word, so nothing longer is ever sent.
constexpr size_t kMaxSendableMessageSize = 4096;

// The size of the store message that sends this dump part to a slot.
size_t storeMessageSize (const std::vector<unsigned char>& part);

// True when the store message of every part fits in one sendable message.
bool fitsSendableMessages (const std::vector<std::vector<unsigned char>>& parts);

// Why a preset that does not fit is refused: "a part longer than 4,096 bytes, ...".
juce::String partTooLongReason();

// F0, manufacturer, model, device, command, 00, payload, checksum, F7; timestamp 0.
juce::MidiMessage buildRequest (const DeviceInfo& model, unsigned char command,
                                const std::vector<unsigned char>& payload);

// {bank, index} of a 1-based slot number.
std::array<unsigned char, 2> getSlotNum (int slot);

// Every complete F0 ... F7 message in a block; bytes outside messages and an unterminated
// message at the end are dropped.
std::vector<std::vector<unsigned char>> parseMessages (const juce::MemoryBlock& block);

// The 0x13 store message that puts one stored dump part into a slot.
juce::MidiMessage makePresetDumpMessage (const DeviceInfo& model, const std::vector<unsigned char>& part,
                                         int slot);

// Writes a name into the name field of a first dump part; the checksum is left alone.
void overwriteDumpName (const DeviceInfo& model, std::vector<unsigned char>& part, const juce::String& name);

// True for a complete dump of the model: 1 to 127 parts, each numbered in order.
bool isValidPresetDump (const DeviceInfo& model, const std::vector<std::vector<unsigned char>>& parts);

// True when the bytes start like a dump part of the model.
bool matchesHeaderSignature (const DeviceInfo& model, const unsigned char* data, int length);

// The trimmed name of a first dump part; nothing when the field holds no printable character.
std::optional<juce::String> readPresetName (const DeviceInfo& model, const unsigned char* data, int length);

// The category of a first dump part, when it is one the model knows.
std::optional<int> readPresetCategory (const DeviceInfo& model, const unsigned char* data, int length);

// What a message of the protocol is, for a person reading the MIDI log: "preset dump part 2/3",
// "acknowledgement: refused". `size` may be less than the whole message (the start is enough);
// empty when the bytes are not one of the protocol's commands from one of the known models.
juce::String describeMessage (const unsigned char* bytes, int size);

// The bank-file message naming the slot the following preset came from.
std::vector<unsigned char> buildSlotInfoMessage (const DeviceInfo& model, int slot);
} // namespace MidiSysex
