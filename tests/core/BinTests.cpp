#include "DumpFixtures.h"
#include "PrivateTrash.h"

#include "core/library/Bin.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using DumpFixtures::Bytes;
using DumpFixtures::readBytes;
using DumpFixtures::writeBytes;

namespace
{
// The environment is created once on first call; GoogleTest takes ownership of it and sets it up
// before the first test runs.
PrivateTrash& privateTrash()
{
    static auto* const environment =
        static_cast<PrivateTrash*> (::testing::AddGlobalTestEnvironment (new PrivateTrash));
    return *environment;
}

// Registered before main runs, so that it is set up before the first test.
[[maybe_unused]] const auto& registered = privateTrash();

// These bytes are sysex-framed, starting with 0xf0 and ending with 0xf7, and every preset file in
// these tests is written with them.
const Bytes kContent{0xf0, 0x3e, 0x01, 0x02, 0xf7};

// A library folder on the private home's file system, and no trash yet.
class BinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (privateTrash().isPrivate()) << "GIO was used before the private home was set up";
        // Removing the trash first means that creating it is part of what moveToBin must do.
        trash().deleteRecursively();
        ASSERT_FALSE (trash().exists());
        ASSERT_TRUE (library.createDirectory().wasOk());
    }

    void TearDown() override
    {
        // Write access is restored recursively so the folder can be deleted after a test has made
        // it read-only.
        library.setReadOnly (false, true);
        library.deleteRecursively();
        trash().deleteRecursively();
    }

    static juce::File trash() { return privateTrash().trashFolder(); }

    juce::File preset (const juce::String& name, const juce::File& folder)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (writeBytes (file, kContent));
        return file;
    }

    juce::File preset (const juce::String& name) { return preset (name, library); }

    // The original paths the trash records, unescaped.
    static juce::StringArray recordedPaths()
    {
        juce::StringArray paths;

        // Each Path= value after the first '=' is URI-unescaped with GLib, and the returned string
        // is freed with g_free. The paths are sorted so that comparisons do not depend on the
        // order of the records.
        for (const auto& info :
             trash().getChildFile ("info").findChildFiles (juce::File::findFiles, false, "*.trashinfo"))
        {
            juce::StringArray lines;
            lines.addLines (info.loadFileAsString());

            for (const auto& line : lines)
            {
                if (line.startsWith ("Path="))
                {
                    auto* path = g_uri_unescape_string (
                        line.fromFirstOccurrenceOf ("=", false, false).toRawUTF8(), nullptr);
                    paths.add (juce::String (juce::CharPointer_UTF8 (path)));
                    g_free (path);
                }
            }
        }

        paths.sort (false);
        return paths;
    }

    static juce::StringArray trashedFiles()
    {
        juce::StringArray names;

        for (const auto& file :
             trash().getChildFile ("files").findChildFiles (juce::File::findFiles, false, "*"))
            names.add (file.getFileName());

        names.sort (false);
        return names;
    }

    // A UUID in the folder name keeps each test's library apart inside the shared private home.
    juce::File library = privateTrash().home().getChildFile ("Library " + juce::Uuid().toDashedString());
};
} // namespace

// The file name contains spaces and parentheses, and the record file is named after the trashed
// file plus .trashinfo.
TEST_F (BinTest, MovesIntoATrashThatDoesNotExistYetAndRecordsWhereFrom)
{
    const auto file = preset ("042_Warm Pad (old).syx");

    ASSERT_TRUE (Bin::moveToBin (file));

    EXPECT_FALSE (file.exists());
    EXPECT_EQ (trashedFiles(), juce::StringArray ("042_Warm Pad (old).syx"));
    EXPECT_EQ (readBytes (trash().getChildFile ("files/042_Warm Pad (old).syx")), kContent);
    EXPECT_EQ (recordedPaths(), juce::StringArray (file.getFullPathName()));

    const auto info = trash().getChildFile ("info/042_Warm Pad (old).syx.trashinfo").loadFileAsString();
    EXPECT_TRUE (info.startsWith ("[Trash Info]"));
    EXPECT_TRUE (info.contains ("\nDeletionDate="));
}

