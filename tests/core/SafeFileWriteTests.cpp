/*
 * Tests how files are written so that a target holds either its whole old content or its whole new
 * one: `writeFileSafely` for replacing, `writeNewFileSafely` and `PendingFile` for names that must
 * still be free. Failures are forced with a file size limit run through `runWithFileSizeLimit`,
 * with impossible targets, a read-only folder and a fault hook on folder syncing. After each write
 * the folder's full listing is compared, which shows whether a temporary file was left behind.
 * Permission bits of a replaced file and of a fresh one are checked too.
 */
#include "FileSizeLimit.h"
#include "TempFolder.h"

#include "DumpFixtures.h"
#include "core/library/PresetFiles.h"
#include "core/library/SafeFileWrite.h"
#include "core/models/HalvornModel.h"
#include "core/protocol/MidiSysex.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using DumpFixtures::Bytes;
using DumpFixtures::readBytes;
using DumpFixtures::writeBytes;

namespace
{
// Deterministic bytes; a different seed gives different content, so old and new data can be told
// apart. The cast wraps modulo 256: seed 7 gives 7, 38, 69, 100, and so on.
Bytes pattern (size_t size, unsigned char seed)
{
    Bytes bytes (size);

    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char> (seed + i * 31);

    return bytes;
}

// Everything in the folder, hidden files included: a leftover temporary file shows up here.
juce::StringArray entriesOf (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (entry.getFileName());

    names.sort (false);
    return names;
}

mode_t modeOf (const juce::File& file)
{
    struct stat info;
    // Only the permission bits are kept, by masking with 07777; a file that cannot be stat'ed
    // gives 0.
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// File size limit in bytes, passed to `runWithFileSizeLimit` for the full-disk cases.
constexpr rlim_t kDiskLimit = 1024;
} // namespace

TEST (SafeFileWrite, WritesOrReplacesTheWholeContent)
{
    const struct
    {
        // No previous size means no file exists before the write; the cases cover empty writes,
        // shrinking from 5000 bytes to 17 and growing to 1 MiB.
        std::optional<size_t> previousSize;
        size_t size;
    } cases[] = {{std::nullopt, 300}, {std::nullopt, 0}, {10, 3000}, {5000, 17}, {200, 0}, {64, 1 << 20}};

    for (const auto& c : cases)
    {
        TempFolder folder;
        const auto target = folder / "Preset.syx";

        if (c.previousSize)
        {
            ASSERT_TRUE (writeBytes (target, pattern (*c.previousSize, 7)));
        }

        const auto data = pattern (c.size, 99);
        EXPECT_TRUE (writeFileSafely (target, data.data(), data.size())) << c.size;
        EXPECT_EQ (readBytes (target), data) << c.size;
        EXPECT_TRUE (target.existsAsFile());
        EXPECT_EQ (entriesOf (folder.get()), juce::StringArray ("Preset.syx")) << "no temporary file left";
    }
}

TEST (SafeFileWrite, FullDiskLeavesTargetUntouched)
{
    const struct
    {
        // A write of exactly the limit succeeds and one byte more fails; the existing 500-byte
        // file does not count against it.
        bool existed;
        size_t size;
        bool written;
    } cases[] = {
        {true, 800, true},   {true, kDiskLimit, true}, {true, kDiskLimit + 1, false},
        {true, 3000, false}, {false, 3000, false},     {false, 1000, true},
    };

    for (const auto& c : cases)
    {
        TempFolder folder;
        const auto target = folder / "Preset.syx";
        const auto previous = pattern (500, 1);

        if (c.existed)
        {
            ASSERT_TRUE (writeBytes (target, previous));
        }

        const auto data = pattern (c.size, 200);
        const auto result = runWithFileSizeLimit (
            kDiskLimit, [&] { return writeFileSafely (target, data.data(), data.size()); });

        // An empty result means the child did not finish normally, so there is no result to check.
        ASSERT_TRUE (result.has_value()) << "child did not finish normally";
        EXPECT_EQ (*result, c.written) << c.size;

        if (c.written)
        {
            EXPECT_EQ (readBytes (target), data) << c.size;
        }
        else if (c.existed)
        {
            EXPECT_EQ (readBytes (target), previous) << c.size;
        }
        else
        {
            EXPECT_FALSE (target.exists()) << c.size;
        }

        // After a failed write the folder must look as before: the old file if there was one, else
        // nothing at all.
        const auto expected =
            (c.written || c.existed) ? juce::StringArray ("Preset.syx") : juce::StringArray();
        EXPECT_EQ (entriesOf (folder.get()), expected) << "temporary file removed, size " << c.size;
    }
}

TEST (SafeFileWrite, FullDiskReallyCutsPlainWritesShort)
{
    // Makes sure the limit bites, so that the test above is not passing for another reason.
    TempFolder folder;
    const auto target = folder / "plain.bin";
    const auto data = pattern (3000, 3);

    const auto result = runWithFileSizeLimit (kDiskLimit,
                                              [&]
                                              {
                                                  // A plain write straight to the target, with no
                                                  // temporary file in between.
                                                  const int fd = ::open (target.getFullPathName().toRawUTF8(),
                                                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
                                                  const auto written = ::write (fd, data.data(), data.size());
                                                  ::close (fd);
                                                  // Under the limit the write stops short at exactly
                                                  // kDiskLimit bytes rather than failing outright.
                                                  return written == static_cast<ssize_t> (kDiskLimit);
                                              });

    ASSERT_EQ (result, std::optional<bool> (true));
    // A plain write leaves a cut-short target behind, which is what the safe write must avoid.
    EXPECT_EQ (target.getSize(), static_cast<juce::int64> (kDiskLimit));
}

TEST (SafeFileWrite, FailsWhereNothingCanBeWritten)
{
    TempFolder folder;
    ASSERT_TRUE (writeBytes (folder / "plain file", pattern (10, 0)));
    const auto folderTarget = folder / "Folder.syx";
    ASSERT_TRUE (folderTarget.createDirectory().wasOk());
    ASSERT_TRUE (writeBytes (folderTarget.getChildFile ("inside.syx"), pattern (10, 0)));

    // A missing parent folder, a parent that is a plain file, a target that is itself a folder,
    // and a default-constructed file with an empty path.
    const juce::File targets[] = {
        (folder / "missing").getChildFile ("Preset.syx"),
        (folder / "plain file").getChildFile ("Preset.syx"),
        folderTarget,
        juce::File(),
    };

    const auto data = pattern (100, 5);

    for (const auto& target : targets)
        EXPECT_FALSE (writeFileSafely (target, data.data(), data.size())) << target.getFullPathName();

    // The failed writes must not touch the folder in the way or what it holds, and must leave no
    // temporary file.
    EXPECT_TRUE (folderTarget.isDirectory());
    EXPECT_EQ (entriesOf (folder.get()), juce::StringArray ("Folder.syx", "plain file"));
    EXPECT_EQ (entriesOf (folderTarget), juce::StringArray ("inside.syx"));
}

TEST (SafeFileWrite, FailsInReadOnlyFolder)
{
    // Permission bits do not stop root, so the write would succeed and the test would prove
    // nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";

    TempFolder folder;
    const auto target = folder / "Preset.syx";
    const auto previous = pattern (40, 0);
    ASSERT_TRUE (writeBytes (target, previous));
    ASSERT_EQ (::chmod (folder.get().getFullPathName().toRawUTF8(), 0555), 0);

    const auto data = pattern (100, 5);
    EXPECT_FALSE (writeFileSafely (target, data.data(), data.size()));
    ::chmod (folder.get().getFullPathName().toRawUTF8(), 0755);
    EXPECT_EQ (readBytes (target), previous);
}

TEST (SafeFileWrite, KeepsPermissionsOfReplacedFile)
{
    TempFolder folder;
    const auto target = folder / "Preset.syx";
    ASSERT_TRUE (writeBytes (target, pattern (10, 0)));
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0640), 0);

