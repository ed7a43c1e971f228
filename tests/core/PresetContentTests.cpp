/*
 * Checks PresetContent in two ways: sha256Hex against the standard digests of known inputs, and
 * sameContent and fingerprint, which must agree on which changes to a dump count. A three-part
 * dump is altered one byte at a time. Bytes before index 6 and each part's checksum are ignored,
 * while a part count byte, a data byte or a dropped part make the content differ.
 */
#include "DumpFixtures.h"

#include "core/library/PresetContent.h"
#include "core/models/HalvornModel.h"

#include <gtest/gtest.h>

TEST (PresetContent, Sha256MatchesTheStandardVectors)
{
    const struct
    {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (PresetContent::sha256Hex ({c.input.begin(), c.input.end()}), c.digest) << c.input;
}

// The header, the slot address and the checksum do not count; everything from byte 6 on does.
TEST (PresetContent, ComparesBytesSixUpToTheChecksum)
{
    const auto& model = HalvornData::getDeviceInfo();
    // Category 2 and three parts, so changed(2, ...) touches the last part.
    const auto dump = DumpFixtures::makeDump (model, "Pad", 2, 3);

    // Returns a copy with the lowest bit of one byte flipped, so exactly one byte differs.
    const auto changed = [&dump] (size_t part, size_t byte)
    {
        auto copy = dump;
        copy[part][byte] ^= 0x01;
        return copy;
    };
    auto fewerParts = dump;
    fewerParts.pop_back();

    const struct
    {
        const char* what;
        DumpFixtures::Dump other;
        bool same;
    } cases[] = {
        {"itself", dump, true},
        {"another device byte", changed (0, 3), true},
        {"another byte 5", changed (1, 5), true},
        {"another checksum", changed (2, dump[2].size() - 2), true},
        {"a part count", changed (0, 6), false},
        {"a data byte of the last part", changed (2, 20), false},
        {"a part fewer", fewerParts, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (PresetContent::sameContent (dump, c.other), c.same);
        EXPECT_EQ (PresetContent::fingerprint (dump) == PresetContent::fingerprint (c.other), c.same);
    }
    // An empty dump yields no fingerprint at all.
    EXPECT_TRUE (PresetContent::fingerprint ({}).isEmpty());
}
