#include "Buttons.h"

#include "IconPaths.h"
#include "Theme.h"

namespace
{
// The close button's own red; every other colour comes from the theme.
const juce::Colour closeRed{0xffe5484d};
} // namespace

DirButton::DirButton()
    : juce::Button ("dir")
{
    setWantsKeyboardFocus (false);
    setSize (210, 27);
}

DirButton::~DirButton() = default;

void DirButton::setPath (const juce::String& newPath)
{
    path = newPath;
    repaint();
}

void DirButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();

    g.setColour (Theme::inset);
    g.fillRoundedRectangle (bounds, 7.0f);
    g.setColour (shouldDrawButtonAsHighlighted ? Theme::faint : Theme::line);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 7.0f, 1.0f);

    g.setColour (shouldDrawButtonAsHighlighted ? Theme::text : Theme::dim);

    const juce::Rectangle<float> folderBox (9.0f, (h - 13.0f) / 2.0f, 13.0f, 13.0f);
    juce::Path folder;
    folder.startNewSubPath (vb (folderBox, 3, 18));
    folder.lineTo (vb (folderBox, 3, 6));
    folder.lineTo (vb (folderBox, 9, 6));
    folder.lineTo (vb (folderBox, 11, 8));
    folder.lineTo (vb (folderBox, 21, 8));
    folder.lineTo (vb (folderBox, 21, 18));
    folder.closeSubPath();
    strokeIcon (g, folder, 1.3f);

    const juce::Rectangle<float> chevronBox (w - 20.0f, (h - 12.0f) / 2.0f, 12.0f, 12.0f);
    juce::Path chevron;
    chevron.startNewSubPath (vb (chevronBox, 6, 9));
    chevron.lineTo (vb (chevronBox, 12, 15));
    chevron.lineTo (vb (chevronBox, 18, 9));
    strokeIcon (g, chevron, 1.3f);

    const auto textWidth = juce::jmax (0, juce::roundToInt (w) - 27 - 29);
    g.setFont (Theme::monoFont (10.5f));
    g.drawText (path, juce::Rectangle<float> (29.0f, 0.0f, static_cast<float> (textWidth), h),
                juce::Justification::centredLeft, true);
}

MenuIconButton::MenuIconButton()
    : juce::Button ("menu")
{
    setSize (44, 44);
}

MenuIconButton::~MenuIconButton() = default;

void MenuIconButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (shouldDrawButtonAsHighlighted ? Theme::faint : Theme::line2);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 10.0f, 1.0f);

    if (shouldDrawButtonAsHighlighted)
    {
        g.setColour (Theme::rowHover);
        g.fillRoundedRectangle (bounds.reduced (1.0f), 10.0f);
    }

    const auto centre = bounds.getCentre();
    juce::Path lines;
    for (const auto dy : {-5.0f, 0.0f, 5.0f})
    {
        lines.startNewSubPath (centre.x - 7.0f, centre.y + dy);
        lines.lineTo (centre.x + 7.0f, centre.y + dy);
    }

    g.setColour (Theme::text);
    strokeIcon (g, lines, 1.6f);
}

WindowButton::WindowButton (Type buttonType)
    : juce::Button ("win")
    , type (buttonType)
{
    setWantsKeyboardFocus (false);
    setSize (21, 21);
}

WindowButton::~WindowButton() = default;

void WindowButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto hot = shouldDrawButtonAsHighlighted;
    const auto hotColour = type == Type::close ? closeRed : Theme::getAccent (*this);

    if (hot)
    {
        g.setColour (type == Type::close ? closeRed : Theme::getAccentSoft (*this));
        g.fillRoundedRectangle (bounds.reduced (1.0f), 6.0f);
    }

    g.setColour (hot ? hotColour : Theme::paneBorder);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 6.0f, 1.0f);

    g.setColour (!hot ? Theme::faint : type == Type::close ? juce::Colours::white : hotColour);

    const auto c = bounds.getCentre();
    juce::Path glyph;

    switch (type)
    {
        case Type::close:
            glyph.startNewSubPath (c.x - 4.0f, c.y - 4.0f);
            glyph.lineTo (c.x + 4.0f, c.y + 4.0f);
            glyph.startNewSubPath (c.x + 4.0f, c.y - 4.0f);
            glyph.lineTo (c.x - 4.0f, c.y + 4.0f);
            break;
        case Type::maximise:
            glyph.addRectangle (juce::Rectangle<float> (7.6f, 7.6f).withCentre (c));
            break;
        case Type::minimise:
        default:
            glyph.startNewSubPath (c.x - 4.5f, c.y);
            glyph.lineTo (c.x + 4.5f, c.y);
            break;
    }

    strokeIcon (g, glyph, 1.5f);
}
