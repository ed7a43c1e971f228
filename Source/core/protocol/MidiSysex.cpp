/*
 * Builds, checks and takes apart the SysEx messages of the models' protocol. Outgoing messages
 * start from `frame` (F0, manufacturer, model, device, command, a zero byte), get their address or
 * payload appended, then get their checksum over the bytes after F0. Incoming bytes are split into
 * F0 … F7 messages by `SysexParts::forEachMessage`. Dump parts are checked by
 * `matchesHeaderSignature` and `isValidDumpPart`, which both the copying path (`parseMessages`,
 * `isValidPresetDump`) and the in-place path (`holdsExactlyOneDump`) use. In a dump part's header,
 * byte 4 is the command, 6 the part count, 7 the part number and 9 the category; the name sits at
 * the model's `nameOffset`.
 */
#include "core/protocol/MidiSysex.h"

#include "core/models/DeviceCatalog.h"
#include "core/models/TessaryData.h"
#include "core/protocol/SysexParts.h"

#include <algorithm>
#include <climits>

namespace MidiSysex
{
namespace
{
constexpr unsigned char kSysexStart = 0xf0;
constexpr unsigned char kSysexEnd = 0xf7;
constexpr unsigned char kDumpPart = 0x10;
constexpr unsigned char kStorePart = 0x13;
constexpr unsigned char kSlotInfoModel = 0x7d;
constexpr unsigned char kSlotInfo = 0x01;
constexpr int kHeaderSize = 10;

// The name field must lie wholly inside the part, and a negative offset or length rejects it; the
// sums are done in size_t. For example, offset 12 and length 16 need a size of at least 28.
bool nameFieldFits (const DeviceInfo& model, size_t size)
{
    return model.nameOffset >= 0 && model.nameLength >= 0 &&
           size >= static_cast<size_t> (model.nameOffset) + static_cast<size_t> (model.nameLength);
}

bool isPrintable (unsigned char byte)
{
    // Read as a signed character, so bytes from 0x80 on are never printable.
    const auto c = static_cast<signed char> (byte);
    return c >= 0x20 && c <= 0x7e;
}

// The header check already guarantees at least 10 bytes, so reading byte 7 stays in bounds; a part
// number of 1 marks the first part.
bool isFirstPart (const DeviceInfo& model, const unsigned char* data, int length)
{
    return matchesHeaderSignature (model, data, length) && data[7] == 1;
}

// Callers append address bytes or a payload after the sixth byte, then the checksum and F7.
std::vector<unsigned char> frame (const DeviceInfo& model, unsigned char command)
{
    return {kSysexStart, model.manufacturerId, model.modelId, model.deviceId, command, 0x00};
}

// The placeholder goes in before F7 because `computeChecksum` writes at size - 2; the checksum is
// computed only once both bytes are in place.
void appendChecksumAndEnd (std::vector<unsigned char>& message)
{
    message.push_back (0x00); // checksum
    message.push_back (kSysexEnd);
    computeChecksum (message);
}

// The low 7 bits of the sum of the bytes after F0 up to the checksum byte (size >= 3).
unsigned char checksumOf (const unsigned char* message, size_t size)
{
    // The loop runs while i + 2 < size, so it skips F0 at index 0 and the last two bytes. For size
    // 9 it sums indices 1 to 6; a sum of 0x95 gives 0x15.
    unsigned int sum = 0;

    for (size_t i = 1; i + 2 < size; ++i)
        sum += message[i];

    return static_cast<unsigned char> (sum & 0x7f);
}

juce::MidiMessage toMidiMessage (const std::vector<unsigned char>& message)
{
    return juce::MidiMessage (message.data(), static_cast<int> (message.size()), 0.0);
}
} // namespace

} // namespace MidiSysex

