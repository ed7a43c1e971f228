#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

// What the user saved about one instrument's port pair: a label, and the model that answered a
// probe there. A port's identifier is not an identity (on Linux it follows the sound card's
// number, so after a reboot or another plug order it can belong to another device), so a
// record holds the port's name beside it and applies only while both match. A record without a
// port name (written before names were kept) takes the name of the first port it applies to.
struct SavedDevice
{
    juce::String id;
    juce::String label;
    std::optional<uint8_t> productId;
    juce::String portName;

    bool appliesTo (const juce::String& portId, const juce::String& name) const
    {
        return id == portId && (portName.isEmpty() || name.isEmpty() || portName == name);
    }
};

namespace SavedDevices
{
// The record for a port (by identifier and name); an empty name matches any record of the id.
const SavedDevice* find (const juce::Array<SavedDevice>& saved, const juce::String& id,
                         const juce::String& portName = {});
SavedDevice& findOrAdd (juce::Array<SavedDevice>& saved, const juce::String& id,
                        const juce::String& portName);
// An empty label removes the record unless it also holds a probed model.
void setLabel (juce::Array<SavedDevice>& saved, const juce::String& id, const juce::String& portName,
               const juce::String& label);
bool hasProbedDevice (const juce::Array<SavedDevice>& saved);

// The records as children of `parent` ("Device" elements), and read back from them.
void write (juce::XmlElement& parent, const juce::Array<SavedDevice>& saved);
juce::Array<SavedDevice> read (const juce::XmlElement& parent);
} // namespace SavedDevices
