#include "core/library/SafeFileWrite.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int kNameAttempts = 16;

// Flushes in flight at once in syncTogether: enough for the file system to gather them into one
// commit, few enough to leave a small machine alone.
constexpr size_t kSyncsInFlight = 16;

// A fresh, exclusive file in `folder`; -1 when none can be created.
int createTemporaryFile (const std::string& folder, std::string& path)
{
    static std::atomic<unsigned int> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();

    for (int attempt = 0; attempt < kNameAttempts; ++attempt)
    {
        path = folder + "/.tessary-" + std::to_string (::getpid()) + "-" + std::to_string (counter++) + "-" +
               std::to_string (ticks & 0xffffff) + ".tmp";

        // 0666 lets the umask decide, as for any file the program creates.
        const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        if (fd >= 0 || errno != EEXIST)
            return fd;
    }

    return -1;
}

bool writeAll (int fd, const unsigned char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);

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

bool hasSize (int fd, size_t size)
{
    struct stat info;
    return ::fstat (fd, &info) == 0 && static_cast<size_t> (info.st_size) == size;
}

// Renames `from` to `to` unless `to` exists. Where the file system cannot rename that way, a hard
// link takes the name (it fails when the name exists) and the old name is dropped.
int renameWithoutReplacing (const char* from, const char* to)
{
    if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return -1;
    if (::link (from, to) != 0)
        return -1;
    (void) ::unlink (from);
    return 0;
}

void keepModeOf (const std::string& target, int fd)
{
    struct stat info;

    if (::stat (target.c_str(), &info) == 0 && S_ISREG (info.st_mode))
        (void) ::fchmod (fd, info.st_mode & 07777);
}
} // namespace

PendingFile::PendingFile (const juce::File& targetToWrite, const void* data, size_t sizeToWrite)
    : target (targetToWrite)
    , size (sizeToWrite)
{
    if (target == juce::File() || (data == nullptr && size > 0))
        return;

    fd = createTemporaryFile (target.getParentDirectory().getFullPathName().toStdString(), temporaryPath);
    if (fd < 0)
        return;

    keepModeOf (target.getFullPathName().toStdString(), fd);
    written = writeAll (fd, static_cast<const unsigned char*> (data), size);
}

PendingFile::PendingFile (PendingFile&& other) noexcept
    : target (std::move (other.target))
    , temporaryPath (std::move (other.temporaryPath))
    , fd (std::exchange (other.fd, -1))
    , size (other.size)
    , written (other.written)
    , synced (other.synced)
    , placed (std::exchange (other.placed, true))
{
}

PendingFile::~PendingFile()
{
    discard();
}

bool PendingFile::flush (bool withMetadata)
{
    if (synced)
        return true;
    if (fd < 0)
        return false;

    auto ok = written && (withMetadata ? ::fsync (fd) : ::fdatasync (fd)) == 0 && hasSize (fd, size);
    ok = (::close (fd) == 0) && ok;
    fd = -1;
    synced = ok;
    return ok;
}

bool PendingFile::sync()
{
    // The data and the size it needs to be read back are what must survive; the times need not.
    return flush (false);
}

bool PendingFile::putInPlace (const std::function<bool()>& beforeReplacing)
{
    return putInPlaceAs (target, beforeReplacing);
}

bool PendingFile::putInPlaceAs (const juce::File& name, const std::function<bool()>& beforeReplacing)
{
    if (placed || !synced || name.getParentDirectory() != target.getParentDirectory())
        return false;
    if (beforeReplacing && !beforeReplacing())
        return false;
    if (::rename (temporaryPath.c_str(), name.getFullPathName().toRawUTF8()) != 0)
        return false;
    placed = true;
    return true;
}

NewFile PendingFile::putInPlaceAsNew (const juce::File& name)
{
    if (placed || !synced || name.getParentDirectory() != target.getParentDirectory())
        return NewFile::failed;
    if (renameWithoutReplacing (temporaryPath.c_str(), name.getFullPathName().toRawUTF8()) != 0)
        return errno == EEXIST ? NewFile::nameTaken : NewFile::failed;
    placed = true;
    return NewFile::written;
}

bool PendingFile::putInPlaceUnsynced()
{
    if (placed || fd < 0)
        return false;
    auto ok = written && hasSize (fd, size);
    ok = (::close (std::exchange (fd, -1)) == 0) && ok;
    if (!ok || ::rename (temporaryPath.c_str(), target.getFullPathName().toRawUTF8()) != 0)
        return false;
    placed = true;
    return true;
}

void PendingFile::discard()
{
    if (fd >= 0)
        ::close (std::exchange (fd, -1));
    if (!placed && !temporaryPath.empty())
        ::unlink (temporaryPath.c_str());
    placed = true;
}

void syncTogether (const std::vector<PendingFile*>& files)
{
    std::atomic<size_t> next{0};
    const auto work = [&]
    {
        for (auto i = next++; i < files.size(); i = next++)
            files[i]->sync();
    };

    std::vector<std::thread> helpers;
    const auto extra = std::min (files.size(), kSyncsInFlight) - std::min<size_t> (files.size(), 1);
    for (size_t i = 0; i < extra; ++i)
        helpers.emplace_back (work);
    work();
    for (auto& helper : helpers)
        helper.join();
}

namespace
{
std::function<bool (const juce::File&)>& folderSyncFault()
{
    static std::function<bool (const juce::File&)> fault;
    return fault;
}
} // namespace

void setFolderSyncFault (std::function<bool (const juce::File&)> fails)
{
    folderSyncFault() = std::move (fails);
}

bool syncFolder (const juce::File& folder)
{
    if (const auto& fault = folderSyncFault(); fault != nullptr && fault (folder))
        return false;

    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;

    // A file system that cannot sync a folder (EINVAL) commits its entries by itself.
    const auto synced = ::fsync (fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    ::close (fd);
    return synced;
}

bool writeFileSafely (const juce::File& target, const void* data, size_t size)
{
    return writeFileSafely (target, data, size, {});
}

bool writeFileSafely (const juce::File& target, const void* data, size_t size,
                      const std::function<bool()>& beforeReplacing)
{
    PendingFile file (target, data, size);
    if (!file.flush (true) || !file.putInPlace (beforeReplacing))
        return false;

    // Saved only once its name is durable too.
    return syncFolder (target.getParentDirectory());
}

NewFile writeNewFileSafely (const juce::File& target, const void* data, size_t size)
{
    PendingFile file (target, data, size);
    if (!file.flush (true))
        return NewFile::failed;
    const auto placed = file.putInPlaceAsNew (target);
    if (placed != NewFile::written)
        return placed;
    return syncFolder (target.getParentDirectory()) ? NewFile::written : NewFile::failed;
}

bool writeFileSafely (const juce::File& target, const juce::MemoryBlock& data)
{
    return writeFileSafely (target, data.getData(), data.getSize());
}
