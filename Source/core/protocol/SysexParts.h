#pragma once

#include "core/models/DeviceRecords.h"

#include <cstddef>
#include <cstring>

// Building blocks shared by the message codec and the library scan, which checks files in place
// without copying their messages.
namespace SysexParts
{
constexpr size_t kMaxDumpParts = 127;

// Calls onMessage (start, size) for each complete F0 ... F7 message in order, any F0 inside a message
// kept as data; stops early when onMessage returns false. An unterminated message at the end is
// dropped.
template <typename OnMessage>
void forEachMessage (const unsigned char* data, size_t size, OnMessage&& onMessage)
{
    size_t position = 0;

    while (position < size)
    {
        const auto* start =
            static_cast<const unsigned char*> (std::memchr (data + position, 0xf0, size - position));

        if (start == nullptr)
            return;

        const auto startIndex = static_cast<size_t> (start - data);
        const auto* end =
            static_cast<const unsigned char*> (std::memchr (start + 1, 0xf7, size - startIndex - 1));

        if (end == nullptr)
            return;

        const auto length = static_cast<size_t> (end - start) + 1;

        if (!onMessage (start, length))
            return;

        position = startIndex + length;
    }
}

// Rule for one part of a dump of `count` parts: a dump part of the model, numbered `position`
// (1-based) and terminated by F7.
bool isValidDumpPart (const DeviceInfo& model, const unsigned char* data, size_t size, size_t position,
                      size_t count);

// The shortest first part that holds the whole name field, its checksum and F7.
size_t minFirstPartSize (const DeviceInfo& model);

// True when every complete message in the bytes ends with the checksum of its own bytes.
bool checksumsMatch (const unsigned char* data, size_t size);

// Same answer as isValidPresetDump (parseMessages (bytes)), without copying any message.
bool holdsExactlyOneDump (const DeviceInfo& model, const unsigned char* data, size_t size);
} // namespace SysexParts
