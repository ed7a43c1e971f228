/*
 * Checks the system-exclusive layer against hand-built byte strings and the dump builders from
 * DumpFixtures, working from small pieces up to whole dumps. The tests cover slot addresses, the
 * 7-bit checksum, request and store framing, splitting a received block into messages, rewriting
 * and reading the name and category fields, the validity rules for a preset dump, and the text the
 * log shows for a message. Most expected bytes are spelled out so that a change in framing or
 * checksum order fails loudly. The tests share no state, and each builds its own parts.
 */
#include "DumpFixtures.h"

#include "core/models/DelvaModel.h"
#include "core/models/HalvornModel.h"
#include "core/protocol/MidiSysex.h"

#include <gtest/gtest.h>

using namespace DumpFixtures;

namespace
{
const DeviceInfo& halvorn()
{
    return HalvornData::getDeviceInfo();
}

const DeviceInfo& delva()
{
    return DelvaData::getDeviceInfo();
}

// Copies the raw bytes of a JUCE message into Bytes so that they compare directly with the
// expected vectors.
Bytes bytesOf (const juce::MidiMessage& message)
{
    return Bytes (message.getRawData(), message.getRawData() + message.getRawDataSize());
}

// A first part whose name field is `field`, the rest valid.
Bytes firstPartWithName (const Bytes& field)
{
    DumpLayout layout;
    layout.parts = 1;
    layout.rawNameField = field;
    return makeDump (halvorn(), layout).front();
}

Bytes padded (Bytes field)
{
    // resize pads a short field with 0x00 up to the 24-byte name field and cuts a longer one to 24
    // bytes.
    field.resize (24, 0x00);
    return field;
}

Bytes ascii (const std::string& text)
{
    return Bytes (text.begin(), text.end());
}
} // namespace

TEST (SlotAddress, SplitsSlotIntoBankAndIndex)
{
    // Slots count from 1, so slot s is split from s - 1: bank = (s - 1) / 128 and index = (s - 1)
    // % 128. For example, 360 gives 359 = 2 * 128 + 103, which is {2, 103}.
    const struct
    {
        int slot;
        unsigned char bank, index;
    } cases[] = {{1, 0, 0}, {2, 0, 1}, {128, 0, 127}, {129, 1, 0}, {256, 1, 127}, {257, 2, 0}, {360, 2, 103}};

    for (const auto& c : cases)
    {
        const auto address = MidiSysex::getSlotNum (c.slot);
        EXPECT_EQ (address[0], c.bank) << "slot " << c.slot;
        EXPECT_EQ (address[1], c.index) << "slot " << c.slot;
    }
}

TEST (SlotAddress, EverySlotRoundTrips)
{
    for (int slot = 1; slot <= 360; ++slot)
    {
        const auto address = MidiSysex::getSlotNum (slot);
        // Both halves must stay below 0x80, because a data byte in a system-exclusive message
        // cannot have its top bit set.
        ASSERT_LT (address[0], 0x80);
        ASSERT_LT (address[1], 0x80);
        // Joining the two 7-bit halves and adding 1 must give back the slot for all 360 slots, so
        // the split loses nothing.
        EXPECT_EQ (((address[0] << 7) | address[1]) + 1, slot);
    }
}

TEST (Checksum, SumsBytesAfterStartUpToChecksumMasked)
{
    // The checksum byte is the one just before F7, and it holds the sum of the bytes between F0
    // and itself, masked to 7 bits. For the fifth case, 0x3e + 0x2f + 0x00 + 0x40 + 0x00 = 0xad,
    // and masking gives 0x2d. Messages shorter than three bytes have no checksum slot and come
    // back unchanged.
    const struct
    {
        Bytes message;
        Bytes expected;
    } cases[] = {
        {{}, {}},
        {{0xf0}, {0xf0}},
        {{0xf0, 0xf7}, {0xf0, 0xf7}},
        {{0xf0, 0x55, 0xf7}, {0xf0, 0x00, 0xf7}}, // nothing to sum: checksum 0
        {{0xf0, 0x3e, 0x2f, 0x00, 0x40, 0x00, 0x11, 0xf7}, {0xf0, 0x3e, 0x2f, 0x00, 0x40, 0x00, 0x2d, 0xf7}},
        // 0x7f + 0x7f + 0x7f = 0x17d wraps to 0x7d
        {{0xf0, 0x7f, 0x7f, 0x7f, 0x00, 0xf7}, {0xf0, 0x7f, 0x7f, 0x7f, 0x7d, 0xf7}},
    };

    for (const auto& c : cases)
    {
        auto message = c.message;
        MidiSysex::computeChecksum (message);
        EXPECT_EQ (message, c.expected);
    }
}

