// Safe writes on Windows. The data is flushed with FlushFileBuffers and renamed into place with
// MoveFileExW, which replaces the old file in one step (MOVEFILE_REPLACE_EXISTING) and returns
// only once the rename is on disk (MOVEFILE_WRITE_THROUGH). Windows has no way to sync a folder's
// entries, and needs none after a write-through move. A file that another program holds open
// without letting others delete it cannot be replaced: that is told apart, and the old file stays.
#include "core/platform/FileOps.h"

#include <juce_core/juce_core.h>

#include <windows.h>

#include <algorithm>

namespace FileOps
{
namespace
{
std::wstring wide (const std::string& path)
{
    return juce::String (juce::CharPointer_UTF8 (path.c_str()))
        .replaceCharacter ('/', '\\')
        .toWideCharPointer();
}

HANDLE handleOf (Handle file)
{
    return reinterpret_cast<HANDLE> (file);
}
} // namespace

bool isHeldOpen (const std::string& path)
{
    const auto probe =
        ::CreateFileW (wide (path).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe != INVALID_HANDLE_VALUE)
    {
        ::CloseHandle (probe);
        return false;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

namespace
{
Outcome failure (const std::string& target)
{
    const auto error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return Outcome::nameTaken;
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
        (error == ERROR_ACCESS_DENIED && isHeldOpen (target)))
        return Outcome::inUse;
    return Outcome::failed;
}
} // namespace

Handle createNew (const std::string& path, bool& nameTaken)
{
    // Others may read it meanwhile; it is renamed (deleted under its temporary name) only after
    // this handle is closed.
    const auto file = ::CreateFileW (wide (path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                     nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    nameTaken = file == INVALID_HANDLE_VALUE &&
                (::GetLastError() == ERROR_FILE_EXISTS || ::GetLastError() == ERROR_ALREADY_EXISTS);
    return file == INVALID_HANDLE_VALUE ? noHandle : reinterpret_cast<Handle> (file);
}

bool writeAll (Handle file, const unsigned char* data, size_t size)
{
    while (size > 0)
    {
        const auto chunk = static_cast<DWORD> (std::min<size_t> (size, 1u << 30));
        DWORD written = 0;

        // A write of nothing would never finish.
        if (!::WriteFile (handleOf (file), data, chunk, &written, nullptr) || written == 0)
            return false;

        data += written;
        size -= written;
    }

    return true;
}

bool flush (Handle file, bool)
{
    return ::FlushFileBuffers (handleOf (file)) != 0;
}

bool hasSize (Handle file, size_t size)
{
    LARGE_INTEGER seen;
    return ::GetFileSizeEx (handleOf (file), &seen) &&
           static_cast<unsigned long long> (seen.QuadPart) == size;
}

bool close (Handle file)
{
    return ::CloseHandle (handleOf (file)) != 0;
}

void keepModeOf (const std::string&, Handle)
{
    // A new file takes its folder's permissions, as the file it replaces did.
}

Outcome replace (const std::string& from, const std::string& to)
{
    if (::MoveFileExW (wide (from).c_str(), wide (to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Outcome::done;
    const auto outcome = failure (to);
    return outcome == Outcome::nameTaken ? Outcome::failed : outcome;
}

Outcome placeWithoutReplacing (const std::string& from, const std::string& to)
{
    if (::MoveFileExW (wide (from).c_str(), wide (to).c_str(), MOVEFILE_WRITE_THROUGH))
        return Outcome::done;
    return failure (to);
}

void remove (const std::string& path)
{
    ::DeleteFileW (wide (path).c_str());
}

bool syncFolder (const std::string& folder)
{
    // Nothing to do, but a folder that is gone keeps nothing.
    const auto attributes = ::GetFileAttributesW (wide (folder).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string join (const std::string& folder, const std::string& name)
{
    return folder + "\\" + name;
}
} // namespace FileOps
