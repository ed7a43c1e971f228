#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The maker's wordmark and "LIBRARIAN" at the left of the header. It lets every click through,
// so the editor behind it can move the window by its header.
class BrandHeaderComponent : public juce::Component
{
public:
    // Uses the embedded logo.
    BrandHeaderComponent();
    // Uses the given logo; without a valid image the maker's name is written out instead.
    explicit BrandHeaderComponent (const juce::Image& logoImage);
    ~BrandHeaderComponent() override;

    void paint (juce::Graphics& g) override;

private:
    juce::Image logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrandHeaderComponent)
};