// Two files both named Pad.syx, from different folders, must both end up in files and both
// original paths must be recorded.
TEST_F (BinTest, KeepsBothFilesOfTheSameName)
{
    const auto other = library.getChildFile ("other");
    ASSERT_TRUE (other.createDirectory().wasOk());
    const auto first = preset ("Pad.syx");
    const auto second = preset ("Pad.syx", other);

    EXPECT_TRUE (Bin::moveToBin (first));
    EXPECT_TRUE (Bin::moveToBin (second));

    juce::StringArray originals (first.getFullPathName(), second.getFullPathName());
    originals.sort (false);
    EXPECT_EQ (trashedFiles().size(), 2);
    EXPECT_EQ (recordedPaths(), originals);
}

// Replacing the trash path with a plain file stops the trash from being created. A read-only
// library folder stops the file from being removed from it.
TEST_F (BinTest, WhatCannotBeMovedStaysAndReportsFalse)
{
    const auto runningAsRoot = ::geteuid() == 0;

    const struct
    {
        const char* what;
        bool blockTrash;
        bool readOnlyFolder;
    } cases[] = {
        {"the trash cannot be made", true, false},
        {"the folder is read-only", false, true},
    };

    for (const auto& c : cases)
    {
        // Permissions do not hold the superuser back.
        if (c.readOnlyFolder && runningAsRoot)
            continue;

        const auto file = preset ("Keep.syx");

        if (c.blockTrash)
        {
            ASSERT_TRUE (trash().getParentDirectory().createDirectory().wasOk());
            ASSERT_TRUE (trash().replaceWithText ("not a folder"));
        }

        if (c.readOnlyFolder)
        {
            // Mode 0555 removes write permission from the library folder.
            ASSERT_EQ (::chmod (library.getFullPathName().toRawUTF8(), 0555), 0);
        }

        EXPECT_FALSE (Bin::moveToBin (file)) << c.what;
        EXPECT_EQ (readBytes (file), kContent) << c.what;
        EXPECT_TRUE (trashedFiles().isEmpty()) << c.what;
        EXPECT_TRUE (recordedPaths().isEmpty()) << c.what << ": no record of a file that stayed";

        ::chmod (library.getFullPathName().toRawUTF8(), 0755);
        // deleteRecursively clears a trash folder, and deleteFile removes the plain file left by
        // the blocking case.
        trash().deleteRecursively();
        trash().deleteFile();
    }
}

// A nonexistent file and a default-constructed File both report false.
TEST_F (BinTest, NothingToMove)
{
    EXPECT_FALSE (Bin::moveToBin (library.getChildFile ("missing.syx")));
    EXPECT_FALSE (Bin::moveToBin (juce::File()));
}

// File a is listed twice, so its first entry moves and its second lands in notMoved because the
// file is already gone. Both lists keep the input order.
TEST_F (BinTest, MovingSeveralSaysWhichStayed)
{
    const auto a = preset ("A.syx");
    const auto missing = library.getChildFile ("missing.syx");
    const auto b = preset ("B.syx");

    const auto result = Bin::moveToBin (juce::Array<juce::File> ({a, missing, b, a}));

    EXPECT_EQ (result.moved, juce::Array<juce::File> ({a, b}));
    EXPECT_EQ (result.notMoved, juce::Array<juce::File> ({missing, a})) << "moved once only";
    EXPECT_EQ (trashedFiles(), juce::StringArray ("A.syx", "B.syx"));
}

// The singular "preset" is used only for a count of 1, so 0 is plural. The bracketed part appears
// only when notMoved is above zero.
TEST (BinStatus, CountsWhatMovedAndWhatStayed)
{
    const struct
    {
        int moved;
        int notMoved;
        const char* text;
    } cases[] = {
        {1, 0, "Moved 1 preset to Bin"},
        {3, 0, "Moved 3 presets to Bin"},
        {0, 0, "Moved 0 presets to Bin"},
        {1, 2, "Moved 1 preset to Bin (2 couldn't be moved)"},
        {0, 1, "Moved 0 presets to Bin (1 couldn't be moved)"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (Bin::binStatusText (c.moved, c.notMoved), c.text);
}
