#pragma once

#include "core/models/DeviceRecords.h"

#include <functional>
#include <vector>

// What the window decides when the connection changes.
struct ConnectionCallbacks
{
    std::function<void()> beforeDeviceChange;                       // a running transfer must end first
    std::function<void()> modelChanged;                             // e.g. rescan the library for the model
    std::function<void (const juce::String& stableId)> namesLoaded; // the Device pane has the slots
    std::function<void (const juce::String& name)> deviceInUse;     // another editor holds it
    std::function<void()> chooseDevice; // the user asked to connect while the assigned one is away
    // The ports were listed for the automatic connection (an open device menu may be out of date).
    std::function<void (const std::vector<DeviceModel>& present)> presentDevicesListed;
    // The instrument was seen sending checksums of its own: its model's files are read again.
    std::function<void()> ownChecksumsSeen;
};
