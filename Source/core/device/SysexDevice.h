#pragma once

#include "core/device/MidiDevice.h"

// Decodes the answers of the instruments that speak the Halvorn's SysEx protocol (the Delva
// does too): dump parts, slot-name lists and the firmware version.
class SysexDevice final : public MidiDevice
{
public:
    explicit SysexDevice (const DeviceInfo& info);
    ~SysexDevice() override;

    void parseNamesDump (const unsigned char* bytes, int size);
    void parseFirmwareDump (const unsigned char* bytes, int size);

protected:
    void handleMessage (unsigned char command, const unsigned char* bytes, int size) override;

private:
    // MIDI input thread only: the records of the slot-name answer arriving now (at most numSlots),
    // and whether every one of its parts so far had a checksum that could be taken.
    juce::Array<DeviceSlot> pendingSlots;
    bool pendingIntact = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SysexDevice)
};
