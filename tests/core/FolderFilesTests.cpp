#include "DumpFixtures.h"
#include "TempFolder.h"

#include "core/FolderFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using DumpFixtures::Bytes;
using DumpFixtures::writeBytes;
using FolderFiles::ReadResult;

TEST (FolderFiles, ReadsUpToALimit)
{
    TempFolder folder;
    const Bytes hundred (100, 0x5a);
    ASSERT_TRUE (writeBytes (folder / "hundred", hundred));
    ASSERT_TRUE (writeBytes (folder / "empty", {}));
    ASSERT_TRUE ((folder / "dir").createDirectory().wasOk());
    ASSERT_EQ (::mkfifo ((folder / "pipe").getFullPathName().toRawUTF8(), 0644), 0);

    const struct
    {
        const char* what;
        juce::File file;
        size_t limit;
        ReadResult result;
        Bytes bytes;
    } cases[] = {
        {"under the limit", folder / "hundred", 1000, ReadResult::ok, hundred},
        {"at the limit", folder / "hundred", 100, ReadResult::ok, hundred},
        {"over the limit", folder / "hundred", 99, ReadResult::tooLarge, {}},
        {"empty", folder / "empty", 0, ReadResult::ok, {}},
        {"missing", folder / "missing", 1000, ReadResult::unreadable, {}},
        {"folder", folder / "dir", 1000, ReadResult::unreadable, {}},
        {"pipe", folder / "pipe", 1000, ReadResult::unreadable, {}},
        // Reports no size at all, so only the capped read can tell it is too large.
        {"grows past its size", juce::File ("/proc/self/maps"), 100, ReadResult::tooLarge, {}},
    };

    for (const auto& c : cases)
    {
        Bytes bytes{0x01};
        EXPECT_EQ (FolderFiles::readFileUpTo (c.file, c.limit, bytes), c.result) << c.what;
        EXPECT_EQ (bytes, c.bytes) << c.what;
    }
}
