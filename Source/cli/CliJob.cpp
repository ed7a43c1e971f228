/*
 * Keeps the Ctrl-C flag that CliJob::run polls from the watching thread: the handler only sets an
 * atomic, and interrupted() reads it.
 */
#include "CliJob.h"

#include "CliDevices.h"
#include "ExitCodes.h"
#include "core/platform/Console.h"

namespace
{
std::atomic<bool> interruptFlag{false};

static_assert (std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void onInterrupt()
{
    interruptFlag = true;
}
} // namespace

namespace CliJob
{
void installInterruptHandler()
{
    Console::catchInterrupt (onInterrupt, exitInterrupted);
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
