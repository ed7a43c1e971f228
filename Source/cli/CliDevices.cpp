/*
 * Gives the command line the window's device steps without a message loop. findPresent lists
 * instruments, choose picks one from the user's wish, and open creates the device and opens its
 * ports. askFirmware and loadNames then drive a DeviceHandshake by polling on the calling thread.
 * stillPresent checks both port identifiers against the current port lists.
 */
#include "CliDevices.h"

#include "core/device/DeviceDiscovery.h"
#include "core/device/DeviceHandshake.h"
#include "core/models/DeviceCatalog.h"
#include "core/settings/SavedState.h"

namespace
{
bool listed (const juce::Array<juce::MidiDeviceInfo>& ports, const juce::String& identifier)
{
    for (const auto& port : ports)
        if (port.identifier == identifier)
            return true;
    return false;
}

// Steps the handshake on the real clock until it reports something other than nothing new; the
// device answers on its own input thread meanwhile.
DeviceHandshake::Event settle (DeviceHandshake& handshake, MidiDevice& device, uint32_t startMs)
{
    // Returns only when step reports an event. Each step is given the milliseconds since startMs,
    // and the 5 ms sleep keeps the poll from spinning.
    for (;;)
    {
        // Unsigned subtraction of the millisecond counter stays correct across its wraparound, and
        // the result is widened only afterwards.
        const auto now = static_cast<int64_t> (juce::Time::getMillisecondCounter() - startMs);
        if (const auto event = handshake.step (device, now); event != DeviceHandshake::Event::none)
            return event;
        juce::Thread::sleep (5);
    }
}

juce::String namesOf (const std::vector<DeviceModel>& devices)
{
    juce::StringArray names;
    for (const auto& d : devices)
        names.add (d.info.name + " (" + d.info.stableId + ")");
    return names.joinIntoString (", ");
}
} // namespace

namespace CliDevices
{
std::vector<DeviceModel> findPresent()
{
    return DeviceDiscovery::findInstruments (DeviceCatalog::getModels(),
                                             DeviceDiscovery::listPorts (MidiPortSystem::get()),
                                             SavedState::readSettings().savedDevices);
}

juce::String nothingFoundText()
{
    return MidiPortSystem::get().isMidiAvailable() ? juce::String ("no instrument found")
                                                   : DeviceDiscovery::unavailableText();
}

// Matching runs in order: an exact display name (any case) or stable id wins first, then a model
// name that only one present instrument has. With "Halvorn 1" and "Halvorn 2", the wish "halvorn"
// matches no display name and both by model, so the answer is ambiguous.
Choice choose (const std::vector<DeviceModel>& present, const juce::String& wish)
{
    if (present.empty())
        return {nullptr, nothingFoundText(), false};

    if (wish.isEmpty())
    {
        // With several present and no wish, ambiguous is set so the caller can treat it as a usage
        // error.
        if (present.size() == 1)
            return {&present.front(), {}, false};
        return {nullptr, "several instruments present - choose one with --device: " + namesOf (present),
                true};
    }

    for (const auto& d : present)
        if (d.info.name.equalsIgnoreCase (wish) || d.info.stableId == wish)
            return {&d, {}, false};

    const DeviceModel* ofModel = nullptr;
    int count = 0;
    for (const auto& d : present)
    {
        if (!wish.equalsIgnoreCase (modelNameOf (d.info)))
            continue;
        ofModel = &d;
        ++count;
    }
    if (count == 1)
        return {ofModel, {}, false};
    if (count > 1)
        return {nullptr, "several instruments named '" + wish + "' - choose one of: " + namesOf (present),
                true};

    return {nullptr, "no instrument '" + wish + "' - present: " + namesOf (present), false};
}

juce::String modelNameOf (const DeviceInfo& info)
{
    // An instrument whose manufacturer and model ids are not in the catalog keeps its own name.
    for (const auto& model : DeviceCatalog::getModels())
        if (model.info.manufacturerId == info.manufacturerId && model.info.modelId == info.modelId)
            return model.info.name;
    return info.name;
}

bool stillPresent (const DeviceInfo& info)
{
    auto& ports = MidiPortSystem::get();
    return listed (ports.getAvailableOutputs(), info.outputId) &&
           listed (ports.getAvailableInputs(), info.inputId);
}

std::unique_ptr<MidiDevice> open (const DeviceModel& model, int pauseMs)
{
    // The pause is set before the ports open, so it holds from the first message sent.
    auto device = model.create (model.info);
    if (device != nullptr)
        device->setMessagePauseMs (pauseMs);
    if (device == nullptr || !device->openPorts())
        return nullptr;
    return device;
}

juce::String askFirmware (MidiDevice& device)
{
    DeviceHandshake handshake;
    const auto start = juce::Time::getMillisecondCounter();
    // Times given to the handshake are measured from start, so it starts at 0.
    handshake.start (device, 0, false);
    return settle (handshake, device, start) == DeviceHandshake::Event::firmwareArrived
               ? device.getFirmwareVersion()
               : juce::String();
}

NamesLoad loadNames (MidiDevice& device)
{
    DeviceHandshake handshake;
    const auto start = juce::Time::getMillisecondCounter();
    handshake.loadNames (device, 0);
    // Any other event counts as no answer.
    switch (settle (handshake, device, start))
    {
        case DeviceHandshake::Event::namesArrived:
            return NamesLoad::loaded;
        case DeviceHandshake::Event::namesIncomplete:
            return NamesLoad::incomplete;
        default:
            return NamesLoad::noAnswer;
    }
}
} // namespace CliDevices
