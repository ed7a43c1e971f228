/*
 * A look-and-feel that colours the stock JUCE widgets from the program's theme, maps the default
 * sans-serif face to the embedded Jost faces, and redraws popup menus, alert boxes, buttons,
 * toggles, text fields inside alerts, and tooltips. The constructor sets the fixed colours first
 * and then calls setDeviceAccent, which may be called again later to recolour. The object listens
 * to global focus changes and repaints any alert whose focus moves, because the button drawn as
 * default depends on focus. Each popup menu window it prepares gets a MenuCoverRepainter, which
 * repaints the other windows under the menu when the menu hides or is deleted.
 */
#include "TessaryLookAndFeel.h"

namespace
{
// Watches one menu window and, when it closes, has every other window of the program draw again
// where the menu was: without a compositor the X server does not always ask for it, and the menu's
// picture stays over the status bar or behind the next window.
class MenuCoverRepainter final : public juce::ComponentListener
{
public:
    // Keeps the menu in a SafePointer so repaintCovered can skip it, and listens to the menu for
    // visibility and deletion.
    explicit MenuCoverRepainter (juce::Component& menuWindow)
        : menu (&menuWindow)
    {
        menuWindow.addComponentListener (this);
    }

    void componentVisibilityChanged (juce::Component& component) override
    {
        // Only hiding triggers a repaint; the screen bounds are read while the window still has
        // them.
        if (!component.isVisible())
            repaintCovered (component.getScreenBounds());
    }

    // The listener owns itself: it repaints once more, unregisters and deletes itself, so nothing
    // else may keep or delete it.
    void componentBeingDeleted (juce::Component& component) override
    {
        repaintCovered (component.getScreenBounds());
        component.removeComponentListener (this);
        delete this;
    }

private:
    void repaintCovered (juce::Rectangle<int> screenArea)
    {
        auto& desktop = juce::Desktop::getInstance();
        // Walks the desktop's top-level windows and skips the menu and any window not showing; for
        // each other window it converts the screen area to that window's coordinates and repaints
        // only the overlap, grown by 2 pixels.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i);
                window != nullptr && window != menu.getComponent() && window->isShowing())
            {
                const auto local = window->getLocalArea (nullptr, screenArea);
                if (local.intersects (window->getLocalBounds()))
                    window->repaint (local.getIntersection (window->getLocalBounds()).expanded (2));
            }
    }

    juce::Component::SafePointer<juce::Component> menu;
};
} // namespace

TessaryLookAndFeel::TessaryLookAndFeel()
{
    // Fixed colours for the stock widgets; none of them depends on the accent.
    setColour (juce::PopupMenu::backgroundColourId, Theme::panel2);
    setColour (juce::PopupMenu::textColourId, Theme::text);
    setColour (juce::PopupMenu::headerTextColourId, Theme::faint);
    setColour (juce::PopupMenu::highlightedTextColourId, Theme::text);
    setColour (juce::AlertWindow::backgroundColourId, Theme::panel2);
    setColour (juce::AlertWindow::textColourId, Theme::text);
    setColour (juce::AlertWindow::outlineColourId, Theme::paneBorder);
    setColour (juce::TextButton::buttonColourId, Theme::topbar);
    setColour (juce::TextButton::textColourOnId, Theme::text);
    setColour (juce::TextButton::textColourOffId, Theme::text);
    setColour (juce::ToggleButton::textColourId, Theme::text);
    setColour (juce::ToggleButton::tickDisabledColourId, Theme::faint);
    setColour (juce::Label::textColourId, Theme::text);
    setColour (juce::TextEditor::backgroundColourId, Theme::bg);
    setColour (juce::TextEditor::textColourId, Theme::text);
    setColour (juce::TextEditor::highlightedTextColourId, Theme::text);
    setColour (juce::TextEditor::outlineColourId, Theme::paneBorder);
    setColour (juce::ComboBox::backgroundColourId, Theme::bg);
    setColour (juce::ComboBox::textColourId, Theme::text);
    setColour (juce::ComboBox::outlineColourId, Theme::paneBorder);
    setColour (juce::ComboBox::arrowColourId, Theme::faint);
    setColour (juce::TooltipWindow::backgroundColourId, Theme::topbar);
    setColour (juce::TooltipWindow::textColourId, Theme::text);
    setColour (juce::TooltipWindow::outlineColourId, Theme::paneBorder);

    // The accent colours come last, through the same call that changes them later.
    setDeviceAccent (Theme::defaultAccent);

    // Every focus change on the desktop now reaches globalFocusChanged, which repaints the alerts
    // involved.
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

TessaryLookAndFeel::~TessaryLookAndFeel()
{
    // The desktop goes away with the message manager at shutdown; a look-and-feel that outlives
    // them has nothing to leave.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::Desktop::getInstance().removeFocusChangeListener (this);
}

// Sets every accent-derived colour: the menu highlight and the text selection are translucent
// tints of the accent (alpha 0.22 and 0.30), and the rest use it at full strength.
void TessaryLookAndFeel::setDeviceAccent (juce::Colour accent)
{
    setColour (Theme::accentColourId, accent);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent.withAlpha (0.22f));
    setColour (juce::ComboBox::focusedOutlineColourId, accent);
    setColour (juce::TextEditor::highlightColourId, accent.withAlpha (0.30f));
    setColour (juce::TextEditor::focusedOutlineColourId, accent);
    setColour (juce::CaretComponent::caretColourId, accent);
    setColour (juce::ToggleButton::tickColourId, accent);
    setColour (juce::Slider::rotarySliderFillColourId, accent);
    setColour (juce::ScrollBar::thumbColourId, accent);
}

