#include "core/device/MidiDevice.h"

// The device's transfer thread: one job at a time, which gets the thread so that it can check for a
// stop.

namespace
{
// Runs one job on its own thread; the job gets the thread so that it can check for a stop.
class FunctionThread final : public juce::Thread
{
public:
    FunctionThread (const juce::String& name, std::function<void (juce::Thread&)> jobToRun)
        : juce::Thread (name)
        , job (std::move (jobToRun))
    {
    }

    void run() override
    {
        if (job)
            job (*this);
    }

private:
    std::function<void (juce::Thread&)> job;
};
} // namespace

void MidiDevice::startTransfer (std::function<void (juce::Thread&)> job)
{
    signalStop();
    waitForStop();

    transferThread = std::make_unique<FunctionThread> (info.name + "Transfer", std::move (job));
    transferThread->startThread();
}

bool MidiDevice::transferRunning() const
{
    return transferThread != nullptr && transferThread->isThreadRunning();
}

void MidiDevice::signalStop()
{
    if (transferThread != nullptr)
        transferThread->signalThreadShouldExit();
    releaseWaits();
}

void MidiDevice::waitForStop()
{
    if (transferThread == nullptr)
        return;

    transferThread->signalThreadShouldExit();
    releaseWaits();
    // Never cancelled: a job asked to stop ends by itself once its bounded waits and the disk work
    // it had begun (a pack's sync, a change record, pruning) are done. Killing it there could leave
    // a half-written record behind, or end the whole process.
    while (!transferThread->waitForThreadToExit (stopWaitMs))
        juce::Logger::outputDebugString (info.name + "Transfer is still finishing its work after a stop");
    transferThread.reset();
}

bool MidiDevice::waitForEnd()
{
    if (transferThread == nullptr)
        return true;
    if (!transferThread->waitForThreadToExit (stopTimeoutMs))
        return false;

    transferThread.reset();
    return true;
}
