/*
 * Paints the bottom bar in one pass from its plain fields: a state dot, then the progress text
 * with a round Stop control while a progress text is set, then the status message, and the three
 * counts right-aligned. Each setter stores its value and repaints only when the value differs.
 * paint also records stopArea, and mouseMove and mouseDown test against it, so hit testing follows
 * the layout of the last paint. An empty progress clears that area, and onStop is called only for
 * a press inside it while progress is shown.
 */
#include "StatusBar.h"

#include "Theme.h"

namespace
{
// Width kept for the counts at the right of the inner area; an inner width of 900 leaves 650 for
// the text area.
constexpr int countsWidth = 250;

juce::Colour stateColour (const juce::Component& component, DeviceState state)
{
    // Any state other than connected and noResponse reaches the default case and is drawn faint.
    switch (state)
    {
        case DeviceState::connected:
            return Theme::getAccent (component);
        case DeviceState::noResponse:
            return Theme::warn;
        case DeviceState::disconnected:
        default:
            return Theme::faint;
    }
}
} // namespace

StatusBar::StatusBar() = default;

StatusBar::~StatusBar() = default;

void StatusBar::setStatus (const juce::String& message)
{
    // Equal text skips the repaint, as in the other setters.
    if (message == status)
        return;

    status = message;
    repaint();
}

void StatusBar::setProgress (const juce::String& text)
{
    if (text == progress)
        return;

    progress = text;
    repaint();
}

void StatusBar::setDeviceState (DeviceState newState)
{
    if (newState == deviceState)
        return;

    deviceState = newState;
    repaint();
}

void StatusBar::setCounts (int librarySelectedCount, int deviceSelectedCount, int freeSlotCount)
{
    // Repaints only when at least one of the three counts changed.
    if (librarySelectedCount == librarySelected && deviceSelectedCount == deviceSelected &&
        freeSlotCount == freeSlots)
        return;

    librarySelected = librarySelectedCount;
    deviceSelected = deviceSelectedCount;
    freeSlots = freeSlotCount;
    repaint();
}

juce::StringArray StatusBar::getCountTexts() const
{
    // For example, 3 library rows and 1 device row selected with 12 free slots give LIB 3, DEV 1
    // and 12 FREE; the free count is shown only while connected.
    return {"LIB " + juce::String (librarySelected), "DEV " + juce::String (deviceSelected),
            deviceState == DeviceState::connected ? juce::String (freeSlots) + " FREE"
                                                  : juce::String ("NO DEVICE")};
}

void StatusBar::paint (juce::Graphics& g)
{
    g.fillAll (Theme::panel2);
    g.setColour (Theme::line);
    g.fillRect (0, 0, getWidth(), 1);

    const auto inner = getLocalBounds().reduced (16, 0);
    const auto font = Theme::monoFont (10.5f);
    g.setFont (font);

    auto row = inner;
    // A 7 pixel column for the dot, then a 9 pixel gap before the text.
    const auto dotColumn = row.removeFromLeft (7);
    g.setColour (stateColour (*this, deviceState));
    g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (dotColumn.toFloat().getCentre()));
    row.removeFromLeft (9);

    // The text area runs into the counts' column by the width of the dot; the counts are
    // right-aligned and short, so they do not meet.
    auto textArea = row.removeFromLeft (juce::jmax (0, inner.getWidth() - countsWidth));

    if (progress.isNotEmpty())
    {
        // The progress box is the text's width plus 16, cut to what the text area still has; the
        // Stop control takes the next 20 pixels, and 6 more are skipped before the status text.
        const auto textWidth = juce::roundToInt (font.getStringWidthFloat (progress));
        const auto progressBox = textArea.removeFromLeft (juce::jmin (textWidth + 16, textArea.getWidth()));
        g.setColour (Theme::getAccent (*this));
        g.drawText (progress, progressBox, juce::Justification::centredLeft, true);

        // Stored for mouseMove and mouseDown, which test the mouse against where the control was
        // last drawn.
        stopArea = textArea.removeFromLeft (juce::jmin (20, textArea.getWidth()));

        const auto centre = stopArea.toFloat().getCentre();

        // The usual stop of a running task: a square in a ring, filled while the mouse is over it.
        const auto ring = juce::Rectangle<float> (17.0f, 17.0f).withCentre (centre);
        if (stopHover)
        {
            g.setColour (Theme::line2);
            g.fillEllipse (ring);
        }
        g.setColour (stopHover ? Theme::text : Theme::faint);
        g.drawEllipse (ring.reduced (0.5f), 1.0f);

        g.setColour (Theme::text);
        g.fillRoundedRectangle (juce::Rectangle<float> (6.0f, 6.0f).withCentre (centre), 1.0f);

        textArea.removeFromLeft (6);
    }
    else
    {
        // Without progress the stored area is emptied, so the mouse finds no Stop control.
        stopArea = {};
    }

    g.setColour (Theme::dim);
    g.drawText (status, textArea, juce::Justification::centredLeft, true);

    const auto countFont = font.withExtraKerningFactor (0.04f);
    const auto items = getCountTexts();
    juce::Array<float> widths;
    // Each gap between counts is 21 pixels (10, the 1 pixel separator, then 10 more), matching the
    // steps below; three counts add 42 to their text widths.
    auto total = 21.0f * static_cast<float> (items.size() - 1);

    for (const auto& item : items)
    {
        widths.add (countFont.getStringWidthFloat (item));
        total += widths.getLast();
    }

    g.setFont (countFont);
    const auto innerBox = inner.toFloat();
    // Starting at the right edge minus the total makes the last count end exactly at the inner
    // area's right edge.
    auto x = innerBox.getRight() - total;

    for (int i = 0; i < items.size(); ++i)
    {
        if (i > 0)
        {
            x += 10.0f;
            g.setColour (Theme::line2);
            g.fillRect (juce::Rectangle<float> (x, innerBox.getCentreY() - 5.5f, 1.0f, 11.0f));
            x += 11.0f;
        }

        g.setColour (Theme::faint);
        // No ellipsis is needed, because each box is exactly the measured width of its text.
        g.drawText (items[i], juce::Rectangle<float> (x, innerBox.getY(), widths[i], innerBox.getHeight()),
                    juce::Justification::centredLeft, false);
        x += widths[i];
    }
}

juce::String StatusBar::getTooltip()
{
    return stopHover && progress.isNotEmpty() ? juce::String ("Stop the transfer") : juce::String();
}

void StatusBar::mouseMove (const juce::MouseEvent& e)
{
    // Progress is checked too, because stopArea keeps its old place until the next paint clears
    // it.
    const auto hover = progress.isNotEmpty() && stopArea.contains (e.getPosition());

    if (hover == stopHover)
        return;

    stopHover = hover;
    // The pointing-hand cursor and the filled ring show that the control can be clicked.
    setMouseCursor (hover ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void StatusBar::mouseExit (const juce::MouseEvent&)
{
    // Leaving the bar clears the hover, the cursor and the fill only if they were set.
    if (!stopHover)
        return;

    stopHover = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void StatusBar::mouseDown (const juce::MouseEvent& e)
{
    // The same test as mouseMove; onStop may be unset, and then the press does nothing.
    if (progress.isNotEmpty() && stopArea.contains (e.getPosition()) && onStop)
        onStop();
}
