#pragma once

#include "core/models/DeviceRecords.h"

// How the connection manager shows the instrument it talks to: the header pill, the Device
// pane, the status bar's connection dot and the capacity meter. The editor implements it.
class ConnectionView
{
public:
    virtual ~ConnectionView() = default;

    virtual void showDeviceState (DeviceState state) = 0;
    virtual void showDevice (const DeviceInfo& device) = 0;
    virtual void showAccent (juce::Colour accent) = 0;
    virtual void showFirmware (const juce::String& version) = 0;
    virtual void showSlots (const juce::Array<DeviceSlot>& slots) = 0;
    virtual void showConnecting (bool connecting) = 0;
    // Empty texts remove the waiting face.
    virtual void showWaiting (const juce::String& title, const juce::String& detail) = 0;
};