// The building blocks the library scan shares, on the codec's own checks.
namespace SysexParts
{
bool isValidDumpPart (const DeviceInfo& model, const unsigned char* data, size_t size, size_t position,
                      size_t count)
{
    // `matchesHeaderSignature` takes an int, so the size is capped rather than narrowed. Its
    // length >= 10 test runs first, which makes `data[size - 1]` safe to read.
    const auto length = static_cast<int> (std::min<size_t> (size, INT_MAX));
    return MidiSysex::matchesHeaderSignature (model, data, length) &&
           static_cast<size_t> (data[6]) == count && static_cast<size_t> (data[7]) == position &&
           data[size - 1] == MidiSysex::kSysexEnd;
}

size_t minFirstPartSize (const DeviceInfo& model)
{
    // The end of the name field, plus the checksum and F7: offset 12 and length 16 give 30. The
    // max with 0 keeps a negative model sum from wrapping to a huge size_t.
    return static_cast<size_t> (std::max (0, model.nameOffset + model.nameLength + 2));
}

bool checksumsMatch (const unsigned char* data, size_t size)
{
    // Starts true, so bytes with no complete message count as matching. The callback returns each
    // result, so scanning stops at the first bad checksum and leaves `match` false.
    bool match = true;
    forEachMessage (data, size,
                    [&match] (const unsigned char* start, size_t length)
                    {
                        match = MidiSysex::hasValidChecksum (start, length);
                        return match;
                    });
    return match;
}

bool holdsExactlyOneDump (const DeviceInfo& model, const unsigned char* data, size_t size)
{
    struct Part
    {
        const unsigned char* start;
        size_t size;
    };

    // Fixed room for the most parts a dump may have; the parts are pointers into `data`, never
    // copies.
    std::array<Part, kMaxDumpParts> parts;
    size_t count = 0;
    bool tooMany = false;

    forEachMessage (data, size,
                    [&] (const unsigned char* start, size_t length)
                    {
                        // A message beyond `kMaxDumpParts` stops the scan and rejects the block,
                        // as `isValidPresetDump` rejects more than 127 parts.
                        if (count == parts.size())
                        {
                            tooMany = true;
                            return false;
                        }

                        parts[count++] = {start, length};
                        return true;
                    });

    // The same checks, in the same order, as `isValidPresetDump`; the first part's size is checked
    // before any name is read from it.
    if (tooMany || count == 0 || parts[0].size < minFirstPartSize (model))
        return false;

    // Positions are 1-based and every part must carry the same total `count`.
    for (size_t i = 0; i < count; ++i)
        if (!isValidDumpPart (model, parts[i].start, parts[i].size, i + 1, count))
            return false;

    return true;
}
} // namespace SysexParts

