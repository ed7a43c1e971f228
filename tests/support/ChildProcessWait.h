#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Waits for a forked child to end and gives its wait status; after `limit` it is killed and the
// answer is nothing. Polled, so that the limit holds whatever the child does.
inline std::optional<int> waitForChild (pid_t child, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;)
    {
        const auto done = ::waitpid (child, &status, WNOHANG);
        if (done == child)
            return status;
        if (done < 0 && errno != EINTR)
            return std::nullopt;
        if (std::chrono::steady_clock::now() > deadline)
        {
            ::kill (child, SIGKILL);
            ::waitpid (child, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}
