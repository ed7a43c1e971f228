#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

// An open MIDI output: sends each message at once.
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
};

// An open MIDI input that delivers to the callback it was opened with, on its own thread,
// between start() and stop(). Once stop() has returned or the port is destroyed, no callback
// runs any more.
class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// Every MIDI port listing and opening in the program goes through this layer, so that tests,
// benchmarks and demo mode can put simulated instruments where the operating system's ports are.
class MidiPortSystem
{
public:
    virtual ~MidiPortSystem() = default;

    // False when the system offers no MIDI at all (on Linux: the ALSA sequencer is not loaded).
    // The lists are then empty, and asking for them again costs nothing.
    virtual bool isMidiAvailable() { return true; }

    virtual juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() = 0;
    virtual juce::Array<juce::MidiDeviceInfo> getAvailableInputs() = 0;

    // Null when the port is gone or refuses to open.
    virtual std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) = 0;
    virtual std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier,
                                                      juce::MidiInputCallback& callback) = 0;

    // The installed port system, or the operating system's ports when none is installed.
    static MidiPortSystem& get();

    // Installs a port system for the rest of the process (demo mode); null restores the default.
    static void install (MidiPortSystem* system);
};

// Installs a port system for the lifetime of this object (tests, benchmarks).
class ScopedMidiPortSystem
{
public:
    explicit ScopedMidiPortSystem (MidiPortSystem& system);
    ~ScopedMidiPortSystem();

private:
    MidiPortSystem* previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedMidiPortSystem)
};