namespace MidiSysex
{
void computeChecksum (std::vector<unsigned char>& message)
{
    // Below 3 bytes there is no checksum slot distinct from F0.
    if (message.size() >= 3)
        message[message.size() - 2] = checksumOf (message.data(), message.size());
}

bool hasValidChecksum (const unsigned char* message, size_t size)
{
    // A null pointer or a message shorter than 3 bytes is reported invalid and is never read.
    return message != nullptr && size >= 3 && message[size - 2] == checksumOf (message, size);
}

size_t storeMessageSize (const std::vector<unsigned char>& part)
{
    // The part's header gives way to the store header, which adds the two address bytes.
    constexpr size_t storeHeaderSize = 8;
    // The store header is the 6 frame bytes plus 2 address bytes, and it replaces the part's first
    // 6. A 4000-byte part gives a 4002-byte store message; a part of 6 bytes or fewer gives 8.
    return storeHeaderSize + (part.size() > 6 ? part.size() - 6 : 0);
}

bool fitsSendableMessages (const std::vector<std::vector<unsigned char>>& parts)
{
    // True for an empty list.
    return std::all_of (parts.begin(), parts.end(),
                        [] (const auto& part) { return storeMessageSize (part) <= kMaxSendableMessageSize; });
}

juce::String partTooLongReason()
{
    // Written out from the constant, with the thousands separated as a reader expects.
    static_assert (kMaxSendableMessageSize >= 1000 && kMaxSendableMessageSize < 1000000);
    // 4096 becomes "4" + "," + "096"; the static_assert keeps the one-comma format right.
    const auto limit = static_cast<int> (kMaxSendableMessageSize);
    const auto thousands = juce::String (limit / 1000);
    const auto rest = juce::String (limit % 1000).paddedLeft ('0', 3);
    return "a part longer than " + thousands + "," + rest + " bytes, more than MIDI can send in one message";
}

juce::MidiMessage buildRequest (const DeviceInfo& model, unsigned char command,
                                const std::vector<unsigned char>& payload)
{
    auto message = frame (model, command);
    message.insert (message.end(), payload.begin(), payload.end());
    appendChecksumAndEnd (message);
    return toMidiMessage (message);
}

std::array<unsigned char, 2> getSlotNum (int slot)
{
    // Unsigned, so that out-of-range slots still give 7-bit bytes without overflow.
    const auto zeroBased = static_cast<unsigned int> (slot) - 1u;
    return {static_cast<unsigned char> ((zeroBased >> 7) & 7), static_cast<unsigned char> (zeroBased & 0x7f)};
}

std::vector<std::vector<unsigned char>> parseMessages (const juce::MemoryBlock& block)
{
    std::vector<std::vector<unsigned char>> messages;
    const auto* data = static_cast<const unsigned char*> (block.getData());

    // Each message is copied out as its own vector.
    SysexParts::forEachMessage (data, block.getSize(),
                                [&messages] (const unsigned char* start, size_t size)
                                {
                                    messages.emplace_back (start, start + size);
                                    return true;
                                });
    return messages;
}

juce::MidiMessage makePresetDumpMessage (const DeviceInfo& model, const std::vector<unsigned char>& part,
                                         int slot)
{
    // The two address bytes go at indices 6 and 7, right after the frame's zero byte.
    const auto address = getSlotNum (slot);
    auto message = frame (model, kStorePart);
    message.push_back (address[0]);
    message.push_back (address[1]);

    // The part's own count, number, data, old checksum and F7; the checksum is then recomputed.
    const auto from = std::min<size_t> (6, part.size());
    message.insert (message.end(), part.begin() + static_cast<std::ptrdiff_t> (from), part.end());
    // Recomputed because the header and address bytes changed what the checksum covers.
    computeChecksum (message);
    return toMidiMessage (message);
}

void overwriteDumpName (const DeviceInfo& model, std::vector<unsigned char>& part, const juce::String& name)
{
    // Guards every write below, which indexes up to `nameOffset + nameLength - 1`.
    if (!nameFieldFits (model, part.size()))
        return;

    auto text = name.getCharPointer();

    // Exactly `nameLength` bytes are written. A longer name is cut off; once the text runs out the
    // rest is padded with 0x00. Each non-ASCII or control character uses up a position as 0x00.
    // "Pad" in a 16-byte field gives P, a, d and 13 zeros.
    for (int i = 0; i < model.nameLength; ++i)
    {
        unsigned char byte = 0x00;

        if (!text.isEmpty())
        {
            const auto c = text.getAndAdvance();
            byte = (c >= 0x20 && c <= 0x7e) ? static_cast<unsigned char> (c) : 0x00;
        }

        part[static_cast<size_t> (model.nameOffset + i)] = byte;
    }
}

bool isValidPresetDump (const DeviceInfo& model, const std::vector<std::vector<unsigned char>>& parts)
{
    // The first part's size is checked first, so a later name read cannot run past it.
    if (parts.empty() || parts.size() > SysexParts::kMaxDumpParts ||
        parts.front().size() < SysexParts::minFirstPartSize (model))
        return false;

    for (size_t i = 0; i < parts.size(); ++i)
        if (!SysexParts::isValidDumpPart (model, parts[i].data(), parts[i].size(), i + 1, parts.size()))
            return false;

    return true;
}

bool matchesHeaderSignature (const DeviceInfo& model, const unsigned char* data, int length)
{
    // Bytes 3 (device) and 5 are not compared, so a part from any device number of the model
    // matches. The part number must lie between 1 and the count.
    return data != nullptr && length >= kHeaderSize && data[0] == kSysexStart &&
           data[1] == model.manufacturerId && data[2] == model.modelId && data[4] == kDumpPart &&
           data[6] != 0 && data[7] != 0 && data[7] <= data[6];
}

std::optional<juce::String> readPresetName (const DeviceInfo& model, const unsigned char* data, int length)
{
    if (!isFirstPart (model, data, length) || !nameFieldFits (model, static_cast<size_t> (length)))
        return std::nullopt;

    const auto* field = data + model.nameOffset;
    const auto* fieldEnd = field + model.nameLength;

    // Non-printable bytes before the name are skipped; the first one after it ends the name.
    const auto* first = std::find_if (field, fieldEnd, isPrintable);

    // A field with no printable byte at all yields nothing rather than an empty name.
    if (first == fieldEnd)
        return std::nullopt;

    // Field bytes 00 'A' 'B' ' ' 00 'C' give "AB": the scan stops at the second 00, and `trim`
    // drops the space.
    const auto* last = std::find_if_not (first, fieldEnd, isPrintable);
    return juce::String (reinterpret_cast<const char*> (first), static_cast<size_t> (last - first)).trim();
}

std::optional<int> readPresetCategory (const DeviceInfo& model, const unsigned char* data, int length)
{
    // Byte 9 lies inside the 10 bytes the header check guarantees.
    if (!isFirstPart (model, data, length) || !TessaryData::isValidCategory (model, data[9]))
        return std::nullopt;

    return data[9];
}

juce::String describeMessage (const unsigned char* bytes, int size)
{
    constexpr int commandAt = 4;
    // The command byte at index 4 must be present.
    if (bytes == nullptr || size <= commandAt || bytes[0] != kSysexStart)
        return {};

    // Another maker's commands mean other things.
    const auto& models = DeviceCatalog::getModels();
    if (std::none_of (models.begin(), models.end(),
                      [bytes] (const DeviceModel& model)
                      { return model.info.manufacturerId == bytes[1] && model.info.modelId == bytes[2]; }))
        return {};

    // The byte at `at`, when the kept start of the message reaches it.
    const auto byteAt = [bytes, size] (int at) { return at < size ? static_cast<int> (bytes[at]) : -1; };
    // The inverse of `getSlotNum`: bank 1 and index 1 give slot 130. A byte beyond the kept start
    // prints "?".
    const auto slotAt = [&byteAt] (int at)
    {
        const auto bank = byteAt (at);
        const auto index = byteAt (at + 1);
        return bank < 0 || index < 0 ? juce::String ("?") : juce::String ((bank << 7) + index + 1);
    };
    // Reads the count, then the part number, and prints "part/count": bytes 03 02 give "2/3".
    const auto partAt = [&byteAt] (int at)
    {
        const auto count = byteAt (at);
        const auto part = byteAt (at + 1);
        return (part < 0 ? juce::String ("?") : juce::String (part)) + "/" +
               (count < 0 ? juce::String ("?") : juce::String (count));
    };

    switch (bytes[commandAt])
    {
        case 0x0f:
        {
            const auto high = byteAt (6);
            const auto low = byteAt (7);
            if (high < 0 || low < 0)
                return "acknowledgement";
            // Bytes 6 and 7 form a 14-bit status; zero reads as accepted, anything else as
            // refused.
            return ((high << 7) | low) == 0 ? "acknowledgement: accepted" : "acknowledgement: refused";
        }
        case kDumpPart:
            return "preset dump part " + partAt (6);
        case 0x12:
            return "preset dump request, slot " + slotAt (6);
        case kStorePart:
            // In a store message the address takes bytes 6 and 7, so the part count and number
            // move to 8 and 9.
            return "preset store part " + partAt (8) + ", slot " + slotAt (6);
        case 0x14:
            return "preset delete, slot " + slotAt (6);
        case 0x20:
            // The slots are compared as text, so two unknown ("?") slots also print as one.
            if (slotAt (6) == slotAt (8))
                return "slot names request, slot " + slotAt (6);
            return "slot names request, slots " + slotAt (6) + "-" + slotAt (8);
        case 0x21:
            return "slot names part " + partAt (6);
        case 0x40:
            return "firmware version request";
        case 0x41:
            return "firmware version";
        default:
            return {};
    }
}

std::vector<unsigned char> buildSlotInfoMessage (const DeviceInfo& model, int slot)
{
    const auto address = getSlotNum (slot);
    // Byte 2 holds `kSlotInfoModel`, not the model's id, and byte 3 is 0; the checksum and F7
    // follow the slot address.
    std::vector<unsigned char> message{kSysexStart, model.manufacturerId, kSlotInfoModel, 0x00, kSlotInfo,
                                       0x00,        address[0],           address[1]};
    appendChecksumAndEnd (message);
    return message;
}
} // namespace MidiSysex
