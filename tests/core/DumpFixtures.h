#pragma once

// Realistic preset dumps and bank files for tests, built independently of the code under test:
// multi-part dumps of a few hundred bytes with a name, a category and 7-bit preset data.

#include "core/models/DeviceRecords.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace DumpFixtures
{
using Bytes = std::vector<unsigned char>;
using Dump = std::vector<Bytes>;

// Sum of bytes 1 to n-3, masked to 7 bits.
inline unsigned char checksumOf (const Bytes& message)
{
    unsigned int sum = 0;

    for (size_t i = 1; i + 2 < message.size(); ++i)
        sum += message[i];

    return static_cast<unsigned char> (sum & 0x7f);
}

inline void finish (Bytes& message)
{
    message.push_back (0x00);
    message.push_back (0xf7);
    message[message.size() - 2] = checksumOf (message);
}

// Deterministic 7-bit preset data, different for every seed.
inline Bytes presetData (size_t count, uint32_t seed)
{
    Bytes data;
    data.reserve (count);
    uint32_t state = seed * 2654435761u + 12345u;

    for (size_t i = 0; i < count; ++i)
    {
        state = state * 1664525u + 1013904223u;
        data.push_back (static_cast<unsigned char> ((state >> 24) & 0x7f));
    }

    return data;
}

// The raw name field: the name's bytes, then zeros up to the model's name length.
inline Bytes nameField (const DeviceInfo& model, const std::string& name)
{
    Bytes field (static_cast<size_t> (model.nameLength), 0x00);

    for (size_t i = 0; i < name.size() && i < field.size(); ++i)
        field[i] = static_cast<unsigned char> (name[i]);

    return field;
}

// One dump part: F0, manufacturer, model, device, 10, 00, count, number, body, checksum, F7.
inline Bytes makePart (const DeviceInfo& model, int count, int number, const Bytes& body)
{
    Bytes part{0xf0,
               model.manufacturerId,
               model.modelId,
               model.deviceId,
               0x10,
               0x00,
               static_cast<unsigned char> (count),
               static_cast<unsigned char> (number)};
    part.insert (part.end(), body.begin(), body.end());
    finish (part);
    return part;
}

struct DumpLayout
{
    std::string name = "Init";
    int category = 1;
    int parts = 3;
    size_t firstDataSize = 96; // preset data after the name field in part 1
    size_t partDataSize = 120; // preset data in every later part
    uint32_t seed = 1;
    Bytes rawNameField = {}; // when not empty, used instead of the name
};

// A complete dump: part 1 holds byte 8 (00), the category in byte 9, the name field and data.
inline Dump makeDump (const DeviceInfo& model, const DumpLayout& layout)
{
    Dump dump;

    for (int number = 1; number <= layout.parts; ++number)
    {
        Bytes body;

        if (number == 1)
        {
            body.push_back (0x00);
            body.push_back (static_cast<unsigned char> (layout.category));
            const auto field =
                layout.rawNameField.empty() ? nameField (model, layout.name) : layout.rawNameField;
            body.insert (body.end(), field.begin(), field.end());
        }

        const auto data = presetData (number == 1 ? layout.firstDataSize : layout.partDataSize,
                                      layout.seed * 131u + static_cast<uint32_t> (number));
        body.insert (body.end(), data.begin(), data.end());
        dump.push_back (makePart (model, layout.parts, number, body));
    }

    return dump;
}

inline Dump makeDump (const DeviceInfo& model, const std::string& name, int category = 1, int parts = 3)
{
    DumpLayout layout;
    layout.name = name;
    layout.category = category;
    layout.parts = parts;
    layout.seed = static_cast<uint32_t> (std::hash<std::string>{}(name));
    return makeDump (model, layout);
}

// The smallest valid one-part dump: 36 bytes, name field filling it to the checksum.
inline Dump makeMinimalDump (const DeviceInfo& model, const std::string& name, int category = 1)
{
    DumpLayout layout;
    layout.name = name;
    layout.category = category;
    layout.parts = 1;
    layout.firstDataSize = 0;
    return makeDump (model, layout);
}

// The slot-info message of bank files: F0, manufacturer, 7D, 00, 01, 00, bank, index, checksum, F7.
inline Bytes makeSlotInfo (const DeviceInfo& model, int slot)
{
    const auto zeroBased = static_cast<unsigned int> (slot - 1);
    Bytes message{0xf0,
                  model.manufacturerId,
                  0x7d,
                  0x00,
                  0x01,
                  0x00,
                  static_cast<unsigned char> ((zeroBased >> 7) & 7),
                  static_cast<unsigned char> (zeroBased & 0x7f)};
    finish (message);
    return message;
}

inline Bytes concat (const Dump& dump)
{
    Bytes bytes;

    for (const auto& part : dump)
        bytes.insert (bytes.end(), part.begin(), part.end());

    return bytes;
}

inline void append (Bytes& to, const Bytes& bytes)
{
    to.insert (to.end(), bytes.begin(), bytes.end());
}

inline Bytes joined (std::initializer_list<Bytes> pieces)
{
    Bytes all;

    for (const auto& piece : pieces)
        append (all, piece);

    return all;
}

inline juce::MemoryBlock toBlock (const Bytes& bytes)
{
    return juce::MemoryBlock (bytes.data(), bytes.size());
}

inline Bytes fromBlock (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const unsigned char*> (block.getData());
    return Bytes (data, data + block.getSize());
}

inline bool writeBytes (const juce::File& file, const Bytes& bytes)
{
    file.deleteFile();
    return bytes.empty() ? file.create().wasOk() : file.appendData (bytes.data(), bytes.size());
}

inline Bytes readBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return fromBlock (block);
}
} // namespace DumpFixtures
