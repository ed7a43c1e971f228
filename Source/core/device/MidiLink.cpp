#include "core/device/MidiDevice.h"

#include "core/device/DeviceClock.h"
#include "core/protocol/MidiLog.h"

// The link to the instrument: its ports, the pause kept between two messages sent, and the clock of
// what arrives. The protocol on top of it is in MidiDevice.cpp, the transfer thread in
// TransferThread.cpp.

using DeviceClock::nowMs;

namespace
{
// Wakes a sleeping wait when its thread is asked to stop, by whoever asks.
class ExitSignalWake final : public juce::Thread::Listener
{
public:
    ExitSignalWake (juce::Thread* threadToWatch, std::function<void()> wakeToCall)
        : thread (threadToWatch)
        , wake (std::move (wakeToCall))
    {
        if (thread != nullptr)
            thread->addListener (this);
    }

    ~ExitSignalWake() override
    {
        if (thread != nullptr)
            thread->removeListener (this);
    }

    void exitSignalSent() override { wake(); }

private:
    juce::Thread* thread;
    std::function<void()> wake;

    JUCE_DECLARE_NON_COPYABLE (ExitSignalWake)
};

bool hasPort (const juce::Array<juce::MidiDeviceInfo>& ports, const juce::String& identifier)
{
    for (const auto& port : ports)
        if (port.identifier == identifier)
            return true;
    return false;
}
} // namespace

bool MidiDevice::openPorts()
{
    closePorts();

    if (info.outputId.isEmpty() || info.inputId.isEmpty())
        return false;

    auto& ports = MidiPortSystem::get();
    if (!hasPort (ports.getAvailableOutputs(), info.outputId) ||
        !hasPort (ports.getAvailableInputs(), info.inputId))
        return false;

    std::shared_ptr<MidiOutputPort> newOutput = ports.openOutput (info.outputId);
    auto newInput = ports.openInput (info.inputId, *this);

    if (newOutput == nullptr || newInput == nullptr)
        return false;

    forgetConnectionState();
    {
        const juce::ScopedLock lock (portLock);
        output = std::move (newOutput);
        input = std::move (newInput);
        portsOpen = true;
    }
    input->start();
    return true;
}

void MidiDevice::closePorts()
{
    std::unique_ptr<MidiInputPort> closingInput;
    std::shared_ptr<MidiOutputPort> closingOutput;
    {
        const juce::ScopedLock lock (portLock);
        closingInput = std::move (input);
        closingOutput = std::move (output);
        portsOpen = false;
    }

    // Stopping waits for an answer being handled, which may itself be sending.
    if (closingInput != nullptr)
        closingInput->stop();
    closingInput.reset();
    closingOutput.reset();
    releaseWaits();
}

bool MidiDevice::ensurePortsOpen()
{
    return isOpen() || openPorts();
}

void MidiDevice::sendSysEx (const juce::MidiMessage& message)
{
    std::shared_ptr<MidiOutputPort> port;
    {
        const juce::ScopedLock lock (portLock);
        port = output;
    }

    if (port == nullptr)
        return;

    const juce::ScopedLock lock (sendLock);
    if (!waitForMessageGap())
        return;
    // Its place in the log is taken first: the answer may be logged by the input thread before
    // sending returns. The time it went is read once, for the pause and for the log.
    auto& log = MidiLog::shared();
    const auto place = log.reserve();
    port->sendMessageNow (message);
    lastSentAtMs = juce::Time::getMillisecondCounterHiRes();
    log.fill (place, MidiLogEntry::Direction::sent, message.getRawData(), message.getRawDataSize(),
              lastSentAtMs);
}

bool MidiDevice::waitForMessageGap()
{
    const auto pause = messagePauseMs.load();
    if (pause <= 0)
        return true;

    // The counter counts whole microseconds: a hair more, so that none comes a fraction early.
    const auto sendAt = lastSentAtMs + pause + 0.01;
    for (auto now = juce::Time::getMillisecondCounterHiRes(); now < sendAt;
         now = juce::Time::getMillisecondCounterHiRes())
    {
        const auto left = std::chrono::duration<double, std::milli> (sendAt - now);
        if (!sleepUntil (std::chrono::steady_clock::now() +
                             std::chrono::duration_cast<std::chrono::steady_clock::duration> (left),
                         nullptr))
            return false;
    }
    return true;
}

bool MidiDevice::sleepUntil (std::chrono::steady_clock::time_point deadline, juce::Thread* thread)
{
    const ExitSignalWake exitWake (thread, [this] { wakeSleepers(); });
    std::unique_lock<std::mutex> lock (sleepLock);
    return !sleepersWake.wait_until (
        lock, deadline, [&] { return !isOpen() || (thread != nullptr && thread->threadShouldExit()); });
}

void MidiDevice::wakeSleepers()
{
    // Taken once, so that a sleeper between its check and its sleep cannot miss the wake.
    {
        const std::lock_guard<std::mutex> lock (sleepLock);
    }
    sleepersWake.notify_all();
}

int64_t MidiDevice::msSinceLastArrival() const
{
    const auto last = lastArrivalMs.load();
    return last == neverArrived ? std::numeric_limits<int64_t>::max() : nowMs() - last;
}

void MidiDevice::handlePartialSysexMessage (juce::MidiInput*, const juce::uint8* bytes, int numBytesSoFar,
                                            double)
{
    if (isFromThisInstrument (bytes, numBytesSoFar))
        lastArrivalMs = nowMs();
}
