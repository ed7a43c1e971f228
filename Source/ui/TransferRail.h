#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The large arrow button of the transfer rail; the arrow points towards the pane the presets
// go to.
class XferButton : public juce::Button
{
public:
    enum Direction : int
    {
        upload = 0,
        download = 1
    };

    XferButton (Direction arrowDirection, juce::String labelText);
    ~XferButton() override;

    Direction getDirection() const noexcept { return direction; }
    const juce::String& getLabel() const noexcept { return label; }

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

private:
    Direction direction;
    juce::String label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XferButton)
};

// The column between the Library and Device panes: upload, download and the "slot #" toggle
// that decides whether downloaded files are named with their slot number.
class TransferRail : public juce::Component
{
public:
    TransferRail();
    ~TransferRail() override;

    std::function<void()> onUpload;
    std::function<void()> onDownload;
    std::function<void (bool)> onSlotPrefixChanged;

    void setUploadEnabled (bool shouldBeEnabled);
    void setDownloadEnabled (bool shouldBeEnabled);
    bool isUploadEnabled() const noexcept { return uploadButton.isEnabled(); }
    bool isDownloadEnabled() const noexcept { return downloadButton.isEnabled(); }

    // Sets the toggle silently: onSlotPrefixChanged is for the user's clicks only.
    void setSlotPrefix (bool shouldPrefix);
    bool getSlotPrefix() const noexcept { return slotPrefixToggle.getToggleState(); }

    void resized() override;

private:
    XferButton uploadButton{XferButton::upload, "UPLOAD"};
    XferButton downloadButton{XferButton::download, "DOWNLOAD"};
    juce::ToggleButton slotPrefixToggle{"slot #"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransferRail)
};
