// Reading library files on POSIX systems, by plain system calls.
#include "core/platform/FolderFiles.h"
#include "core/platform/Processes.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FolderFiles
{
namespace
{
constexpr size_t kInitialBuffer = 64 * 1024;

// Reads from an open descriptor to the end, or until `cap` bytes are in, growing `buffer` when it
// fills; `size` is the content's length. Reading to the end rather than to the size once seen
// keeps a file that grew complete.
bool readToEnd (int fd, std::vector<unsigned char>& buffer, size_t& size, size_t cap = SIZE_MAX)
{
    size = 0;

    while (size < cap)
    {
        if (size == buffer.size())
            buffer.resize (std::min (cap, std::max (kInitialBuffer, buffer.size() * 2)));

        const auto room = std::min (buffer.size(), cap) - size;
        const auto count = ::read (fd, buffer.data() + size, room);

        if (count < 0 && errno == EINTR)
            continue;

        if (count <= 0)
            return count == 0;

        size += static_cast<size_t> (count);
    }

    return true;
}

bool isRegular (int fd)
{
    struct stat info;
    return ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode);
}

// Opens without blocking (a pipe would wait for a writer) and reads regular files only.
bool readAt (int folderFd, const char* name, bool knownRegular, std::vector<unsigned char>& buffer,
             size_t& size)
{
    const int fd = ::openat (folderFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return false;

    // One byte past the limit shows a file too large without reading all of it.
    const auto ok = (knownRegular || isRegular (fd)) && readToEnd (fd, buffer, size, maxPresetFileSize + 1) &&
                    size <= maxPresetFileSize;
    ::close (fd);
    return ok;
}

bool mayBeRegularFile (unsigned char type)
{
    // Links and unknown types are decided after opening, by what they lead to.
    return type == DT_REG || type == DT_LNK || type == DT_UNKNOWN;
}
} // namespace

bool forEachFile (const juce::File& folder, const char* pattern, const OnFile& onFile)
{
    DIR* dir = ::opendir (folder.getFullPathName().toRawUTF8());

    if (dir == nullptr)
        return false;

    const int folderFd = ::dirfd (dir);
    std::vector<unsigned char> buffer;

    while (const auto* entry = ::readdir (dir))
    {
        if (!mayBeRegularFile (entry->d_type) || ::fnmatch (pattern, entry->d_name, FNM_CASEFOLD) != 0)
            continue;

        size_t size = 0;

        if (readAt (folderFd, entry->d_name, entry->d_type == DT_REG, buffer, size))
            onFile (juce::String (juce::CharPointer_UTF8 (entry->d_name)), buffer.data(), size);
    }

    ::closedir (dir);
    return true;
}

bool readWholeFile (const juce::File& file, std::vector<unsigned char>& bytes)
{
    size_t size = 0;
    const auto ok = readAt (AT_FDCWD, file.getFullPathName().toRawUTF8(), false, bytes, size);
    bytes.resize (ok ? size : 0);
    return ok;
}

ReadResult readFileUpTo (const juce::File& file, size_t limit, std::vector<unsigned char>& bytes)
{
    auto result = ReadResult::unreadable;
    size_t size = 0;
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd >= 0)
    {
        struct stat info;

        if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode))
        {
            // The size seen first saves reading a file that is too large already; the capped read
            // catches one that grows meanwhile.
            const auto cap = limit < SIZE_MAX ? limit + 1 : limit;

            if (static_cast<unsigned long long> (info.st_size) > limit)
                result = ReadResult::tooLarge;
            else if (readToEnd (fd, bytes, size, cap))
                result = size > limit ? ReadResult::tooLarge : ReadResult::ok;
        }

        ::close (fd);
    }

    bytes.resize (result == ReadResult::ok ? size : 0);
    return result;
}
} // namespace FolderFiles

namespace Processes
{
int currentId()
{
    return static_cast<int> (::getpid());
}

bool isRunning (int id)
{
    return id > 0 && (::kill (id, 0) == 0 || errno == EPERM);
}
} // namespace Processes