TEST (Checksum, IsCheckedOnWhatArrives)
{
    // The second part of a two-part dump, so the check is made on a part that is not the first.
    const auto part = makeDump (halvorn(), "Checked", 2, 2)[1];
    const auto changed = [&part] (size_t at, unsigned char byte)
    {
        auto copy = part;
        copy[at] = byte;
        return copy;
    };
    auto shorter = part;
    // Removes 32 data bytes, so the stored checksum no longer matches the sum over the bytes that
    // remain.
    shorter.erase (shorter.begin() + 20, shorter.begin() + 52); // a record lost on the way

    const struct
    {
        const char* name;
        Bytes message;
        bool valid;
    } cases[] = {
        {"as built", part, true},
        {"a data byte changed", changed (20, static_cast<unsigned char> (part[20] ^ 0x01)), false},
        {"the checksum changed",
         changed (part.size() - 2, static_cast<unsigned char> (part[part.size() - 2] ^ 0x40)), false},
        {"bytes missing", shorter, false},
        {"nothing to sum", {0xf0, 0x00, 0xf7}, true},
        {"too short", {0xf0, 0xf7}, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // hasValidChecksum recomputes the sum over the bytes it is given and compares it with the
        // stored byte. Two bytes leave no room for a checksum, and a null pointer is rejected.
        EXPECT_EQ (MidiSysex::hasValidChecksum (c.message.data(), c.message.size()), c.valid);
    }
    EXPECT_FALSE (MidiSysex::hasValidChecksum (nullptr, 0));
}

TEST (Requests, AreBuiltByteForByte)
{
    // A request is framed as F0, the maker byte, the model byte, the device byte, the command,
    // 0x00, the payload, the checksum and F7. For Halvorn 0x40, the sum 0xad masks to 0x2d;
    // Delva's model byte is one higher, so it gives 0x2e.
    const struct
    {
        const DeviceInfo& model;
        unsigned char command;
        Bytes payload;
        Bytes expected;
    } cases[] = {
        {halvorn(), 0x40, {}, {0xf0, 0x3e, 0x2f, 0x00, 0x40, 0x00, 0x2d, 0xf7}},
        {delva(), 0x40, {}, {0xf0, 0x3e, 0x30, 0x00, 0x40, 0x00, 0x2e, 0xf7}},
        // slot names 1 to 360: 0x3e + 0x2f + 0x20 + 0x02 + 0x67 = 0xf6
        {halvorn(),
         0x20,
         {0x00, 0x00, 0x02, 0x67},
         {0xf0, 0x3e, 0x2f, 0x00, 0x20, 0x00, 0x00, 0x00, 0x02, 0x67, 0x76, 0xf7}},
        // dump request for slot 129: 0x3e + 0x30 + 0x12 + 0x01 = 0x81
        {delva(), 0x12, {0x01, 0x00}, {0xf0, 0x3e, 0x30, 0x00, 0x12, 0x00, 0x01, 0x00, 0x01, 0xf7}},
        // delete slot 360: 0x3e + 0x2f + 0x14 + 0x02 + 0x67 = 0xea
        {halvorn(), 0x14, {0x02, 0x67}, {0xf0, 0x3e, 0x2f, 0x00, 0x14, 0x00, 0x02, 0x67, 0x6a, 0xf7}},
    };

    for (const auto& c : cases)
    {
        const auto message = MidiSysex::buildRequest (c.model, c.command, c.payload);
        EXPECT_EQ (bytesOf (message), c.expected) << "command " << int (c.command);
        EXPECT_TRUE (message.isSysEx());
        // Requests are built with time stamp 0.
        EXPECT_EQ (message.getTimeStamp(), 0.0);
    }
}

TEST (Requests, CarryTheModelsDeviceByte)
{
    auto model = halvorn();
    // The device byte goes into byte 3 and also into the sum, so the checksum moves from 0x2d to
    // 0x2d + 0x05 = 0x32.
    model.deviceId = 0x05;
    const auto message = bytesOf (MidiSysex::buildRequest (model, 0x40, {}));
    EXPECT_EQ (message, (Bytes{0xf0, 0x3e, 0x2f, 0x05, 0x40, 0x00, 0x32, 0xf7}));
}

TEST (ParseMessages, SplitsBlockIntoCompleteMessages)
{
    // A message starts at F0 and ends at the first F7 after it. An F0 inside an open message is
    // kept as data, bytes outside any message are dropped, and a message with no F7 is dropped.
    const struct
    {
        const char* what;
        Bytes block;
        std::vector<Bytes> expected;
    } cases[] = {
        {"stray bytes and a trailing unterminated message",
         {0x41, 0xf0, 0x01, 0xf7, 0x42, 0xf0, 0x02},
         {{0xf0, 0x01, 0xf7}}},
        {"empty block", {}, {}},
        {"no start byte", {0x01, 0xf7, 0x02}, {}},
        {"start byte alone at the end", {0x01, 0xf0}, {}},
        {"shortest message", {0xf0, 0xf7}, {{0xf0, 0xf7}}},
        {"start byte inside a message is data",
         {0xf0, 0x01, 0xf0, 0x02, 0xf7},
         {{0xf0, 0x01, 0xf0, 0x02, 0xf7}}},
        {"back to back", {0xf0, 0x01, 0xf7, 0xf0, 0x02, 0xf7}, {{0xf0, 0x01, 0xf7}, {0xf0, 0x02, 0xf7}}},
        {"end byte outside a message", {0xf7, 0xf0, 0x03, 0xf7, 0xf7}, {{0xf0, 0x03, 0xf7}}},
    };

    for (const auto& c : cases)
        EXPECT_EQ (MidiSysex::parseMessages (toBlock (c.block)), c.expected) << c.what;
}

TEST (ParseMessages, RecoversEveryPartOfAMultiPartDump)
{
    // Surrounds a four-part dump with stray bytes before and after; parsing must give back exactly
    // the four parts in order.
    const auto dump = makeDump (halvorn(), "Glass Choir", 2, 4);
    auto block = Bytes{0x00, 0x7f};
    append (block, concat (dump));
    block.push_back (0x12);

    EXPECT_EQ (MidiSysex::parseMessages (toBlock (block)), dump);
}

TEST (StoreMessage, AddressesStoredPartToSlot)
{
    const auto part = makeMinimalDump (halvorn(), "Warm Pad").front();
    // 36 bytes is the smallest valid first part, which the validity test below also relies on.
    ASSERT_EQ (part.size(), 36u);

    for (const auto& model : {halvorn(), delva()})
    {
        // Slot 129 is addressed as {1, 0}. The 6-byte dump header is replaced by the 8-byte store
        // header with command 0x13 and the slot, and the rest of the part is kept, so 36 - 6 - 2 +
        // 8 + 2 gives 38 bytes.
        const auto message = bytesOf (MidiSysex::makePresetDumpMessage (model, part, 129));
        ASSERT_EQ (message.size(), 38u);
        EXPECT_EQ (Bytes (message.begin(), message.begin() + 8),
                   (Bytes{0xf0, 0x3e, model.modelId, 0x00, 0x13, 0x00, 0x01, 0x00}));
        // The part's count, number and data follow unchanged; only the checksum is new.
        EXPECT_EQ (Bytes (message.begin() + 8, message.end() - 2), Bytes (part.begin() + 6, part.end() - 2));
        // The checksum is recomputed over the new header, since the model byte, the command and
        // the address all change the sum.
        EXPECT_EQ (message[36], checksumOf (message));
        EXPECT_EQ (message.back(), 0xf7);
    }
}

TEST (StoreMessage, GrowsEveryPartByTwoBytes)
{
    for (const auto& part : makeDump (delva(), "Long Strings", 3, 5))
    {
        // Every part of a multi-part dump is sent to the same slot; slot 360 becomes {2, 0x67},
        // that is {2, 103}.
        const auto message = bytesOf (MidiSysex::makePresetDumpMessage (delva(), part, 360));
        EXPECT_EQ (message.size(), part.size() + 2);
        EXPECT_EQ (message[6], 0x02);
        EXPECT_EQ (message[7], 0x67);
        EXPECT_EQ (message[message.size() - 2], checksumOf (message));
    }
}

// The kernel's MIDI buffer drops what does not fit in one message; the limit is on the message as
// sent, two bytes longer than the stored part.
TEST (StoreMessage, OnlyPresetsWhosePartsFitOneMessageAreSendable)
{
    const auto withLastPartOf = [] (size_t size)
    {
        DumpLayout layout;
        layout.parts = 3;
        layout.partDataSize = size - 10; // header 8, checksum and F7
        return makeDump (halvorn(), layout);
    };

    const struct
    {
        size_t partSize;
        bool sendable;
    } cases[] = {{130, true}, {4094, true}, {4095, false}, {9000, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.partSize);
        const auto dump = withLastPartOf (c.partSize);
        ASSERT_EQ (dump.back().size(), c.partSize);
        const auto sent = MidiSysex::makePresetDumpMessage (halvorn(), dump.back(), 360);
        // storeMessageSize must predict the built size without building the message.
        EXPECT_EQ (MidiSysex::storeMessageSize (dump.back()), static_cast<size_t> (sent.getRawDataSize()));
        // fitsSendableMessages judges the whole dump, and only its last part is varied here, so
        // that part alone decides the result.
        EXPECT_EQ (MidiSysex::fitsSendableMessages (dump), c.sendable);
        EXPECT_EQ (static_cast<size_t> (sent.getRawDataSize()) <= 4096, c.sendable);
    }

    EXPECT_EQ (MidiSysex::partTooLongReason(),
               "a part longer than 4,096 bytes, more than MIDI can send in one message");
}

TEST (StoreMessage, PartTooShortToHoldAPayloadStaysInBounds)
{
    // Never given by the program (only valid dumps are stored), but must not read past the part.
    const auto message = bytesOf (MidiSysex::makePresetDumpMessage (halvorn(), {0xf0, 0x3e}, 1));
    // A two-byte part gives an 8-byte message and not a larger one.
    EXPECT_EQ (message.size(), 8u);
}

TEST (OverwriteName, FillsWholeFieldAndLeavesTheRest)
{
    // The name takes bytes 10 to 33 of the first part. Shorter names are padded with 0x00, longer
    // ones are cut to 24 characters, and any character outside printable ASCII (the 'Ä', the tab)
    // is written as 0x00, while the rest of the name stays in place.
    const struct
    {
        juce::String name;
        Bytes field;
    } cases[] = {
        {"Bass", padded (ascii ("Bass"))},
        {"", padded ({})},
        {"Exactly twenty-four char", ascii ("Exactly twenty-four char")},
        {"Much longer than twenty-four characters", ascii ("Much longer than twenty-")},
        {juce::String (juce::CharPointer_UTF8 ("\xc3\x84pfel")), padded ({0x00, 'p', 'f', 'e', 'l'})},
        {"Tab\there~", padded ({'T', 'a', 'b', 0x00, 'h', 'e', 'r', 'e', '~'})},
    };

    for (const auto& c : cases)
    {
        // A one-part dump with category 7 and an old name that fills most of the field, so that
        // stale bytes would show if padding were skipped.
        auto part = makeDump (halvorn(), "Previous Name Here", 7, 1).front();
        const auto before = part;
        MidiSysex::overwriteDumpName (halvorn(), part, c.name);

        EXPECT_EQ (Bytes (part.begin() + 10, part.begin() + 34), c.field) << c.name;
        // The first 10 bytes, header and category included, must not change.
        EXPECT_EQ (Bytes (part.begin(), part.begin() + 10), Bytes (before.begin(), before.begin() + 10));
        // The checksum is not recomputed; the store message later computes its own.
        EXPECT_EQ (Bytes (part.begin() + 34, part.end()), Bytes (before.begin() + 34, before.end()))
            << "data and old checksum stay";
    }
}

TEST (OverwriteName, NonAsciiFirstCharacterReadsBackWithoutIt)
{
    auto part = makeMinimalDump (halvorn(), "Old").front();
    MidiSysex::overwriteDumpName (halvorn(), part, juce::String (juce::CharPointer_UTF8 ("\xc3\x84pfel")));
    // readPresetName skips leading non-printable bytes, so the 0x00 left in place of 'Ä' drops out
    // of the name read back.
    EXPECT_EQ (MidiSysex::readPresetName (halvorn(), part.data(), int (part.size())), juce::String ("pfel"));
}

TEST (OverwriteName, PartShorterThanNameFieldIsUntouched)
{
    const auto full = makeMinimalDump (halvorn(), "Keep").front();

    // Any part of fewer than 34 bytes cannot hold the whole name field and must be left as it was.
    for (size_t size : {size_t (0), size_t (10), size_t (33)})
    {
        Bytes part (full.begin(), full.begin() + static_cast<std::ptrdiff_t> (size));
        const auto before = part;
        MidiSysex::overwriteDumpName (halvorn(), part, "New");
        EXPECT_EQ (part, before) << size;
    }

    // Exactly 34 bytes is enough, since the field ends at byte 33.
    Bytes exact (full.begin(), full.begin() + 34);
    MidiSysex::overwriteDumpName (halvorn(), exact, "New");
    EXPECT_EQ (Bytes (exact.begin() + 10, exact.end()), padded (ascii ("New")));
}

namespace
{
// Takes the dump by value, so each case changes only its own copy.
Dump withPart (Dump dump, size_t index, std::function<void (Bytes&)> change)
{
    change (dump[index]);
    return dump;
}
} // namespace

TEST (ValidDump, FollowsPartCountNumberingAndLengthRules)
{
    // makeDump's arguments here are the model, the name, the category and the number of parts, as
    // the category and part-count cases below show.
    const auto three = makeDump (halvorn(), "Three", 4, 3);
    const auto minimal = makeMinimalDump (halvorn(), "Minimal");

    auto tooShortFirst = minimal;
    // Removing one byte leaves the first part at 35, one below the 36-byte minimum.
    tooShortFirst[0].erase (tooShortFirst[0].begin() + 20);
    ASSERT_EQ (tooShortFirst[0].size(), 35u);

    auto secondSaysThird = three;
    // Byte 7 holds the part number, counted from 1.
    secondSaysThird[1][7] = 3;

    auto swapped = three;
    std::swap (swapped[1], swapped[2]);

    const struct
    {
        const char* what;
        Dump dump;
        bool valid;
    } cases[] = {
        {"three parts", three, true},
        {"one 36-byte part", minimal, true},
        {"127 parts", makeDump (halvorn(), "Many", 1, 127), true},
        {"128 parts", makeDump (halvorn(), "Too Many", 1, 128), false},
        {"no parts", {}, false},
        {"first part 35 bytes", tooShortFirst, false},
        {"second part says it is part 3", secondSaysThird, false},
        {"parts out of order", swapped, false},
        {"part missing", Dump (three.begin(), three.begin() + 2), false},
        {"other model", makeDump (delva(), "Delva", 1, 3), false},
        {"part count disagrees", withPart (three, 2, [] (Bytes& p) { p[6] = 4; }), false},
        {"not terminated", withPart (three, 1, [] (Bytes& p) { p.back() = 0x00; }), false},
        {"store command", withPart (three, 0, [] (Bytes& p) { p[4] = 0x13; }), false},
        {"part shorter than a header", withPart (three, 2, [] (Bytes& p) { p.resize (9); }), false},
        {"other device byte is fine", withPart (three, 1, [] (Bytes& p) { p[3] = 0x09; }), true},
        {"wrong checksum is fine", withPart (three, 0, [] (Bytes& p) { p[p.size() - 2] ^= 0x11; }), true},
    };

    for (const auto& c : cases)
        EXPECT_EQ (MidiSysex::isValidPresetDump (halvorn(), c.dump), c.valid) << c.what;
}

TEST (HeaderSignature, ChecksStartModelCommandAndPartNumbers)
{
    // The header of part 2 of a 3-part dump: count in byte 6, number in byte 7.
    const Bytes good{0xf0, 0x3e, 0x2f, 0x00, 0x10, 0x00, 0x03, 0x02, 0x00, 0x00};

    const auto changed = [&good] (size_t index, unsigned char value)
    {
        auto bytes = good;
        bytes[index] = value;
        return bytes;
    };

    const struct
    {
        const char* what;
        Bytes bytes;
        int length;
        bool matches;
    } cases[] = {
        {"good", good, 10, true},
        {"too short", good, 9, false},
        {"no start byte", changed (0, 0x00), 10, false},
        {"other manufacturer", changed (1, 0x3f), 10, false},
        {"other model", changed (2, 0x30), 10, false},
        {"any device byte", changed (3, 0x7f), 10, true},
        {"other command", changed (4, 0x12), 10, false},
        {"byte 5 not checked", changed (5, 0x55), 10, true},
        {"zero parts", changed (6, 0x00), 10, false},
        {"part zero", changed (7, 0x00), 10, false},
        {"last of three", changed (7, 0x03), 10, true},
        {"part beyond count", changed (7, 0x04), 10, false},
    };

    for (const auto& c : cases)
        EXPECT_EQ (MidiSysex::matchesHeaderSignature (halvorn(), c.bytes.data(), c.length), c.matches)
            << c.what;

    // A null pointer fails even with a length that would be enough.
    EXPECT_FALSE (MidiSysex::matchesHeaderSignature (halvorn(), nullptr, 10));
}

TEST (ReadName, TakesFirstRunOfPrintableCharactersTrimmed)
{
    const struct
    {
        const char* what;
        Bytes field;
        std::optional<juce::String> name;
    } cases[] = {
        {"leading zeros skipped", padded (joined ({{0x00, 0x00}, ascii ("Bass")})), juce::String ("Bass")},
        {"ends at DEL", padded (joined ({ascii ("My Pad"), {0x7f}, ascii ("xyz")})), juce::String ("My Pad")},
        {"spaces only", Bytes (24, ' '), juce::String()},
        {"zeros only", padded ({}), std::nullopt},
        {"high bytes only", Bytes (24, 0xc4), std::nullopt},
        {"high byte ends the name", padded (joined ({ascii ("Ab"), {0x80}, ascii ("cd")})),
         juce::String ("Ab")},
        {"high byte skipped before the name", padded (joined ({{0xff}, ascii ("Lead")})),
         juce::String ("Lead")},
        {"surrounding spaces trimmed", padded (ascii ("  Soft Keys   ")), juce::String ("Soft Keys")},
        {"all 24 characters", ascii ("ABCDEFGHIJKLMNOPQRSTUVWX"), juce::String ("ABCDEFGHIJKLMNOPQRSTUVWX")},
        {"tilde is printable", padded (ascii ("~Arp~")), juce::String ("~Arp~")},
    };

    for (const auto& c : cases)
    {
        const auto part = firstPartWithName (c.field);
        EXPECT_EQ (MidiSysex::readPresetName (halvorn(), part.data(), int (part.size())), c.name) << c.what;
    }
}

TEST (ReadName, NeedsAFirstPartThatHoldsTheWholeField)
{
    const auto dump = makeDump (halvorn(), "Name", 1, 2);
    const auto& first = dump[0];

    // 34 bytes is enough; 33 cuts the field, so nothing is read rather than a shortened name.
    EXPECT_EQ (MidiSysex::readPresetName (halvorn(), first.data(), 34), juce::String ("Name"));
    EXPECT_EQ (MidiSysex::readPresetName (halvorn(), first.data(), 33), std::nullopt) << "field cut short";
    EXPECT_EQ (MidiSysex::readPresetName (delva(), first.data(), int (first.size())), std::nullopt)
        << "other model";

    auto second = dump[1];
    // A second part with a valid name field still gives nothing, because only part 1 carries the
    // name.
    std::copy (first.begin() + 10, first.begin() + 34, second.begin() + 10);
    EXPECT_EQ (MidiSysex::readPresetName (halvorn(), second.data(), int (second.size())), std::nullopt)
        << "not the first part";
    EXPECT_EQ (MidiSysex::readPresetName (halvorn(), nullptr, 100), std::nullopt);
}

TEST (ReadCategory, OnlyKnownCategoriesOfFirstParts)
{
    const struct
    {
        int category;
        std::optional<int> expected;
    } cases[] = {{0, 0}, {5, 5}, {18, 18}, {19, std::nullopt}, {0x7f, std::nullopt}, {0xff, std::nullopt}};

    for (const auto& c : cases)
    {
        const auto part = makeDump (delva(), "Cat", c.category, 1).front();
        EXPECT_EQ (MidiSysex::readPresetCategory (delva(), part.data(), int (part.size())), c.expected)
            << c.category;
        // The category is byte 9, so a 10-byte header is all the reader needs; 9 bytes are too
        // few.
        EXPECT_EQ (MidiSysex::readPresetCategory (delva(), part.data(), 10), c.expected)
            << "header is enough";
    }

    const auto dump = makeDump (delva(), "Cat", 3, 2);
    EXPECT_EQ (MidiSysex::readPresetCategory (delva(), dump[0].data(), 9), std::nullopt);
    EXPECT_EQ (MidiSysex::readPresetCategory (halvorn(), dump[0].data(), int (dump[0].size())), std::nullopt);
    auto second = dump[1];
    // A known category in a part other than the first is not taken.
    second[9] = 3;
    EXPECT_EQ (MidiSysex::readPresetCategory (delva(), second.data(), int (second.size())), std::nullopt);
}

TEST (SlotInfo, NamesTheSlotWithTheBankModelByte)
{
    // 0x3e + 0x7d + 0x01 + 0x04 = 0xc0
    EXPECT_EQ (MidiSysex::buildSlotInfoMessage (halvorn(), 5),
               (Bytes{0xf0, 0x3e, 0x7d, 0x00, 0x01, 0x00, 0x00, 0x04, 0x40, 0xf7}));

    // The slots sit on both sides of the bank boundary, and each must match the fixture's own
    // slot-info builder for both models.
    for (int slot : {1, 128, 129, 360})
        for (const auto& model : {halvorn(), delva()})
            EXPECT_EQ (MidiSysex::buildSlotInfoMessage (model, slot), makeSlotInfo (model, slot)) << slot;
}

TEST (MessageMeaning, NamesEachCommandFromTheStartOfItsBytes)
{
    const auto& model = halvorn();
    const auto dumpParts = makeDump (model, "Init", 1, 3);
    // The status is split into two 7-bit bytes, high first, so 0x100 becomes {2, 0}. Only 0 reads
    // as accepted.
    const auto ack = [&model] (int status)
    {
        return bytesOf (MidiSysex::buildRequest (
            model, 0x0f,
            {static_cast<unsigned char> (status >> 7), static_cast<unsigned char> (status & 0x7f)}));
    };

    struct Case
    {
        Bytes bytes;
        int kept; // how much of the start the log kept (-1: all)
        const char* meaning;
    };
    const Case cases[] = {
        {bytesOf (MidiSysex::buildRequest (model, 0x40, {})), -1, "firmware version request"},
        {bytesOf (MidiSysex::buildRequest (model, 0x41, Bytes (12, 0x32))), 16, "firmware version"},
        {bytesOf (MidiSysex::buildRequest (model, 0x20, {0, 0, 2, 0x7f})), -1,
         "slot names request, slots 1-384"},
        {bytesOf (MidiSysex::buildRequest (model, 0x20, {1, 2, 1, 2})), -1, "slot names request, slot 131"},
        {bytesOf (MidiSysex::buildRequest (model, 0x21, {4, 2, 0, 0})), 16, "slot names part 2/4"},
        {bytesOf (MidiSysex::buildRequest (model, 0x12, {1, 0})), -1, "preset dump request, slot 129"},
        {dumpParts[1], 16, "preset dump part 2/3"},
        {bytesOf (MidiSysex::makePresetDumpMessage (model, dumpParts[2], 7)), 16,
         "preset store part 3/3, slot 7"},
        {bytesOf (MidiSysex::buildRequest (model, 0x14, {0, 9})), -1, "preset delete, slot 10"},
        {ack (0), -1, "acknowledgement: accepted"},
        {ack (4), -1, "acknowledgement: refused"},
        {ack (0x100), -1, "acknowledgement: refused"},
        {dumpParts[0], 7, "preset dump part ?/3"},
        {bytesOf (MidiSysex::buildRequest (model, 0x55, {})), -1, ""},
        {Bytes{0x90, 0x3c, 0x40}, -1, ""},
        {Bytes{0xf0, 0x3e}, -1, ""},
        {Bytes{0xf0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7f, 0x00, 0x41, 0xf7}, -1, ""},
    };

    for (const auto& c : cases)
    {
        // kept imitates a log entry that stored only the start of a message; -1 passes the full
        // length.
        const auto kept = c.kept < 0 ? static_cast<int> (c.bytes.size()) : c.kept;
        EXPECT_EQ (MidiSysex::describeMessage (c.bytes.data(), kept), juce::String (c.meaning)) << c.meaning;
    }
}
