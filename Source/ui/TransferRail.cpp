/*
 * Lays out and draws the transfer rail: two arrow buttons and a slot-number toggle stacked in a
 * 64-pixel column centred in the component. Each button's click goes to the matching public
 * callback only when one is set, and the toggle passes its new state to its callback. The setters
 * change the enabled or toggle state without calling back. XferButton draws its own rounded face,
 * arrow and label, at half alpha when disabled and in the accent while hovered.
 */
#include "TransferRail.h"

#include "Buttons.h"
#include "IconPaths.h"
#include "Theme.h"

XferButton::XferButton (Direction arrowDirection, juce::String labelText)
    : juce::Button ("xfer")
    , direction (arrowDirection)
    , label (std::move (labelText))
{
    takeKeyboardFocusFromTab (*this);
    // 64 by 62 matches the column width and the slice each button gets in resized.
    setSize (64, 62);
}

XferButton::~XferButton() = default;

void XferButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto enabled = isEnabled();
    const auto hot = enabled && shouldDrawButtonAsHighlighted;
    // k scales the alpha of every colour drawn, so a disabled button is drawn at half strength.
    const auto k = enabled ? 1.0f : 0.5f;
    const auto accent = Theme::getAccent (*this);

    const auto bounds = getLocalBounds().toFloat();
    const auto face = bounds.reduced (0.5f);
    g.setColour ((hot ? Theme::getAccentSoft (*this) : Theme::panel).withMultipliedAlpha (k));
    g.fillRoundedRectangle (face, 12.0f);
    g.setColour ((hot ? accent : Theme::paneBorder).withMultipliedAlpha (k));
    g.drawRoundedRectangle (face, 12.0f, 1.0f);

    const auto ink = (hot ? accent : Theme::text).withMultipliedAlpha (k);
    // top is the top of a 37-pixel block centred vertically: the arrow sits at top + 10, and the
    // label fills top + 25 to top + 37.
    const auto top = bounds.getCentreY() - 18.5f;
    const auto cx = bounds.getCentreX();
    const auto y = top + 10.0f;
    // sign mirrors every x offset: for upload the shaft runs from cx - 9 to cx + 9 with the head
    // at cx + 9; for download the head is at cx - 9.
    const auto sign = direction == upload ? 1.0f : -1.0f;

    juce::Path arrow;
    arrow.startNewSubPath (cx - 9.0f * sign, y);
    arrow.lineTo (cx + 9.0f * sign, y);
    // The head is two strokes that meet at the tip, each reaching 6 pixels back and 6 pixels up or
    // down.
    arrow.startNewSubPath (cx + 3.0f * sign, y - 6.0f);
    arrow.lineTo (cx + 9.0f * sign, y);
    arrow.lineTo (cx + 3.0f * sign, y + 6.0f);

    g.setColour (ink);
    strokeIcon (g, arrow, 1.8f);

    g.setFont (Theme::monoFont (8.0f).withExtraKerningFactor (0.1f));
    g.drawText (label, juce::Rectangle<float> (0.0f, top + 25.0f, bounds.getWidth(), 12.0f),
                juce::Justification::centred, false);

    drawKeyboardFocusRing (g, *this, 12.0f);
}

TransferRail::TransferRail()
{
    addAndMakeVisible (uploadButton);
    addAndMakeVisible (downloadButton);
    addAndMakeVisible (slotPrefixToggle);

    slotPrefixToggle.setColour (juce::ToggleButton::textColourId, Theme::faint);
    takeKeyboardFocusFromTab (slotPrefixToggle);

    uploadButton.setTooltip ("Send the selected Library presets to the device");
    downloadButton.setTooltip ("Save the selected device presets in the Library folder");
    slotPrefixToggle.setTooltip ("Downloads named with their slot number: 123_Name.syx");

    uploadButton.onClick = [this]
    {
        if (onUpload)
            onUpload();
    };
    downloadButton.onClick = [this]
    {
        if (onDownload)
            onDownload();
    };
    slotPrefixToggle.onClick = [this]
    {
        if (onSlotPrefixChanged)
            onSlotPrefixChanged (slotPrefixToggle.getToggleState());
    };
}

TransferRail::~TransferRail() = default;

void TransferRail::setUploadEnabled (bool shouldBeEnabled)
{
    uploadButton.setEnabled (shouldBeEnabled);
    uploadButton.repaint();
}

void TransferRail::setDownloadEnabled (bool shouldBeEnabled)
{
    downloadButton.setEnabled (shouldBeEnabled);
    downloadButton.repaint();
}

void TransferRail::setSlotPrefix (bool shouldPrefix)
{
    slotPrefixToggle.setToggleState (shouldPrefix, juce::dontSendNotification);
}

void TransferRail::resized()
{
    // The empty band between the buttons is where the editor paints the rail's groove.
    auto column = juce::Rectangle<int> (64, 258).withCentre (getLocalBounds().getCentre());
    // The column is 258 pixels tall: 62 for upload, a 96-pixel band (16 + 64 + 16), 62 for
    // download, a 16 gap and 22 for the toggle.
    uploadButton.setBounds (column.removeFromTop (62));
    column.removeFromTop (16 + 64 + 16);
    downloadButton.setBounds (column.removeFromTop (62));
    column.removeFromTop (16);
    slotPrefixToggle.setBounds (column.removeFromTop (22));
}
