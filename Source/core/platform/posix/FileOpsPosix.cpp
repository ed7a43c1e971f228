// Safe writes on POSIX systems: fsync/fdatasync, rename, and a sync of the folder for the names.
#include "core/platform/FileOps.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOps
{
namespace
{
int fdOf (Handle file)
{
    return static_cast<int> (file);
}

// Renames `from` to `to` unless `to` exists. Where the file system cannot rename that way, a hard
// link takes the name (it fails when the name exists) and the old name is dropped.
int renameWithoutReplacing (const char* from, const char* to)
{
#if defined(RENAME_NOREPLACE)
    if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return -1;
#endif
    if (::link (from, to) != 0)
        return -1;
    (void) ::unlink (from);
    return 0;
}
} // namespace

Handle createNew (const std::string& path, bool& nameTaken)
{
    // 0666 lets the umask decide, as for any file the program creates.
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    nameTaken = fd < 0 && errno == EEXIST;
    return fd < 0 ? noHandle : static_cast<Handle> (fd);
}

bool writeAll (Handle file, const unsigned char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fdOf (file), data, size);

        if (written < 0 && errno == EINTR)
            continue;

        // A short write is followed by another try, which reports why the first stopped short;
        // a write of nothing would never finish.
        if (written <= 0)
            return false;

        data += written;
        size -= static_cast<size_t> (written);
    }

    return true;
}

bool flush (Handle file, bool withMetadata)
{
    return (withMetadata ? ::fsync (fdOf (file)) : ::fdatasync (fdOf (file))) == 0;
}

bool hasSize (Handle file, size_t size)
{
    struct stat info;
    return ::fstat (fdOf (file), &info) == 0 && static_cast<size_t> (info.st_size) == size;
}

bool close (Handle file)
{
    return ::close (fdOf (file)) == 0;
}

void keepModeOf (const std::string& target, Handle file)
{
    struct stat info;

    if (::stat (target.c_str(), &info) == 0 && S_ISREG (info.st_mode))
        (void) ::fchmod (fdOf (file), info.st_mode & 07777);
}

Outcome replace (const std::string& from, const std::string& to)
{
    return ::rename (from.c_str(), to.c_str()) == 0 ? Outcome::done : Outcome::failed;
}

Outcome placeWithoutReplacing (const std::string& from, const std::string& to)
{
    if (renameWithoutReplacing (from.c_str(), to.c_str()) == 0)
        return Outcome::done;
    return errno == EEXIST ? Outcome::nameTaken : Outcome::failed;
}

void remove (const std::string& path)
{
    ::unlink (path.c_str());
}

bool isHeldOpen (const std::string&)
{
    return false;
}

bool syncFolder (const std::string& folder)
{
    const int fd = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;

    // A file system that cannot sync a folder (EINVAL) commits its entries by itself.
    const auto synced = ::fsync (fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    ::close (fd);
    return synced;
}

std::string join (const std::string& folder, const std::string& name)
{
    return folder + "/" + name;
}
} // namespace FileOps
