#include "CliJob.h"

#include "CliDevices.h"

#include <csignal>

namespace
{
std::atomic<bool> interruptFlag{false};

static_assert (std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void onInterrupt (int)
{
    interruptFlag = true;
    std::signal (SIGINT, SIG_DFL);
}
} // namespace

namespace CliJob
{
void installInterruptHandler()
{
    std::signal (SIGINT, onInterrupt);
}

bool interrupted()
{
    return interruptFlag;
}

bool stillPresent (const DeviceInfo& info)
{
    return CliDevices::stillPresent (info);
}
} // namespace CliJob