juce::Typeface::Ptr TessaryLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Only fonts that ask for the default sans-serif name are redirected, to bold or regular Jost
    // by the font's bold flag; other names go to the base class.
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        return Theme::jostTypeface (font.isBold() ? Theme::Weight::bold : Theme::Weight::regular);

    return LookAndFeel_V4::getTypefaceForFont (font);
}

juce::Font TessaryLookAndFeel::getPopupMenuFont()
{
    return Theme::uiFont (14.0f, Theme::Weight::regular);
}

void TessaryLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                            bool isSeparator, bool isActive, bool isHighlighted,
                                            bool isTicked, bool hasSubMenu, const juce::String& text,
                                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                            const juce::Colour* textColour)
{
    // Rows with a separator, a tick, shortcut text or an icon keep the base drawing; only plain
    // rows, with or without a sub-menu, use drawDropdownRow.
    if (isSeparator || isTicked || shortcutKeyText.isNotEmpty() || icon != nullptr)
    {
        LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked,
                                           hasSubMenu, text, shortcutKeyText, icon, textColour);
        return;
    }

    // A sub-menu's row keeps the text where the plain rows have it, with its arrow at the right.
    constexpr int arrowWidth = 18;
    drawDropdownRow (g, *this, area, isActive, isHighlighted, text, textColour, hasSubMenu ? arrowWidth : 0);
    if (!hasSubMenu)
        return;

    // A right-pointing chevron in a 5 by 9 box centred in the last 18 pixels, in the row's text
    // colour and at half alpha when the row is inactive.
    const auto arrowArea =
        area.withLeft (area.getRight() - arrowWidth).toFloat().withSizeKeepingCentre (5.0f, 9.0f);
    juce::Path arrow;
    arrow.startNewSubPath (arrowArea.getTopLeft());
    arrow.lineTo (arrowArea.getRight(), arrowArea.getCentreY());
    arrow.lineTo (arrowArea.getBottomLeft());
    const auto colour = isHighlighted ? findColour (juce::PopupMenu::highlightedTextColourId)
                                      : findColour (juce::PopupMenu::textColourId);
    g.setColour (colour.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
    g.strokePath (arrow,
                  juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void TessaryLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                    int standardMenuItemHeight, int& idealWidth,
                                                    int& idealHeight)
{
    LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth,
                                               idealHeight);

    // A menu that sets no standard item height gets rows at least 28 pixels tall; a base height of
    // 22 becomes 28, and separators keep their own height.
    if (!isSeparator && standardMenuItemHeight <= 0)
        idealHeight = juce::jmax (idealHeight, 28);
}

void TessaryLookAndFeel::preparePopupMenuWindow (juce::Component& newWindow)
{
    juce::LookAndFeel_V4::preparePopupMenuWindow (newWindow);
    new MenuCoverRepainter (newWindow); // deletes itself with the window
}

juce::Font TessaryLookAndFeel::getAlertWindowFont()
{
    // Plain: asking for italic would drop the embedded face for the system's sans-serif.
    return Theme::uiFont (12.0f, Theme::Weight::regular);
}

