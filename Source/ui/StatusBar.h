#pragma once

#include "core/models/DeviceRecords.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The bar at the bottom of the editor: connection dot, progress of a running transfer with its
// Stop control, the status message and the selection and free-slot counts.
class StatusBar : public juce::Component, public juce::TooltipClient
{
public:
    StatusBar();
    ~StatusBar() override;

    std::function<void()> onStop;

    void setStatus (const juce::String& message);
    const juce::String& getStatus() const noexcept { return status; }

    // A non-empty text means a transfer is running: it is shown with the Stop control.
    void setProgress (const juce::String& text);
    const juce::String& getProgress() const noexcept { return progress; }

    void setDeviceState (DeviceState newState);
    void setCounts (int librarySelectedCount, int deviceSelectedCount, int freeSlotCount);

    // The counts shown at the right, in order: library selection, device selection, free slots
    // (or "NO DEVICE" when no device is connected).
    juce::StringArray getCountTexts() const;

    // Where the Stop control was last painted; empty while no progress is shown.
    juce::Rectangle<int> getStopArea() const noexcept { return stopArea; }

    // Names the Stop control while the mouse is over it.
    juce::String getTooltip() override;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

    // What the bar shows, public for reading; the setters above change it and repaint.
    juce::String status{"Ready"};
    juce::String progress;
    DeviceState deviceState = DeviceState::disconnected;
    int librarySelected = 0;
    int deviceSelected = 0;
    int freeSlots = 0;
    juce::Rectangle<int> stopArea;
    bool stopHover = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusBar)
};
