// Safe writes on Windows: FlushFileBuffers and MoveFileExW, and what happens when another program
// holds the file open.
#include "core/TempFolder.h"
#include "core/library/FileInUse.h"
#include "core/library/PresetSaveAs.h"
#include "core/library/SafeFileWrite.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace
{
const char newContent[] = "new preset bytes";

// Writes the text without its trailing NUL, so the file holds exactly the characters that the
// tests compare loadFileAsString against.
bool write (const juce::File& file)
{
    return writeFileSafely (file, newContent, sizeof (newContent) - 1);
}

// Returns the name of every file and folder directly in a folder, sorted, so a test can show that
// a write left nothing else beside its target.
juce::StringArray entries (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (entry.getFileName());
    names.sort (false);
    return names;
}

// Another program's hold on a file: open for reading, others may read but not delete or replace
// it (what most programs ask for when they open a file).
class HeldOpen
{
public:
    // With FILE_SHARE_READ alone, any other open that needs write or delete access fails while
    // this handle is held. OPEN_EXISTING means a missing file gives INVALID_HANDLE_VALUE, and
    // isHeld is then false.
    explicit HeldOpen (const juce::File& file)
        : handle (::CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ, FILE_SHARE_READ,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeldOpen() { release(); }

    bool isHeld() const { return handle != INVALID_HANDLE_VALUE; }
    void release()
    {
        // std::exchange marks the handle invalid as it is closed, so an explicit release followed
        // by the destructor closes it only once.
        if (isHeld())
            ::CloseHandle (std::exchange (handle, INVALID_HANDLE_VALUE));
    }

private:
    HANDLE handle;
};
} // namespace

TEST (SafeWriteWindows, ReplacesAFileWholeAndLeavesNoTemporaryFile)
{
    TempFolder folder;
    const auto target = folder / "Pad.syx";
    ASSERT_TRUE (target.replaceWithText ("old"));

    ASSERT_TRUE (write (target));
    EXPECT_EQ (target.loadFileAsString(), newContent);
    EXPECT_EQ (entries (folder.get()), juce::StringArray ({"Pad.syx"}));

    ASSERT_TRUE (write (folder / "Lead.syx")) << "a new file";
    EXPECT_EQ ((folder / "Lead.syx").loadFileAsString(), newContent);
}

TEST (SafeWriteWindows, AFileHeldOpenElsewhereKeepsItsContentAndTheStatusSaysWhy)
{
    TempFolder folder;
    const auto target = folder / "Pad.syx";
    ASSERT_TRUE (target.replaceWithText ("old"));

    HeldOpen other (target);
    ASSERT_TRUE (other.isHeld());

    EXPECT_FALSE (write (target));
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_EQ (entries (folder.get()), juce::StringArray ({"Pad.syx"})) << "no temporary file stays behind";
    // The reason names the file while the hold blocks the write, and it is empty once the hold is
    // released.
    EXPECT_EQ (FileInUse::whyNotWritten (target), " - \"Pad.syx\" is open in another program");
    EXPECT_EQ (PresetSaveAs::saveAsStatusText (false, target),
               "Couldn't save preset - \"Pad.syx\" is open in another program");

    // Once the other program lets go, the same write goes through.
    other.release();
    EXPECT_EQ (FileInUse::whyNotWritten (target), "");
    EXPECT_TRUE (write (target));
    EXPECT_EQ (target.loadFileAsString(), newContent);
}

TEST (SafeWriteWindows, ANewFileNeverTakesANameThatAppearedMeanwhile)
{
    TempFolder folder;
    const auto target = folder / "Pad.syx";
    ASSERT_TRUE (target.replaceWithText ("saved by another window"));

    // writeNewFileSafely refuses a name that already exists and leaves the file there untouched.
    EXPECT_EQ (writeNewFileSafely (target, newContent, sizeof (newContent) - 1), NewFile::nameTaken);
    EXPECT_EQ (target.loadFileAsString(), "saved by another window");
    EXPECT_EQ (entries (folder.get()), juce::StringArray ({"Pad.syx"}));

    EXPECT_EQ (writeNewFileSafely (folder / "Lead.syx", newContent, sizeof (newContent) - 1),
               NewFile::written);
    EXPECT_EQ ((folder / "Lead.syx").loadFileAsString(), newContent);
}