    const auto data = pattern (20, 1);
    // The `MemoryBlock` overload is expected to keep the replaced file's 0640 as well.
    ASSERT_TRUE (writeFileSafely (target, juce::MemoryBlock (data.data(), data.size())));
    EXPECT_EQ (modeOf (target), mode_t (0640));

    // The umask can only be read by setting it, so it is put back at once. A fresh file gets 0666
    // minus the mask, e.g. 0644 under umask 022.
    const auto mask = ::umask (0);
    ::umask (mask);
    const auto fresh = folder / "Fresh.syx";
    ASSERT_TRUE (writeFileSafely (fresh, data.data(), data.size()));
    EXPECT_EQ (modeOf (fresh), mode_t (0666 & ~mask));
}

TEST (SafeFileWrite, RenamingAPresetOnAFullDiskKeepsTheOldFile)
{
    TempFolder folder;
    const auto& model = HalvornData::getDeviceInfo();
    DumpFixtures::DumpLayout layout;
    layout.name = "Big";
    layout.parts = 8; // about a kilobyte: more than the disk takes
    const auto original = DumpFixtures::concat (DumpFixtures::makeDump (model, layout));
    ASSERT_GT (original.size(), kDiskLimit);
    const auto file = folder / "Big.syx";
    ASSERT_TRUE (writeBytes (file, original));

    // The rename writes over its own source, so failing under the limit must leave the original
    // bytes and no other entry.
    const auto result = runWithFileSizeLimit (
        kDiskLimit, [&] { return MidiSysex::rewritePresetFile (model, file, file, "Bigger"); });

    ASSERT_TRUE (result.has_value());
    EXPECT_FALSE (*result);
    EXPECT_EQ (readBytes (file), original);
    EXPECT_EQ (entriesOf (folder.get()), juce::StringArray ("Big.syx"));
}

