/*
 * Draws the header's custom buttons and shares their keyboard-focus rules. Buttons that take Tab
 * focus but not click focus draw an accent ring while focused. DirButton shows a folder path
 * shortened in the middle so the folder's name stays readable, MenuIconButton draws a hamburger
 * icon, and WindowButton draws minimise, maximise or restore, and close glyphs, with close always
 * in its own red.
 */
#include "Buttons.h"

#include "IconPaths.h"
#include "Theme.h"

namespace
{
// The close button's own red; every other colour comes from the theme.
const juce::Colour closeRed{0xffe5484d};
} // namespace

// Neither Tab nor a click gives this control focus.
void takeNoKeyboardFocus (juce::Component& control)
{
    control.setWantsKeyboardFocus (false);
    control.setMouseClickGrabsKeyboardFocus (false);
}

// Tab can reach the control but a mouse click does not move focus to it.
void takeKeyboardFocusFromTab (juce::Component& control)
{
    control.setWantsKeyboardFocus (true);
    control.setMouseClickGrabsKeyboardFocus (false);
}

void drawKeyboardFocusRing (juce::Graphics& g, juce::Component& control, float cornerSize)
{
    // Nothing is drawn unless the control itself holds focus; a focused child does not count.
    if (!control.hasKeyboardFocus (false))
        return;

    g.setColour (Theme::getAccent (control));
    // Inset by 1 so the 2 pixel stroke stays inside the bounds.
    g.drawRoundedRectangle (control.getLocalBounds().toFloat().reduced (1.0f), cornerSize, 2.0f);
}

DirButton::DirButton()
    : juce::Button ("dir")
{
    takeNoKeyboardFocus (*this);
    setSize (210, 27);
}

DirButton::~DirButton() = default;

void DirButton::setPath (const juce::String& newPath)
{
    path = newPath;
    // A relative path or placeholder text gets no tooltip.
    setTooltip (juce::File::isAbsolutePath (path) ? path : juce::String());
    repaint();
}

juce::String DirButton::fitPath (const juce::String& fullPath, const juce::Font& font, float width)
{
    // The separator stays with the folder's name, and characters come off the end of the head
    // until the whole fits: "/home/user/music/Halvorn" may become "/home/us…/Halvorn".
    if (font.getStringWidthFloat (fullPath) <= width)
        return fullPath;

    // The folder's own name is what tells folders apart: cut the middle of the path, never its
    // end. A name too long even on its own is cut at its end.
    const auto separator = juce::File::getSeparatorString();
    const auto name = fullPath.fromLastOccurrenceOf (separator, true, false);
    const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
    auto head = fullPath.dropLastCharacters (name.length());
    while (head.isNotEmpty() && font.getStringWidthFloat (head + ellipsis + name) > width)
        head = head.dropLastCharacters (1);
    // Even when the name alone is too wide, "…name" is returned whole; drawText in paintButton
    // then cuts it at its end.
    if (head.isEmpty())
        return ellipsis + name;
    return head + ellipsis + name;
}

void DirButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();

    g.setColour (Theme::inset);
    g.fillRoundedRectangle (bounds, 7.0f);
    // Hover brightens both the border and the icon and text colour.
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

    // The text runs from x 29, after the folder icon, and leaves 27 pixels on the right for the
    // chevron: 210 wide leaves 154, never less than 0.
    const auto textWidth = juce::jmax (0, juce::roundToInt (w) - 27 - 29);
    const auto font = Theme::monoFont (10.5f);
    g.setFont (font);
    g.drawText (fitPath (path, font, static_cast<float> (textWidth)),
                juce::Rectangle<float> (29.0f, 0.0f, static_cast<float> (textWidth), h),
                juce::Justification::centredLeft, true);
}

MenuIconButton::MenuIconButton()
    : juce::Button ("menu")
{
    takeKeyboardFocusFromTab (*this);
    // Tab reaches it, but a click leaves focus where it was.
    setTooltip ("Menu: library folders, import and export, settings");
    setSize (44, 44);
}

MenuIconButton::~MenuIconButton() = default;

void MenuIconButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (shouldDrawButtonAsHighlighted ? Theme::faint : Theme::line2);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 10.0f, 1.0f);

    // The hover fill is inset by 1 so it sits inside the 1 pixel border.
    if (shouldDrawButtonAsHighlighted)
    {
        g.setColour (Theme::rowHover);
        g.fillRoundedRectangle (bounds.reduced (1.0f), 10.0f);
    }

    const auto centre = bounds.getCentre();
    juce::Path lines;
    // Three 14 pixel lines, 5 pixels apart, centred.
    for (const auto dy : {-5.0f, 0.0f, 5.0f})
    {
        lines.startNewSubPath (centre.x - 7.0f, centre.y + dy);
        lines.lineTo (centre.x + 7.0f, centre.y + dy);
    }

    g.setColour (Theme::text);
    strokeIcon (g, lines, 1.6f);

    drawKeyboardFocusRing (g, *this, 10.0f);
}

WindowButton::WindowButton (Type buttonType)
    : juce::Button ("win")
    , type (buttonType)
{
    takeNoKeyboardFocus (*this);
    setTooltip (tooltipFor (type, false));
    setSize (21, 21);
}

WindowButton::~WindowButton() = default;

juce::String WindowButton::tooltipFor (Type buttonType, bool restore)
{
    switch (buttonType)
    {
        case Type::minimise:
            return "Minimise";
        case Type::maximise:
            return restore ? "Restore" : "Maximise";
        case Type::close:
        default:
            // Any type other than minimise or maximise gets the close tooltip.
            return "Quit Tessary";
    }
}

void WindowButton::setShowsRestore (bool restore)
{
    // Unchanged state returns early, without setting the tooltip again or repainting.
    if (restore == restoreGlyph)
        return;
    restoreGlyph = restore;
    setTooltip (tooltipFor (type, restore));
    repaint();
}

void WindowButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto hot = shouldDrawButtonAsHighlighted;
    // Close uses its fixed red, the others the accent.
    const auto hotColour = type == Type::close ? closeRed : Theme::getAccent (*this);

    if (hot)
    {
        g.setColour (type == Type::close ? closeRed : Theme::getAccentSoft (*this));
        g.fillRoundedRectangle (bounds.reduced (1.0f), 6.0f);
    }

    g.setColour (hot ? hotColour : Theme::paneBorder);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 6.0f, 1.0f);

    // Idle glyphs are faint; hovered, close draws white on its red fill and the others draw in the
    // accent.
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
            if (restoreGlyph)
            {
                // Two overlapping windows: the front one whole, the one behind only its corner.
                const auto front =
                    juce::Rectangle<float> (6.4f, 6.4f).withCentre (c.translated (-1.2f, 1.2f));
                glyph.addRectangle (front);
                glyph.startNewSubPath (front.getX() + 2.4f, front.getY() - 2.4f);
                glyph.lineTo (front.getRight() + 2.4f, front.getY() - 2.4f);
                glyph.lineTo (front.getRight() + 2.4f, front.getBottom() - 2.4f);
            }
            else
            {
                glyph.addRectangle (juce::Rectangle<float> (7.6f, 7.6f).withCentre (c));
            }
            break;
        case Type::minimise:
        default:
            // A 9 pixel horizontal line through the centre.
            glyph.startNewSubPath (c.x - 4.5f, c.y);
            glyph.lineTo (c.x + 4.5f, c.y);
            break;
    }

    strokeIcon (g, glyph, 1.5f);
}
