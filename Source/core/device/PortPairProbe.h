#pragma once

#include "core/device/DeviceHandshake.h"
#include "core/device/MidiDevice.h"

#include <cstdint>
#include <memory>

// Finds the model that answers on a port pair whose names carry none: each model of the catalogue
// in turn gets a device object on the pair and the whole firmware wait. Stepped on the caller's
// clock, as the handshake is.
class PortPairProbe
{
public:
    enum class Outcome
    {
        asking,
        answered,     // takeDevice() has the answering model's device, its ports open
        unrecognized, // no model answered
        portsBusy     // the pair's ports would not open
    };

    PortPairProbe (const MidiPortPair& pair, int messagePauseMs);
    ~PortPairProbe();

    // `info` as found on the pair: the pair's name, port identifiers and stable id.
    static DeviceInfo onPair (DeviceInfo info, const MidiPortPair& pair);

    // Asks the first model, its wait counted from `startMs`.
    Outcome start (int64_t startMs);
    // Takes the answer; once a model's wait is over the next is asked, its wait counted from `nextStartMs`.
    Outcome step (int64_t nowMs, int64_t nextStartMs);
    // Asks the model at the current index on the pair, its wait counted from `startMs`: a device
    // object of that model opens the pair's ports and asks for the firmware. Past the last model,
    // the pair is unrecognized.
    Outcome tryDeviceModel (int64_t startMs);

    std::unique_ptr<MidiDevice> takeDevice() { return std::move (device); }
    void setMessagePause (int ms);
    // The catalogue index of the model asked now.
    int getModelIndex() const { return probeModelIndex; }
    // What the status line says of an outcome that ends the probe without an answer.
    juce::String describe (Outcome outcome) const;

private:
    MidiPortPair pair;
    int pauseMs = 0;
    int probeModelIndex = 0;
    std::unique_ptr<MidiDevice> device;
    DeviceHandshake handshake;

    JUCE_DECLARE_NON_COPYABLE (PortPairProbe)
};
