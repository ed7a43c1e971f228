#include "TessaryLookAndFeel.h"

TessaryLookAndFeel::TessaryLookAndFeel()
{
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

    setDeviceAccent (Theme::defaultAccent);
}

TessaryLookAndFeel::~TessaryLookAndFeel() = default;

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
    if (isSeparator || isTicked || hasSubMenu || shortcutKeyText.isNotEmpty() || icon != nullptr)
    {
        LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked,
                                           hasSubMenu, text, shortcutKeyText, icon, textColour);
        return;
    }

    drawDropdownRow (g, *this, area, isActive, isHighlighted, text, textColour, 0);
}

void TessaryLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                    int standardMenuItemHeight, int& idealWidth,
                                                    int& idealHeight)
{
    LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth,
                                               idealHeight);

    if (!isSeparator && standardMenuItemHeight <= 0)
        idealHeight = juce::jmax (idealHeight, 28);
}

juce::Font TessaryLookAndFeel::getAlertWindowFont()
{
    return Theme::uiFont (12.0f, Theme::Weight::regular).withStyle (juce::Font::italic);
}

void TessaryLookAndFeel::drawDropdownRow (juce::Graphics& g, juce::LookAndFeel& lookAndFeel,
                                          juce::Rectangle<int> area, bool isActive, bool isHighlighted,
                                          const juce::String& text, const juce::Colour* textColour,
                                          int rightInset)
{
    if (isHighlighted && isActive)
    {
        g.setColour (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (area);
    }

    auto colour = textColour != nullptr ? *textColour
                  : isHighlighted       ? lookAndFeel.findColour (juce::PopupMenu::highlightedTextColourId)
                                        : lookAndFeel.findColour (juce::PopupMenu::textColourId);
    colour = colour.withMultipliedAlpha (isActive ? 1.0f : 0.5f);

    g.setColour (colour);
    g.setFont (lookAndFeel.getPopupMenuFont());

    const auto textArea = area.withTrimmedRight (rightInset).reduced (10, 0);
    g.drawText (text, textArea, juce::Justification::centredLeft, true);
}
