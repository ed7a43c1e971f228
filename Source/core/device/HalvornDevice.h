#pragma once

#include "core/device/MidiDevice.h"
#include "core/models/ModelCategories.h"

#include <array>

// Decodes the answers of the instruments that speak the Halvorn's SysEx protocol (the Delva
// does too): dump parts, slot-name lists and the firmware version.
class HalvornDevice final : public MidiDevice
{
public:
    explicit HalvornDevice (const DeviceInfo& info);
    ~HalvornDevice() override;

    // Both models' category names, indexed by the category byte on the wire.
    static constexpr std::array<const char*, 19> categoryNames = ModelCategories::names;

    // MIDI input thread: one received message, by its command byte.
    void handleMessage (unsigned char command, const unsigned char* bytes, int size) override;
    void parseNamesDump (const unsigned char* bytes, int size);
    void parseFirmwareDump (const unsigned char* bytes, int size);

private:
    // MIDI input thread only: the records of the slot-name answer arriving now (at most numSlots),
    // and whether every one of its parts so far had a checksum that could be taken.
    juce::Array<DeviceSlot> pendingSlots;
    bool pendingIntact = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvornDevice)
};
