#include "core/device/MidiPortSystem.h"

#include <atomic>

#if JUCE_LINUX || JUCE_BSD
#include <unistd.h>
#endif

namespace
{
class HardwareOutputPort final : public MidiOutputPort
{
public:
    explicit HardwareOutputPort (std::unique_ptr<juce::MidiOutput> outputToUse)
        : output (std::move (outputToUse))
    {
    }

    // The only place where messages reach real hardware. Linux's sequencer buffers about 4 KB
    // per hardware port and silently drops the rest of a longer SysEx message; if instruments
    // ever need parts that large, this is where they must be split.
    void sendMessageNow (const juce::MidiMessage& message) override { output->sendMessageNow (message); }

private:
    std::unique_ptr<juce::MidiOutput> output;
};

class HardwareInputPort final : public MidiInputPort
{
public:
    explicit HardwareInputPort (std::unique_ptr<juce::MidiInput> inputToUse)
        : input (std::move (inputToUse))
    {
    }

    void start() override { input->start(); }
    void stop() override { input->stop(); }

private:
    std::unique_ptr<juce::MidiInput> input;
};

class HardwarePortSystem final : public MidiPortSystem
{
public:
    // JUCE opens a sequencer client for every listing, and without the sequencer alsa-lib
    // complains on stderr each time; so the device node is looked at first.
    bool isMidiAvailable() override
    {
#if JUCE_LINUX || JUCE_BSD
        return ::access ("/dev/snd/seq", R_OK | W_OK) == 0;
#else
        return true;
#endif
    }

    juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override
    {
        return isMidiAvailable() ? juce::MidiOutput::getAvailableDevices()
                                 : juce::Array<juce::MidiDeviceInfo>();
    }

    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override
    {
        return isMidiAvailable() ? juce::MidiInput::getAvailableDevices()
                                 : juce::Array<juce::MidiDeviceInfo>();
    }

    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override
    {
        if (!isMidiAvailable())
            return nullptr;
        auto output = juce::MidiOutput::openDevice (identifier);
        return output != nullptr ? std::make_unique<HardwareOutputPort> (std::move (output)) : nullptr;
    }

    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier,
                                              juce::MidiInputCallback& callback) override
    {
        if (!isMidiAvailable())
            return nullptr;
        auto input = juce::MidiInput::openDevice (identifier, &callback);
        return input != nullptr ? std::make_unique<HardwareInputPort> (std::move (input)) : nullptr;
    }
};

std::atomic<MidiPortSystem*> installedSystem{nullptr};
} // namespace

MidiPortSystem& MidiPortSystem::get()
{
    if (auto* system = installedSystem.load())
        return *system;

    static HardwarePortSystem hardware;
    return hardware;
}

void MidiPortSystem::install (MidiPortSystem* system)
{
    installedSystem = system;
}

ScopedMidiPortSystem::ScopedMidiPortSystem (MidiPortSystem& system)
    : previous (installedSystem.exchange (&system))
{
}

ScopedMidiPortSystem::~ScopedMidiPortSystem()
{
    installedSystem = previous;
}