juce::Font TessaryLookAndFeel::getAlertWindowTitleFont()
{
    return Theme::uiFont (17.0f, Theme::Weight::semibold);
}

juce::Font TessaryLookAndFeel::getAlertWindowMessageFont()
{
    return Theme::uiFont (14.0f, Theme::Weight::regular);
}

// drawAlertBox also uses this height: it keeps this plus 20 pixels free below the text.
int TessaryLookAndFeel::getAlertWindowButtonHeight()
{
    return 32;
}

void TessaryLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                       const juce::Rectangle<int>&, juce::TextLayout& textLayout)
{
    // The window itself is square; the panel sits on the program's background like a pane.
    constexpr float corner = 12.0f;
    constexpr float headerHeight = 56.0f;
    const auto bounds = alert.getLocalBounds().toFloat();
    // The whole window is filled first so the square corners outside the rounded panel show the
    // background.
    g.fillAll (Theme::bg);

    const auto panel = bounds.reduced (1.0f);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (panel, corner);
    {
        // The clip to the rounded shape keeps the header's fill inside the top corners; the saved
        // state removes the clip again before the outline is drawn.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path shape;
        shape.addRoundedRectangle (panel, corner);
        g.reduceClipRegion (shape);
        const auto header = panel.withHeight (headerHeight);
        // The header fades over its 56 pixels from the top-bar colour at 60% alpha to the panel
        // colour.
        g.setGradientFill (juce::ColourGradient::vertical (
            Theme::topbar.withAlpha (0.6f), header.getY(),
            alert.findColour (juce::AlertWindow::backgroundColourId), header.getBottom()));
        g.fillRect (header);
    }
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (panel.reduced (0.5f), corner, 1.0f);

    // Text runs from y 26 down to 52 pixels above the bottom edge, which leaves the 32 pixel
    // button row and 20 pixels of margin; a 200 pixel high alert gives the text y 26 to 147.
    const auto textBounds =
        alert.getLocalBounds().reduced (1).withTop (26).withTrimmedBottom (getAlertWindowButtonHeight() + 20);
    textLayout.draw (g, textBounds.toFloat());
}

juce::Font TessaryLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Half the button height, capped at 14: a 24 pixel button gets 12 and a 32 pixel one gets 14.
    return Theme::uiFont (juce::jmin (14.0f, static_cast<float> (buttonHeight) * 0.5f),
                          Theme::Weight::medium);
}

bool TessaryLookAndFeel::isDefaultButton (const juce::Button& button)
{
    // Only text buttons are ever drawn as the default.
    if (dynamic_cast<const juce::TextButton*> (&button) == nullptr)
        return false;

    // A focused button takes Return itself, before the alert's own key for it.
    if (auto* alert = dynamic_cast<const juce::AlertWindow*> (button.getParentComponent()))
        if (auto* focused = dynamic_cast<juce::Button*> (juce::Component::getCurrentlyFocusedComponent());
            focused != nullptr && focused->getParentComponent() == alert)
            return focused == &button;

    // Outside an alert, or while no button of the alert has focus, the default is the button
    // registered for Return.
    return button.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey));
}

void TessaryLookAndFeel::globalFocusChanged (juce::Component* focusedComponent)
{
    // Finds the alert holding the focus, whether that is the alert itself or one of its
    // descendants; the result stays null when focus is outside any alert.
    juce::Component* alert = nullptr;
    if (focusedComponent != nullptr)
    {
        alert = dynamic_cast<juce::AlertWindow*> (focusedComponent);
        if (alert == nullptr)
            alert = focusedComponent->findParentComponentOfClass<juce::AlertWindow>();
    }

    // Repaints the alert that lost focus and the one that has it, so the default button drawn by
    // isDefaultButton follows the focus.
    if (auto* previous = alertWithFocus.getComponent(); previous != nullptr && previous != alert)
        previous->repaint();
    if (alert != nullptr)
        alert->repaint();
    alertWithFocus = alert;
}

void TessaryLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                               const juce::Colour& backgroundColour,
                                               bool shouldDrawButtonAsHighlighted,
                                               bool shouldDrawButtonAsDown)
{
    // Other buttons get the base background, plus a 2 pixel accent ring while they have focus.
    if (!isDefaultButton (button))
    {
        LookAndFeel_V4::drawButtonBackground (g, button, backgroundColour, shouldDrawButtonAsHighlighted,
                                              shouldDrawButtonAsDown);
        if (button.hasKeyboardFocus (false))
        {
            g.setColour (Theme::getAccent (button));
            g.drawRoundedRectangle (button.getLocalBounds().toFloat().reduced (1.0f), 5.0f, 2.0f);
        }
        return;
    }

    // The default button gets an accent fill: 20% darker while pressed (which wins over hover),
    // 12% brighter under the mouse, half alpha when disabled.
    auto fill = Theme::getAccent (button);
    if (shouldDrawButtonAsDown)
        fill = fill.darker (0.2f);
    else if (shouldDrawButtonAsHighlighted)
        fill = fill.brighter (0.12f);
    if (!button.isEnabled())
        fill = fill.withMultipliedAlpha (0.5f);

    const auto bounds = button.getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (fill);
    g.fillRoundedRectangle (bounds, 6.0f);
    // The focus ring sits inside the fill, in the text colour at 60% alpha.
    if (button.hasKeyboardFocus (false))
    {
        g.setColour (Theme::text.withAlpha (0.6f));
        g.drawRoundedRectangle (bounds.reduced (1.0f), 5.0f, 1.0f);
    }
}

// The default button's text colour depends on the accent's perceived brightness, with the
// background colour above 0.5; other buttons use their on or off text colour by toggle state. The
// text is fitted to one line inside a 6 by 2 inset.
void TessaryLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Light text on a dark accent, dark text on a light one.
    auto colour = isDefaultButton (button)
                      ? (Theme::getAccent (button).getPerceivedBrightness() > 0.5f ? Theme::bg : Theme::text)
                      : button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                   : juce::TextButton::textColourOffId);
    g.setColour (colour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.drawFittedText (button.getButtonText(), button.getLocalBounds().reduced (6, 2),
                      juce::Justification::centred, 1);
}

void TessaryLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Font and tick size follow the height: a 20 pixel toggle gets a 14 point font and a 15.4
    // pixel tick at x 4, vertically centred, with the text starting at x 23.
    const auto fontSize = juce::jmin (14.0f, static_cast<float> (button.getHeight()) * 0.7f);
    const auto tickWidth = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, (static_cast<float> (button.getHeight()) - tickWidth) * 0.5f, tickWidth,
                 tickWidth, button.getToggleState(), button.isEnabled(), shouldDrawButtonAsHighlighted,
                 shouldDrawButtonAsDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.setFont (Theme::uiFont (fontSize, Theme::Weight::medium));
    g.drawFittedText (
        button.getButtonText(),
        button.getLocalBounds().withTrimmedLeft (juce::roundToInt (tickWidth) + 8).withTrimmedRight (2),
        juce::Justification::centredLeft, 1);

    // A 2 pixel accent ring around the whole toggle while it has focus.
    if (button.hasKeyboardFocus (false))
    {
        g.setColour (Theme::getAccent (button));
        g.drawRoundedRectangle (button.getLocalBounds().toFloat().reduced (1.0f), 4.0f, 2.0f);
    }
}

juce::Font TessaryLookAndFeel::inJost (const juce::Font& font)
{
    // Fonts that name another face pass through unchanged.
    if (font.getTypefaceName() != juce::Font::getDefaultSansSerifFontName())
        return font;

    // Only the height and the bold flag carry over; the new font is built from the Jost typeface.
    const auto weight = font.isBold() ? Theme::Weight::bold : Theme::Weight::regular;
    // No italic: a style change would drop the embedded face for the system's.
    return juce::Font (Theme::jostTypeface (weight)).withHeight (font.getHeight());
}

juce::Font TessaryLookAndFeel::getLabelFont (juce::Label& label)
{
    // Labels keep their own size and boldness, moved to Jost when they use the default face.
    return inJost (label.getFont());
}

juce::Font TessaryLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // 60% of the box height, capped at 14: a 20 pixel box gets 12.
    return Theme::uiFont (juce::jmin (14.0f, static_cast<float> (box.getHeight()) * 0.6f));
}

void TessaryLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                                   juce::TextEditor& editor)
{
    // Only editors whose direct parent is an alert are drawn here; every other editor keeps the
    // base look.
    if (dynamic_cast<juce::AlertWindow*> (editor.getParentComponent()) == nullptr)
    {
        LookAndFeel_V4::fillTextEditorBackground (g, width, height, editor);
        return;
    }

    // A field in a question: an inset box like the panes' search field.
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (juce::Rectangle<int> (width, height).toFloat(), 5.0f);
}

void TessaryLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height,
                                                juce::TextEditor& editor)
{
    if (dynamic_cast<juce::AlertWindow*> (editor.getParentComponent()) == nullptr)
    {
        LookAndFeel_V4::drawTextEditorOutline (g, width, height, editor);
        return;
    }

    // A focused, editable field gets a 1.5 pixel accent outline; otherwise the outline is 1 pixel
    // in the editor's outline colour.
    const auto focused = editor.hasKeyboardFocus (true) && !editor.isReadOnly();
    g.setColour (focused ? Theme::getAccent (editor) : editor.findColour (juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle (juce::Rectangle<int> (width, height).toFloat().reduced (0.5f), 5.0f,
                            focused ? 1.5f : 1.0f);
}

juce::Rectangle<int> TessaryLookAndFeel::getTooltipBounds (const juce::String& tipText,
                                                           juce::Point<int> screenPos,
                                                           juce::Rectangle<int> parentArea)
{
    const auto font = Theme::uiFont (13.0f);
    // The width is the single-line text width plus 24, at most 360. The text is laid out 20 pixels
    // narrower, matching the 10 pixel side insets drawTooltip uses, and the height adds 12 for its
    // 6 pixel top and bottom insets.
    const auto width = juce::jmin (360, font.getStringWidth (tipText) + 24);
    juce::AttributedString text;
    text.append (tipText, font);
    // For example, a 200 pixel wide tip with the pointer at x 1500, in an area from 0 to 1920, is
    // right of the centre at 960, so it is placed at x 1288, which is 12 pixels left of the
    // pointer.
    juce::TextLayout layout;
    layout.createLayout (text, static_cast<float> (width - 20));
    const auto height = static_cast<int> (std::ceil (layout.getHeight())) + 12;

    // Below and right of the pointer, flipped where it would leave the screen.
    return juce::Rectangle<int> (
               screenPos.x > parentArea.getCentreX() ? screenPos.x - (width + 12) : screenPos.x + 24,
               screenPos.y > parentArea.getCentreY() ? screenPos.y - (height + 6) : screenPos.y + 6, width,
               height)
        .constrainedWithin (parentArea);
}

void TessaryLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // The outline is inset by half a pixel so the 1 pixel line lies fully inside the box.
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 6.0f, 1.0f);

    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::centredLeft);
    attributed.append (text, Theme::uiFont (13.0f), findColour (juce::TooltipWindow::textColourId));
    juce::TextLayout layout;
    // Laid out at the same width getTooltipBounds measured with, so the wrapping fits the height
    // it gave the box.
    layout.createLayout (attributed, static_cast<float> (width - 20));
    layout.draw (g, bounds.reduced (10.0f, 6.0f));
}

// Takes its colours and the menu font from the look-and-feel it is given rather than from this
// object.
void TessaryLookAndFeel::drawDropdownRow (juce::Graphics& g, juce::LookAndFeel& lookAndFeel,
                                          juce::Rectangle<int> area, bool isActive, bool isHighlighted,
                                          const juce::String& text, const juce::Colour* textColour,
                                          int rightInset)
{
    // The highlight is filled only for an active row; an inactive highlighted row keeps the plain
    // background.
    if (isHighlighted && isActive)
    {
        g.setColour (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (area);
    }

    // An explicit text colour wins, then the highlighted colour, then the plain one; each is taken
    // at half alpha on an inactive row.
    auto colour = textColour != nullptr ? *textColour
                  : isHighlighted       ? lookAndFeel.findColour (juce::PopupMenu::highlightedTextColourId)
                                        : lookAndFeel.findColour (juce::PopupMenu::textColourId);
    colour = colour.withMultipliedAlpha (isActive ? 1.0f : 0.5f);

    g.setColour (colour);
    g.setFont (lookAndFeel.getPopupMenuFont());

    // The text is inset 10 pixels on both sides after the right inset, so a sub-menu row starts
    // where plain rows do but is clipped 18 pixels sooner.
    const auto textArea = area.withTrimmedRight (rightInset).reduced (10, 0);
    g.drawText (text, textArea, juce::Justification::centredLeft, true);
}
