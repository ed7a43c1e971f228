#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Used and total slots of the connected device as numbers and a thin accent bar.
class CapacityMeter : public juce::Component, public juce::SettableTooltipClient
{
public:
    CapacityMeter();
    ~CapacityMeter() override;

    // The total is kept at 1 or more so that the bar's fraction is always defined.
    void setValues (int usedSlots, int totalSlots);
    int getUsed() const noexcept { return used; }
    int getTotal() const noexcept { return total; }

    void paint (juce::Graphics& g) override;

private:
    int used = 0;
    int total = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CapacityMeter)
};
