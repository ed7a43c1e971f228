/*
 * Ends the process with SIGKILL at the Nth file-changing call. It does this by defining the C
 * library's write, sync, rename, link, unlink and folder calls with C linkage here. Each
 * definition looks up the next one with dlsym(RTLD_NEXT) once, counts the call, then passes it on,
 * so the counted call that raises the kill never takes effect. The target and the count are shared
 * by all threads; Uncounted objects raise a per-thread counter that skips counting on their
 * thread.
 */
#include "FileCallKill.h"

#include <atomic>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{
// Stays -1 until arm is called. With arm(0) calls are counted, but the count, which is at least 1
// after an increment, never equals 0, so no kill is raised.
std::atomic<int> killAt{-1}; // -1: not armed
std::atomic<int> counted{0};
// Per thread, so Uncounted on one thread does not hide another thread's calls.
thread_local int uncounted = 0;

// Counts only while armed and outside any Uncounted on this thread.
void fileCall()
{
    const auto at = killAt.load();
    if (at < 0 || uncounted > 0)
        return;
    if (++counted == at)
        ::raise (SIGKILL);
}

// Only writes to regular files count; writes to pipes, sockets and terminals do not.
bool isRegularFile (int fd)
{
    struct stat status
    {
    };
    return ::fstat (fd, &status) == 0 && S_ISREG (status.st_mode);
}

// RTLD_NEXT finds the next definition after this program's, the one the system provides.
template <typename Function>
Function next (const char* name)
{
    return reinterpret_cast<Function> (::dlsym (RTLD_NEXT, name));
}
} // namespace

namespace FileCallKill
{
void arm (int killAtCall)
{
    // Re-arming restarts the count from 0.
    counted = 0;
    killAt = killAtCall;
}

int calls()
{
    return counted.load();
}

Uncounted::Uncounted()
{
    ++uncounted;
}

Uncounted::~Uncounted()
{
    --uncounted;
}
} // namespace FileCallKill

extern "C"
{
    ssize_t write (int fd, const void* data, size_t size)
    {
        static const auto real = next<ssize_t (*) (int, const void*, size_t)> ("write");
        // The armed and Uncounted checks come first, so fstat runs only for writes that could be
        // counted.
        if (killAt.load() >= 0 && uncounted == 0 && isRegularFile (fd))
            fileCall();
        return real (fd, data, size);
    }

    int fsync (int fd)
    {
        static const auto real = next<int (*) (int)> ("fsync");
        fileCall();
        return real (fd);
    }

    int fdatasync (int fd)
    {
        static const auto real = next<int (*) (int)> ("fdatasync");
        fileCall();
        return real (fd);
    }

    int rename (const char* from, const char* to) noexcept
    {
        static const auto real = next<int (*) (const char*, const char*)> ("rename");
        fileCall();
        return real (from, to);
    }

    int renameat2 (int fromFolder, const char* from, int toFolder, const char* to,
                   unsigned int flags) noexcept
    {
        static const auto real =
            next<int (*) (int, const char*, int, const char*, unsigned int)> ("renameat2");
        fileCall();
        return real (fromFolder, from, toFolder, to, flags);
    }

    int link (const char* from, const char* to) noexcept
    {
        static const auto real = next<int (*) (const char*, const char*)> ("link");
        fileCall();
        return real (from, to);
    }

    int unlink (const char* path) noexcept
    {
        static const auto real = next<int (*) (const char*)> ("unlink");
        fileCall();
        return real (path);
    }

    int mkdir (const char* path, mode_t mode) noexcept
    {
        static const auto real = next<int (*) (const char*, mode_t)> ("mkdir");
        fileCall();
        return real (path, mode);
    }

    int rmdir (const char* path) noexcept
    {
        static const auto real = next<int (*) (const char*)> ("rmdir");
        fileCall();
        return real (path);
    }

    int remove (const char* path) noexcept
    {
        static const auto real = next<int (*) (const char*)> ("remove");
        fileCall();
        return real (path);
    }
}
