/*
 * Checks the folder file helpers against a real temporary folder. It covers a capped read that
 * reports ok, too large or unreadable, and child names that cannot leave their folder. It also
 * covers free sibling names, the preset size limit for reading and listing, and the removal of
 * temporary files left by unfinished writes. Each test builds its own files first, including a
 * named pipe and a sparse file, so special file types are covered as well as regular ones.
 */
#include "DumpFixtures.h"
#include "TempFolder.h"

#include "core/platform/FolderFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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
    // A named pipe must come back unreadable rather than be read as if it were a regular file.
    ASSERT_EQ (::mkfifo ((folder / "pipe").getFullPathName().toRawUTF8(), 0644), 0);

    const struct
    {
        const char* what;
        juce::File file;
        // The limit is inclusive: the 100-byte file passes with 100 and is refused with 99.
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
        // The buffer starts non-empty, so each case also proves the output is replaced. After any
        // refusal it ends empty and never keeps the 0x01.
        Bytes bytes{0x01};
        EXPECT_EQ (FolderFiles::readFileUpTo (c.file, c.limit, bytes), c.result) << c.what;
        EXPECT_EQ (bytes, c.bytes) << c.what;
    }
}

TEST (FolderFiles, NamesStayInsideTheirFolder)
{
    TempFolder folder;
    // A leading tilde or slash could make a name point outside the folder. childFile keeps every
    // one of these inside, dropping only the leading slash from the name.
    for (const auto* name : {"Pad.syx", "~Pad.syx", "~", "~root", "/Pad.syx"})
    {
        SCOPED_TRACE (name);
        const auto file = FolderFiles::childFile (folder.get(), name);
        EXPECT_EQ (file.getParentDirectory(), folder.get());
        EXPECT_EQ (file.getFileName(), juce::String (name).trimCharactersAtStart ("/"));
    }

    ASSERT_TRUE (writeBytes (FolderFiles::childFile (folder.get(), "~Pad.syx"), {1}));
    ASSERT_TRUE (writeBytes (FolderFiles::childFile (folder.get(), "~Pad(2).syx"), {2}));
    // With ~Pad.syx and ~Pad(2).syx taken, the next free name is ~Pad(3).syx. A name not yet used
    // comes back unchanged.
    EXPECT_EQ (FolderFiles::nonexistentSibling (FolderFiles::childFile (folder.get(), "~Pad.syx")),
               FolderFiles::childFile (folder.get(), "~Pad(3).syx"));
    EXPECT_EQ (FolderFiles::nonexistentSibling (folder / "Free.syx"), folder / "Free.syx");
}

// A file over the preset limit is neither read whole nor listed; a sparse file costs no disk.
TEST (FolderFiles, PresetFilesAreReadOnlyUpToTheLimit)
{
    TempFolder folder;
    const auto huge = folder / "Huge.syx";
    ASSERT_TRUE (writeBytes (huge, {0xf0}));
    // The file grows to maxPresetFileSize + 1 bytes, the smallest size that must be refused.
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(),
                           static_cast<off_t> (FolderFiles::maxPresetFileSize + 1)),
               0);
    ASSERT_TRUE (writeBytes (folder / "Small.syx", {0xf0, 0xf7}));

    Bytes bytes{1};
    // The oversized file is refused and the buffer emptied, rather than a truncated prefix being
    // returned.
    EXPECT_FALSE (FolderFiles::readWholeFile (huge, bytes));
    EXPECT_TRUE (bytes.empty());

    juce::StringArray listed;
    // Huge.syx is skipped entirely, not passed on with partial bytes.
    FolderFiles::forEachFile (folder.get(), "*.syx",
                              [&] (const juce::String& name, const unsigned char*, size_t)
                              { listed.add (name); });
    EXPECT_EQ (listed, juce::StringArray ("Small.syx"));
}

// Temporary files of a write that never finished: gone once their writer is gone or they are old;
// a write in progress (its writer running, the file fresh) is left alone.
TEST (FolderFiles, TemporaryFilesLeftByACrashAreRemoved)
{
    TempFolder folder;
    // The in-progress and stale files both carry this process's id, so only their age tells them
    // apart.
    const auto own = juce::String (::getpid());
    const auto deadWriter = folder / ".tessary-999999999-1-2.tmp";
    const auto inProgress = folder / (".tessary-" + own + "-1-2.tmp");
    const auto stale = folder / (".tessary-" + own + "-3-4.tmp");
    const auto notOurs = folder / ".other-999999999-1-2.tmp";
    for (const auto& file : {deadWriter, inProgress, stale, notOurs})
        ASSERT_TRUE (writeBytes (file, {1}));
    // An hour-old modification time makes the file count as old even though its writer is still
    // running.
    ASSERT_TRUE (
        stale.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));

    // Exactly two files go: the dead writer's and the stale one. A file without the .tessary-
    // prefix is left alone even though its name has the same shape.
    EXPECT_EQ (FolderFiles::removeStaleTemporaryFiles (folder.get()), 2);
    EXPECT_FALSE (deadWriter.exists() || stale.exists());
    EXPECT_TRUE (inProgress.exists() && notOurs.exists());
}
