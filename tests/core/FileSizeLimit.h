#pragma once

#include "support/ChildProcessWait.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs `work` in a child process that may not grow any file beyond `limit` bytes, which is what
// a full disk looks like to a writer. Gives the child's result, or nothing when it crashed, could
// not set the limit or did not finish within 20 seconds.
inline std::optional<bool> runWithFileSizeLimit (rlim_t limit, const std::function<bool()>& work)
{
    const pid_t child = ::fork();

    if (child < 0)
        return std::nullopt;

    if (child == 0)
    {
        // Past the limit, write() then fails with EFBIG instead of the process being killed.
        ::signal (SIGXFSZ, SIG_IGN);
        const rlimit fileSize{limit, limit};

        if (::setrlimit (RLIMIT_FSIZE, &fileSize) != 0)
            ::_exit (3);

        ::_exit (work() ? 1 : 0);
    }

    const auto ended = waitForChild (child, std::chrono::seconds (20));
    if (!ended.has_value())
        return std::nullopt;
    const auto status = *ended;

    if (!WIFEXITED (status) || WEXITSTATUS (status) > 1)
        return std::nullopt;

    return WEXITSTATUS (status) == 1;
}
