/*
 * Compares and fingerprints preset dumps by the content of their parts only, bytes 6 up to the
 * last two, so bytes outside that range do not count. sameContent compares those ranges part by
 * part. fingerprint prefixes each range with its length and hashes the whole with SHA-256, which
 * sha256Hex builds by padding the input and running compress over each 64-byte block.
 */
#include "core/library/PresetContent.h"

#include <array>
#include <cstdint>

namespace PresetContent
{
namespace
{
// The part of a message that describes the preset itself: bytes 6 up to the checksum.
std::pair<const unsigned char*, const unsigned char*> contentOf (const std::vector<unsigned char>& part)
{
    // A part shorter than 8 bytes contributes an empty range; a 10-byte part contributes bytes 6
    // and 7.
    if (part.size() < 8)
        return {part.data(), part.data()};
    return {part.data() + 6, part.data() + part.size() - 2};
}

constexpr std::array<uint32_t, 64> roundConstants{
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

uint32_t rotateRight (uint32_t value, int bits)
{
    // Only called with shifts from 2 to 25, so neither shift here is 0 or 32.
    return (value >> bits) | (value << (32 - bits));
}

void compress (std::array<uint32_t, 8>& state, const unsigned char* block)
{
    std::array<uint32_t, 64> w{};
    // The block is read as sixteen big-endian 32-bit words, then expanded to the 64 words the
    // rounds use.
    for (size_t i = 0; i < 16; ++i)
        w[i] = (uint32_t (block[i * 4]) << 24) | (uint32_t (block[i * 4 + 1]) << 16) |
               (uint32_t (block[i * 4 + 2]) << 8) | uint32_t (block[i * 4 + 3]);
    for (size_t i = 16; i < 64; ++i)
    {
        const auto s0 = rotateRight (w[i - 15], 7) ^ rotateRight (w[i - 15], 18) ^ (w[i - 15] >> 3);
        const auto s1 = rotateRight (w[i - 2], 17) ^ rotateRight (w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }

    auto a = state[0], b = state[1], c = state[2], d = state[3];
    auto e = state[4], f = state[5], g = state[6], h = state[7];
    for (size_t i = 0; i < 64; ++i)
    {
        const auto s1 = rotateRight (e, 6) ^ rotateRight (e, 11) ^ rotateRight (e, 25);
        const auto choice = (e & f) ^ (~e & g);
        const auto t1 = h + s1 + choice + roundConstants[i] + w[i];
        const auto s0 = rotateRight (a, 2) ^ rotateRight (a, 13) ^ rotateRight (a, 22);
        const auto majority = (a & b) ^ (a & c) ^ (b & c);
        const auto t2 = s0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }

    // Adding the working values back into the state chains this block onto the ones before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}
} // namespace

bool sameContent (const Dump& a, const Dump& b)
{
    // Dumps with different part counts differ even if their joined content matches.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        const auto [aStart, aEnd] = contentOf (a[i]);
        const auto [bStart, bEnd] = contentOf (b[i]);
        // Ranges of unequal length differ and equal ones are compared byte by byte, so two parts
        // that differ only in bytes 0 to 5 or in their last two bytes count as the same.
        if (aEnd - aStart != bEnd - bStart || !std::equal (aStart, aEnd, bStart))
            return false;
    }
    return true;
}

juce::String sha256Hex (const std::vector<unsigned char>& bytes)
{
    std::array<uint32_t, 8> state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

    // Padding adds 0x80, zeros up to 56 mod 64, then the bit length big-endian; an empty input
    // gives one 64-byte block and a 56-byte input gives two.
    auto padded = bytes;
    const auto bitLength = static_cast<uint64_t> (bytes.size()) * 8;
    padded.push_back (0x80);
    while (padded.size() % 64 != 56)
        padded.push_back (0);
    for (int shift = 56; shift >= 0; shift -= 8)
        padded.push_back (static_cast<unsigned char> (bitLength >> shift));

    for (size_t offset = 0; offset < padded.size(); offset += 64)
        compress (state, padded.data() + offset);

    juce::String hex;
    for (const auto word : state)
        hex << juce::String::toHexString (static_cast<int> (word)).paddedLeft ('0', 8);
    return hex;
}

juce::String fingerprint (const Dump& dump)
{
    // An empty dump gives an empty string, not the hash of nothing.
    if (dump.empty())
        return {};

    // Each part's length goes first, so that content cannot shift between parts unnoticed.
    std::vector<unsigned char> content;
    for (const auto& part : dump)
    {
        const auto [start, end] = contentOf (part);
        const auto length = static_cast<uint32_t> (end - start);
        // Four big-endian bytes per length; a 10-byte part adds 00 00 00 02, then its two content
        // bytes.
        for (int shift = 24; shift >= 0; shift -= 8)
            content.push_back (static_cast<unsigned char> (length >> shift));
        content.insert (content.end(), start, end);
    }
    return sha256Hex (content);
}
} // namespace PresetContent
