#pragma once

#include "CliProgress.h"
#include "core/jobs/TransferJob.h"

#include <atomic>
#include <optional>

// Runs a core job on the device's transfer thread while the calling thread watches: when the
// instrument's ports disappear it closes them (as the window does), so that the job ends at once
// instead of waiting out every request; Ctrl-C asks the job to stop.
namespace CliJob
{
// Set by the Ctrl-C handler; a second Ctrl-C ends the program the usual way.
void installInterruptHandler();
bool interrupted();

bool stillPresent (const DeviceInfo& info);

constexpr int watchIntervalMs = 100;

template <typename Outcome, typename Body>
Outcome run (MidiDevice& device, CliProgress& progress, PromptChannel& prompts, Body body,
             bool verifyWrites = true)
{
    std::optional<Outcome> outcome;
    juce::WaitableEvent done;
    device.startTransfer (
        [&] (juce::Thread& thread)
        {
            JobContext context{device, progress, prompts, thread, verifyWrites};
            outcome = body (context);
            done.signal();
        });

    bool stopAsked = false;
    while (!done.wait (watchIntervalMs))
    {
        if (interrupted() && !stopAsked)
        {
            stopAsked = true;
            device.signalStop();
            prompts.cancel();
        }
        if (device.isOpen() && !stillPresent (device.getInfo()))
            device.closePorts();
    }
    device.waitForStop();
    progress.finish();
    return *outcome;
}
} // namespace CliJob
