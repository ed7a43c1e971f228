#pragma once

#include "core/models/DeviceRecords.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The button at the right of the header: a picture of the current model, the connection dot
// and two lines naming the device and its state. Clicking it opens the device menu.
class ConnectionPill : public juce::Button
{
public:
    ConnectionPill();
    ~ConnectionPill() override;

    void setState (DeviceState newState);
    void setFirmware (const juce::String& firmwareText);
    void setDevice (const DeviceInfo& description);

    // The width that fits the longest of the name and detail lines.
    int preferredWidth() const;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

    // What the pill shows, public for reading; the setters above change it and repaint.
    DeviceState state = DeviceState::disconnected;
    juce::String firmware;
    juce::String deviceName;
    // Which picture is shown: 0 none, 1 the Halvorn, 2 the Delva.
    int pictureNumber = 0;
    juce::Image pictureImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionPill)
};
