// Reading library files on Windows, by plain Win32 calls: a scan of thousands of presets must cost
// little more than the reads themselves.
#include "core/platform/FolderFiles.h"
#include "core/platform/Processes.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace FolderFiles
{
namespace
{
constexpr size_t kInitialBuffer = 64 * 1024;

class OpenFile
{
public:
    // Others may read, write, rename or delete it meanwhile, as on POSIX systems.
    explicit OpenFile (const juce::String& path)
        : handle (::CreateFileW (path.toWideCharPointer(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr))
    {
    }

    ~OpenFile()
    {
        if (isOpen())
            ::CloseHandle (handle);
    }

    bool isOpen() const { return handle != INVALID_HANDLE_VALUE; }

    // A disk file, not a folder, pipe or device; its size when it is one.
    bool isRegular (unsigned long long& size) const
    {
        BY_HANDLE_FILE_INFORMATION info;
        if (::GetFileType (handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle (handle, &info) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return false;
        size = (static_cast<unsigned long long> (info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        return true;
    }

    // Reads to the end, or until `cap` bytes are in; reading to the end rather than to the size
    // once seen keeps a file that grew complete.
    bool readToEnd (std::vector<unsigned char>& buffer, size_t& size, size_t cap) const
    {
        size = 0;

        while (size < cap)
        {
            if (size == buffer.size())
                buffer.resize (std::min (cap, std::max (kInitialBuffer, buffer.size() * 2)));

            const auto room =
                static_cast<DWORD> (std::min<size_t> (std::min (buffer.size(), cap) - size, 1u << 30));
            DWORD count = 0;

            if (!::ReadFile (handle, buffer.data() + size, room, &count, nullptr))
                return false;
            if (count == 0)
                return true;

            size += count;
        }

        return true;
    }

private:
    HANDLE handle;

    JUCE_DECLARE_NON_COPYABLE (OpenFile)
};

bool readRegular (const juce::String& path, std::vector<unsigned char>& buffer, size_t& size)
{
    const OpenFile file (path);
    unsigned long long seen = 0;

    // One byte past the limit shows a file too large without reading all of it.
    return file.isOpen() && file.isRegular (seen) && file.readToEnd (buffer, size, maxPresetFileSize + 1) &&
           size <= maxPresetFileSize;
}
} // namespace

bool forEachFile (const juce::File& folder, const char* pattern, const OnFile& onFile)
{
    const auto folderPath = folder.getFullPathName();
    WIN32_FIND_DATAW entry;
    const auto search = ::FindFirstFileExW ((folderPath + "\\*").toWideCharPointer(), FindExInfoBasic, &entry,
                                            FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);

    if (search == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND; // an empty drive root lists nothing

    const auto wildcard = juce::String (juce::CharPointer_UTF8 (pattern));
    std::vector<unsigned char> buffer;

    do
    {
        const juce::String name (entry.cFileName);

        // Links are decided after opening, by what they lead to.
        const auto isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                              (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
        if (isFolder || !name.matchesWildcard (wildcard, true))
            continue;

        size_t size = 0;

        if (readRegular (folderPath + "\\" + name, buffer, size))
            onFile (name, buffer.data(), size);
    } while (::FindNextFileW (search, &entry));

    ::FindClose (search);
    return true;
}

bool readWholeFile (const juce::File& file, std::vector<unsigned char>& bytes)
{
    size_t size = 0;
    const auto ok = readRegular (file.getFullPathName(), bytes, size);
    bytes.resize (ok ? size : 0);
    return ok;
}

ReadResult readFileUpTo (const juce::File& file, size_t limit, std::vector<unsigned char>& bytes)
{
    auto result = ReadResult::unreadable;
    size_t size = 0;
    const OpenFile open (file.getFullPathName());
    unsigned long long seen = 0;

    if (open.isOpen() && open.isRegular (seen))
    {
        // The size seen first saves reading a file that is too large already; the capped read
        // catches one that grows meanwhile.
        const auto cap = limit < SIZE_MAX ? limit + 1 : limit;

        if (seen > limit)
            result = ReadResult::tooLarge;
        else if (open.readToEnd (bytes, size, cap))
            result = size > limit ? ReadResult::tooLarge : ReadResult::ok;
    }

    bytes.resize (result == ReadResult::ok ? size : 0);
    return result;
}
} // namespace FolderFiles

namespace Processes
{
int currentId()
{
    return static_cast<int> (::GetCurrentProcessId());
}

bool isRunning (int id)
{
    if (id <= 0)
        return false;

    const auto process = ::OpenProcess (PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD> (id));

    // A process of another user may refuse to be opened, and still runs.
    if (process == nullptr)
        return ::GetLastError() == ERROR_ACCESS_DENIED;

    DWORD code = 0;
    const auto running = ::GetExitCodeProcess (process, &code) && code == STILL_ACTIVE;
    ::CloseHandle (process);
    return running;
}
} // namespace Processes
