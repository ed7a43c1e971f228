#include "CliDevices.h"

#include "core/DeviceCatalog.h"
#include "core/DeviceDiscovery.h"
#include "core/SavedState.h"

namespace
{
bool listed (const juce::Array<juce::MidiDeviceInfo>& ports, const juce::String& identifier)
{
    for (const auto& port : ports)
        if (port.identifier == identifier)
            return true;
    return false;
}

// Polls `done` until it holds or the time is up; the device answers on its own input thread.
template <typename Condition>
bool waitFor (Condition done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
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
                                             SavedState::readSavedDevices());
}

juce::String nothingFoundText()
{
    return MidiPortSystem::get().isMidiAvailable() ? juce::String ("no instrument found")
                                                   : DeviceDiscovery::unavailableText();
}

Choice choose (const std::vector<DeviceModel>& present, const juce::String& wish)
{
    if (present.empty())
        return {nullptr, nothingFoundText(), false};

    if (wish.isEmpty())
    {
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
    auto device = model.create (model.info);
    if (device != nullptr)
        device->setMessagePauseMs (pauseMs);
    if (device == nullptr || !device->openPorts())
        return nullptr;
    return device;
}

juce::String askFirmware (MidiDevice& device, int timeoutMs)
{
    // An instrument can show up on USB before it answers SysEx: it is asked again each second.
    for (int waited = 0; waited < timeoutMs; waited += firmwareResendMs)
    {
        device.requestFirmwareVersion();
        if (waitFor ([&device] { return device.isFirmwareLoaded(); },
                     juce::jmin (firmwareResendMs, timeoutMs - waited)))
            return device.getFirmwareVersion();
    }
    return {};
}

NamesLoad loadNames (MidiDevice& device, int timeoutMs)
{
    device.requestNames (1, device.getInfo().numSlots);
    auto result = NamesLoad::noAnswer;
    const auto start = juce::Time::getMillisecondCounter();
    // A slow line keeps the wait going while bytes arrive; it ends after timeoutMs of silence.
    waitFor (
        [&]
        {
            if (device.isNameListLoaded())
                result = NamesLoad::loaded;
            else if (device.isNameListIncomplete())
                result = NamesLoad::incomplete;
            const auto waited = static_cast<int64_t> (juce::Time::getMillisecondCounter() - start);
            return result != NamesLoad::noAnswer ||
                   (waited >= timeoutMs && device.msSinceLastArrival() >= timeoutMs);
        },
        namesLimitMs);
    return result;
}
} // namespace CliDevices
