/*
 * Implements writeFileSafely with POSIX calls. A new exclusive temporary file beside the target
 * takes the data, is flushed, size-checked and closed, and only then is renamed over the target;
 * the folder is synced afterwards. Any failed step unlinks the temporary file and returns false.
 */
#include "SafeFileWrite.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int kNameAttempts = 16;

// A fresh, exclusive file in `folder`; -1 when none can be created.
int createTemporaryFile (const std::string& folder, std::string& path)
{
    static std::atomic<unsigned int> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();

    for (int attempt = 0; attempt < kNameAttempts; ++attempt)
    {
        // The process ID, a counter shared by all threads and the low 24 bits of the clock reading
        // keep the names apart across processes and threads. The leading dot and the ".tmp" ending
        // keep them out of ".syx" scans.
        path = folder + "/.tessary-" + std::to_string (::getpid()) + "-" + std::to_string (counter++) + "-" +
               std::to_string (ticks & 0xffffff) + ".tmp";

        // 0666 lets the umask decide, as for any file the program creates.
        const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        // Only a name clash (EEXIST) leads to another name. Any other error, such as a missing
        // folder, returns -1 at once, and 16 clashes in a row also give -1.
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

        // An interrupted write is tried again without advancing.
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

void keepModeOf (const std::string& target, int fd)
{
    struct stat info;

    // The temporary file takes the permission bits of an existing regular target, so replacing the
    // file keeps its mode; a new target keeps the umask default.
    if (::stat (target.c_str(), &info) == 0 && S_ISREG (info.st_mode))
        (void) ::fchmod (fd, info.st_mode & 07777);
}

// Makes the rename itself durable. Best effort: the target has already been replaced.
void syncFolder (const std::string& folder)
{
    const int fd = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd >= 0)
    {
        (void) ::fsync (fd);
        ::close (fd);
    }
}
} // namespace

bool writeFileSafely (const juce::File& target, const void* data, size_t size)
{
    return writeFileSafely (target, data, size, {});
}

bool writeFileSafely (const juce::File& target, const void* data, size_t size,
                      const std::function<bool()>& beforeReplacing)
{
    if (target == juce::File() || (data == nullptr && size > 0))
        return false;

    const auto targetPath = target.getFullPathName().toStdString();
    const auto folder = target.getParentDirectory().getFullPathName().toStdString();

    std::string temporaryPath;
    const int fd = createTemporaryFile (folder, temporaryPath);

    if (fd < 0)
        return false;

    keepModeOf (targetPath, fd);

    auto ok = writeAll (fd, static_cast<const unsigned char*> (data), size) && ::fsync (fd) == 0 &&
              hasSize (fd, size);
    // close runs even after an earlier failure, so the descriptor is always released, and a failed
    // close also fails the write.
    ok = (::close (fd) == 0) && ok;
    ok = ok && (!beforeReplacing || beforeReplacing());
    ok = ok && ::rename (temporaryPath.c_str(), targetPath.c_str()) == 0;

    if (!ok)
    {
        ::unlink (temporaryPath.c_str());
        return false;
    }

    syncFolder (folder);
    return true;
}

bool writeFileSafely (const juce::File& target, const juce::MemoryBlock& data)
{
    return writeFileSafely (target, data.getData(), data.getSize());
}
