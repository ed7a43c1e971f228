#pragma once

#include "MidiDevice.h"

// The Halvorn's model description. Both models are driven by HalvornDevice.
struct HalvornData
{
    static const DeviceInfo& getDeviceInfo();
    static std::unique_ptr<MidiDevice> create (const DeviceInfo& info);
};

// Decodes the instrument's answers: dump parts, slot-name lists and the firmware version.
class HalvornDevice final : public MidiDevice
{
public:
    explicit HalvornDevice (const DeviceInfo& info);
    ~HalvornDevice() override;

    // Category names shared by both models, indexed by category number.
    static const juce::StringArray categoryNames;

    void parseNamesDump (const unsigned char* bytes, int size);
    void parseFirmwareDump (const unsigned char* bytes, int size);

protected:
    void handleMessage (unsigned char command, const unsigned char* bytes, int size) override;

private:
    // MIDI input thread only: the records of the slot-name answer arriving now (at most numSlots),
    // and whether every one of its parts so far had a checksum that could be taken.
    juce::Array<DeviceSlot> pendingSlots;
    bool pendingIntact = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvornDevice)
};
