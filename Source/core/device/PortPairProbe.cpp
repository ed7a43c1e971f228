/*
 * Tries each catalogue model in turn on one port pair until one answers. tryDeviceModel builds a
 * device of the model at probeModelIndex, gives it the pair's identity, opens its ports and starts
 * the handshake. step drives that handshake; on a missing firmware answer it closes the ports,
 * advances the index and tries again. The probe owns the device until takeDevice moves it out.
 */
#include "core/device/PortPairProbe.h"

#include "core/models/DeviceCatalog.h"

PortPairProbe::PortPairProbe (const MidiPortPair& pairToProbe, int messagePauseMs)
    : pair (pairToProbe)
    , pauseMs (messagePauseMs)
{
}

PortPairProbe::~PortPairProbe() = default;

DeviceInfo PortPairProbe::onPair (DeviceInfo info, const MidiPortPair& pair)
{
    info.name = pair.output.name;
    info.inputId = pair.input.identifier;
    info.outputId = pair.output.identifier;
    info.stableId = pair.stableId;
    info.outputPortName = pair.output.name;
    return info;
}

PortPairProbe::Outcome PortPairProbe::start (int64_t startMs)
{
    probeModelIndex = 0;
    // Resetting the index lets the same probe be started again from the first model.
    return tryDeviceModel (startMs);
}

PortPairProbe::Outcome PortPairProbe::step (int64_t nowMs, int64_t nextStartMs)
{
    // Before start, and after takeDevice has emptied the pointer, step only reports asking.
    if (device == nullptr)
        return Outcome::asking;

    switch (handshake.step (*device, nowMs))
    {
        case DeviceHandshake::Event::firmwareArrived:
            return Outcome::answered;
        case DeviceHandshake::Event::firmwareMissing:
            device->closePorts();
            ++probeModelIndex;
            return tryDeviceModel (nextStartMs);
        default:
            return Outcome::asking;
    }
}

PortPairProbe::Outcome PortPairProbe::tryDeviceModel (int64_t startMs)
{
    const auto models = DeviceCatalog::getModels();
    if (probeModelIndex >= static_cast<int> (models.size()))
        return Outcome::unrecognized;

    auto candidate = models[static_cast<size_t> (probeModelIndex)];
    candidate.info = onPair (candidate.info, pair);

    // Without this reset, openPorts below could find the pair still held by the object it
    // replaces.
    device.reset(); // the previous model's object closes its ports first
    device = candidate.create (candidate.info);
    device->setMessagePauseMs (pauseMs);

    // The index stays on this model, so a later tryDeviceModel call retries it.
    if (!device->openPorts())
        return Outcome::portsBusy;

    handshake.start (*device, startMs, false);
    return Outcome::asking;
}

void PortPairProbe::setMessagePause (int ms)
{
    // Kept for the device objects created for later models.
    pauseMs = ms;
    if (device != nullptr)
        device->setMessagePauseMs (ms);
}

juce::String PortPairProbe::describe (Outcome outcome) const
{
    if (outcome == Outcome::unrecognized)
        return "Tessary couldn't recognize " + pair.output.name;
    if (outcome == Outcome::portsBusy)
        return "Couldn't connect to " + pair.output.name + " - its MIDI connection may be in use";
    return {};
}
