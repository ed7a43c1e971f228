// Reading library files by Win32 calls: what a scan lists and reads.
#include "core/TempFolder.h"
#include "core/platform/FolderFiles.h"
#include "core/platform/Processes.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>

// A pattern of "*.syx" picks up "LEAD.SYX" too, so matching ignores case; the callback gets each
// file's name and its bytes.
TEST (FolderFilesWindows, ListsMatchingRegularFilesIgnoringCase)
{
    TempFolder folder;
    ASSERT_TRUE ((folder / "Pad.syx").replaceWithText ("pad"));
    ASSERT_TRUE ((folder / "LEAD.SYX").replaceWithText ("lead"));
    ASSERT_TRUE ((folder / "notes.txt").replaceWithText ("notes"));
    // A folder whose name matches the pattern is not a file and must stay out of the results.
    ASSERT_TRUE ((folder / "Folder.syx").createDirectory());
    // A zero-length file is still reported, with size 0, and shows up below as an empty string.
    ASSERT_TRUE ((folder / "Empty.syx").create());

    std::map<juce::String, juce::String> seen;
    ASSERT_TRUE (FolderFiles::forEachFile (
        folder.get(), "*.syx",
        [&] (const juce::String& name, const unsigned char* data, size_t size) {
            // The bytes are not null-terminated, so the length is passed explicitly.
            seen[name] =
                juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size));
        }));

    const std::map<juce::String, juce::String> expected{
        {"Pad.syx", "pad"}, {"LEAD.SYX", "lead"}, {"Empty.syx", ""}};
    EXPECT_EQ (seen, expected);
    // A folder that does not exist makes the scan return false rather than succeed with nothing
    // listed.
    EXPECT_FALSE (FolderFiles::forEachFile (folder / "missing", "*.syx", [] (auto&&...) {}));
}

TEST (FolderFilesWindows, ReadsUpToTheLimitAndRefusesFolders)
{
    TempFolder folder;
    ASSERT_TRUE ((folder / "a.syx").replaceWithText ("12345"));
    std::vector<unsigned char> bytes;

    // A limit equal to the file's size, 5 bytes against 5, is still within bounds.
    EXPECT_EQ (FolderFiles::readFileUpTo (folder / "a.syx", 5, bytes), FolderFiles::ReadResult::ok);
    EXPECT_EQ (bytes.size(), 5u);
    // With a limit of 4 the read fails as too large and leaves the buffer empty, not holding the
    // first 4 bytes.
    EXPECT_EQ (FolderFiles::readFileUpTo (folder / "a.syx", 4, bytes), FolderFiles::ReadResult::tooLarge);
    EXPECT_TRUE (bytes.empty());
    // A folder and a missing file both come back as unreadable, with no way to tell them apart.
    EXPECT_EQ (FolderFiles::readFileUpTo (folder.get(), 100, bytes), FolderFiles::ReadResult::unreadable);
    EXPECT_EQ (FolderFiles::readFileUpTo (folder / "none.syx", 100, bytes),
               FolderFiles::ReadResult::unreadable);

    EXPECT_TRUE (FolderFiles::readWholeFile (folder / "a.syx", bytes));
    EXPECT_EQ (bytes.size(), 5u);
    EXPECT_FALSE (FolderFiles::readWholeFile (folder.get(), bytes));
}

namespace
{
// The id of a process that has ended and been let go of.
int endedProcessId()
{
    // CreateProcessW may write into its command line, so it needs a writable array rather than a
    // string literal.
    wchar_t command[] = L"cmd.exe /c exit 0";
    STARTUPINFOW startup{};
    startup.cb = sizeof (startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW (nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                           &startup, &process))
        return 0;
    ::WaitForSingleObject (process.hProcess, 20000);
    ::CloseHandle (process.hThread);
    ::CloseHandle (process.hProcess);
    // The id was copied when the process was created, so it is still readable after both handles
    // are closed.
    return static_cast<int> (process.dwProcessId);
}
} // namespace

TEST (FolderFilesWindows, AWriterIsKnownByItsProcess)
{
    EXPECT_TRUE (Processes::isRunning (Processes::currentId()));
    EXPECT_FALSE (Processes::isRunning (0));

    const auto ended = endedProcessId();
    ASSERT_NE (ended, 0);
    EXPECT_FALSE (Processes::isRunning (ended));

    TempFolder folder;
    // Each temporary file carries its writer's process id in its name, and only files whose
    // process has ended are removed, so the count is 1.
    const auto gone = folder / (".tessary-" + juce::String (ended) + "-0-0.tmp");
    const auto mine = folder / (".tessary-" + juce::String (Processes::currentId()) + "-0-0.tmp");
    ASSERT_TRUE (gone.replaceWithText ("x"));
    ASSERT_TRUE (mine.replaceWithText ("x"));
    EXPECT_EQ (FolderFiles::removeStaleTemporaryFiles (folder.get()), 1);
    EXPECT_FALSE (gone.exists());
    EXPECT_TRUE (mine.exists()) << "a running writer's file stays";
}
