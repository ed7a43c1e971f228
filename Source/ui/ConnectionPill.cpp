/*
 * Draws the header's device button: an outlined rounded pill holding a model picture, a status
 * dot, and a name line above a detail line, all chosen from state. The setters store what they are
 * given and repaint. setDevice reloads the picture only when its number changes. preferredWidth
 * measures with the same fonts that paint uses, so a caller can size the pill to its text. The
 * pill takes focus only from Tab and draws its focus ring last.
 */
#include "ConnectionPill.h"

#include "Buttons.h"

#include "Theme.h"

#include <BinaryData.h>

#include <iterator>

namespace
{
juce::Font nameFont()
{
    return Theme::uiFont (12.5f, Theme::Weight::medium);
}

juce::Font detailFont()
{
    return Theme::uiFont (9.5f, Theme::Weight::regular);
}

// The pictures the pill can show, by number; 0 is none.
constexpr const char* pictureResources[] = {"", "halvorndevice_png", "delvadevice_png"};

// A number the pill does not know gives no picture rather than a wrong one.
juce::Image pictureFor (int number)
{
    // Rejects 0 and any number past the end of the table, so only listed entries reach the
    // resource lookup; index 0 never does.
    if (number <= 0 || number >= static_cast<int> (std::size (pictureResources)))
        return {};

    int size = 0;
    const auto* data = BinaryData::getNamedResource (pictureResources[number], size);
    // A name that the binary resources do not hold gives an empty image, which paint skips.
    if (data == nullptr)
        return {};
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

ConnectionPill::ConnectionPill()
    : juce::Button ("conn")
{
    takeKeyboardFocusFromTab (*this);
    setSize (218, 44);
    setTooltip ("Device menu: choose an instrument, rename or disconnect it");
}

ConnectionPill::~ConnectionPill() = default;

void ConnectionPill::setState (DeviceState newState)
{
    // Setting the state it already has causes no repaint.
    if (newState == state)
        return;

    state = newState;
    repaint();
}

void ConnectionPill::setFirmware (const juce::String& firmwareText)
{
    firmware = firmwareText;
    repaint();
}

void ConnectionPill::setDevice (const DeviceInfo& description)
{
    // Tracks whether either part changed, so a description identical to the current one causes no
    // repaint.
    auto changed = false;

    if (description.name != deviceName)
    {
        deviceName = description.name;
        changed = true;
    }

    if (description.picture != pictureNumber)
    {
        pictureNumber = description.picture;
        pictureImage = pictureFor (pictureNumber);
        changed = true;
    }

    if (changed)
        repaint();
}

int ConnectionPill::preferredWidth() const
{
    const auto name = nameFont();
    const auto detail = detailFont();
    const auto widest =
        juce::jmax (name.getStringWidthFloat (deviceName), name.getStringWidthFloat ("No Device"),
                    detail.getStringWidthFloat (firmware), detail.getStringWidthFloat ("Connect Device"));
    // 113 pixels cover what is not text: 18 for the side insets, 6 trimmed on the right, 58 for
    // the picture, 9 for the dot and 11 on each side of it. The placeholder texts are measured
    // too, so the pill does not have to grow when the device disconnects.
    return juce::roundToInt (widest) + 113;
}

void ConnectionPill::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    // Both connected and noResponse count as having a device; only disconnected shows the
    // placeholder texts.
    const auto hasDevice = state != DeviceState::disconnected;

    g.setColour (shouldDrawButtonAsHighlighted ? Theme::faint : Theme::line2);
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 11.0f, 1.0f);

    auto content = getLocalBounds().reduced (9, 5).withTrimmedRight (6);

    const auto pictureArea = content.removeFromLeft (58);
    if (pictureImage.isValid())
    {
        // The last model's picture stays visible at 40% opacity while disconnected.
        g.setOpacity (hasDevice ? 1.0f : 0.4f);
        g.drawImage (pictureImage, pictureArea.toFloat(), juce::RectanglePlacement::centred);
    }

    content.removeFromLeft (11);
    const auto dotColumn = content.removeFromLeft (9);
    const auto dot = juce::Rectangle<float> (9.0f, 9.0f).withCentre (dotColumn.toFloat().getCentre());

    if (hasDevice)
    {
        g.setColour (state == DeviceState::noResponse ? Theme::warnSoft : Theme::getAccentSoft (*this));
        // A soft halo 3.5 pixels wider on every side surrounds the dot; it uses the warning colour
        // when the device does not answer.
        g.fillEllipse (dot.expanded (3.5f));
    }

    g.setColour (state == DeviceState::connected    ? Theme::getAccent (*this)
                 : state == DeviceState::noResponse ? Theme::warn
                                                    : Theme::faint);
    g.fillEllipse (dot);

    content.removeFromLeft (11);
    auto textArea = content;
    // The name line takes half the height plus 3 and is bottom-aligned, and the detail line below
    // it is top-aligned, so the two sit close on either side of the middle.
    const auto nameLine = textArea.removeFromTop (textArea.getHeight() / 2 + 3);

    g.setColour (Theme::text);
    g.setFont (nameFont());
    g.drawText (hasDevice ? deviceName : juce::String ("No Device"), nameLine,
                juce::Justification::bottomLeft, true);

    const auto detail = state == DeviceState::connected    ? firmware
                        : state == DeviceState::noResponse ? juce::String ("No response")
                                                           : juce::String ("Connect Device");
    g.setColour (Theme::dim);
    g.setFont (detailFont());
    g.drawText (detail, textArea, juce::Justification::topLeft, true);

    // Drawn last so that the ring lies above the picture and the text.
    drawKeyboardFocusRing (g, *this, 11.0f);
}
