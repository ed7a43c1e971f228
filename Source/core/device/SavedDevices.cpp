/*
 * Keeps the user's per-port records. They are looked up by identifier and name through
 * SavedDevice::appliesTo, created or edited by label, and stored as XML children. findOrAdd gives
 * a nameless record the name of the port it first meets. read passes every element through
 * findOrAdd, so elements for the same port merge into one record.
 */
#include "core/device/SavedDevices.h"

namespace SavedDevices
{
const SavedDevice* find (const juce::Array<SavedDevice>& saved, const juce::String& id,
                         const juce::String& portName)
{
    // A record of exactly this port wins over an older one that holds no port name.
    for (const auto& device : saved)
        if (device.id == id && device.portName == portName)
            return &device;
    // Second pass: a nameless record, or any record of the id when the caller gave no name.
    for (const auto& device : saved)
        if (device.appliesTo (id, portName))
            return &device;
    return nullptr;
}

SavedDevice& findOrAdd (juce::Array<SavedDevice>& saved, const juce::String& id, const juce::String& portName)
{
    for (auto& device : saved)
    {
        if (device.appliesTo (id, portName))
        {
            // Record {"a", ""} looked up with ("a", "X") takes "X" and is returned; from then on
            // it applies only to "X".
            if (device.portName.isEmpty())
                device.portName = portName;
            if (portName.isEmpty() || device.portName == portName)
                return device;
        }
    }

    // A new record has an empty label and no probed model.
    saved.add ({id, {}, std::nullopt, portName});
    // The reference stays valid only until the array grows or shrinks again.
    return saved.getReference (saved.size() - 1);
}

void setLabel (juce::Array<SavedDevice>& saved, const juce::String& id, const juce::String& portName,
               const juce::String& label)
{
    // Only the first applying record is cleared. It is removed only when it holds no productId, so
    // a probed model survives.
    if (label.isEmpty())
    {
        for (int i = 0; i < saved.size(); ++i)
        {
            auto& device = saved.getReference (i);
            if (!device.appliesTo (id, portName))
                continue;
            device.label = {};
            if (!device.productId.has_value())
                saved.remove (i);
            return;
        }
        return;
    }

    findOrAdd (saved, id, portName).label = label;
}

bool hasProbedDevice (const juce::Array<SavedDevice>& saved)
{
    return std::any_of (saved.begin(), saved.end(),
                        [] (const auto& device) { return device.productId.has_value(); });
}

void write (juce::XmlElement& parent, const juce::Array<SavedDevice>& saved)
{
    for (const auto& device : saved)
    {
        auto* element = parent.createNewChildElement ("Device");
        element->setAttribute ("id", device.id);
        if (device.portName.isNotEmpty())
            element->setAttribute ("portName", device.portName);
        // The label is written even when empty, because the record may exist only for its
        // productId.
        element->setAttribute ("label", device.label);
        if (device.productId.has_value())
            element->setAttribute ("productId", static_cast<int> (*device.productId));
    }
}

juce::Array<SavedDevice> read (const juce::XmlElement& parent)
{
    juce::Array<SavedDevice> saved;

    for (auto* element : parent.getChildIterator())
    {
        const auto id = element->getStringAttribute ("id");
        if (id.isEmpty())
            continue;

        // Duplicate elements merge: the later label overwrites, and an earlier productId stays
        // unless a later valid one replaces it.
        auto& device = findOrAdd (saved, id, element->getStringAttribute ("portName"));
        device.label = element->getStringAttribute ("label");

        if (element->hasAttribute ("productId"))
        {
            const auto productId = element->getIntAttribute ("productId", -1);
            // The default of -1 makes a value that cannot be parsed fail this range check, like
            // anything outside a byte.
            if (productId >= 0 && productId <= 255)
                device.productId = static_cast<uint8_t> (productId);
        }
    }
    return saved;
}
} // namespace SavedDevices