TEST (SafeFileWrite, AFileIsSavedOnlyOnceItsFolderIsSynced)
{
    TempFolder temp;
    const auto target = temp / "Pad.syx";
    const juce::String data ("preset");

    // The fault makes syncing the test's folder fail; it is cleared before the second write, so
    // that write succeeding shows the sync was the only cause.
    setFolderSyncFault ([&] (const juce::File& folder) { return folder == temp.get(); });
    const auto saved = writeFileSafely (target, data.toRawUTF8(), data.getNumBytesAsUTF8());
    setFolderSyncFault ({});

    EXPECT_FALSE (saved) << "its name might not survive a crash";
    EXPECT_TRUE (writeFileSafely (target, data.toRawUTF8(), data.getNumBytesAsUTF8()));
}

// A file meant to be new takes its name only while no other file has it: one that appeared since
// the name was chosen (another window saving into the folder) is never replaced.
TEST (SafeFileWrite, ANewFileNeverReplacesOneThatAppearedMeanwhile)
{
    TempFolder temp;
    const auto data = pattern (300, 9);
    const auto other = pattern (40, 1);
    const auto taken = temp / "Taken.syx";
    writeBytes (taken, other);

    EXPECT_EQ (writeNewFileSafely (taken, data.data(), data.size()), NewFile::nameTaken);
    EXPECT_EQ (readBytes (taken), other);
    EXPECT_EQ (entriesOf (temp.get()), juce::StringArray ("Taken.syx")) << "no temporary file is left";

    EXPECT_EQ (writeNewFileSafely (temp / "Free.syx", data.data(), data.size()), NewFile::written);
    EXPECT_EQ (readBytes (temp / "Free.syx"), data);

    // The same file can still take another name after finding the first one taken.
    PendingFile pending (taken, data.data(), data.size());
    // The pending file is synced once and then offered under two names in turn.
    ASSERT_TRUE (pending.sync());
    EXPECT_EQ (pending.putInPlaceAsNew (taken), NewFile::nameTaken);
    // After `nameTaken`, the same pending data still goes into place under a free name, and the
    // taken file keeps its own bytes.
    EXPECT_EQ (pending.putInPlaceAsNew (temp / "Taken(2).syx"), NewFile::written);
    EXPECT_EQ (readBytes (temp / "Taken(2).syx"), data);
    EXPECT_EQ (readBytes (taken), other);
}
