/*
 * Tests the embedded resources and the app's theme: the order of the resource list, the picture
 * sizes, the Jost faces for each weight, the accent colours and how TessaryLookAndFeel draws
 * standard widgets. Typeface checks compare pointers, so they rely on jostTypeface handing back
 * one shared typeface for each weight. Accent checks follow the chain from a component's own
 * colour, to its look and feel's device accent, to Theme::defaultAccent. Drawing checks render
 * components or draw calls into images and sample chosen pixels, comparing them with near, which
 * allows a small per-channel RGB tolerance. Each look and feel is detached from its component
 * before the look and feel is destroyed.
 */
#include "WidgetTestSupport.h"
#include "ui/TessaryLookAndFeel.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

// The two arrays pair up by index: entry i of the resource list must carry name i and come from
// file i.
TEST (EmbeddedResources, AreListedInTheirFixedOrder)
{
    const char* expectedNames[] = {"icon_128_mac_png",  "icon_128_png",    "icon_1024_png",
                                   "icon_1024_mac_png", "brannoclogo_png", "delvadevice_png",
                                   "halvorndevice_png", "JostRegular_ttf", "JostBold_ttf",
                                   "JostMedium_ttf",    "JostSemiBold_ttf"};
    const char* expectedFiles[] = {"icon_128_mac.png",   "icon_128.png",     "icon_1024.png",
                                   "icon_1024_mac.png",  "brannoc-logo.png", "delva-device.png",
                                   "halvorn-device.png", "Jost-Regular.ttf", "Jost-Bold.ttf",
                                   "Jost-Medium.ttf",    "Jost-SemiBold.ttf"};

    // Asserted first, so the loop cannot index past the expected arrays.
    ASSERT_EQ (BinaryData::namedResourceListSize, 11);
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        EXPECT_STREQ (BinaryData::namedResourceList[i], expectedNames[i]);
        EXPECT_STREQ (BinaryData::originalFilenames[i], expectedFiles[i]);
        int size = 0;
        EXPECT_NE (BinaryData::getNamedResource (expectedNames[i], size), nullptr);
        EXPECT_GT (size, 0);
    }
}

TEST (EmbeddedResources, PicturesHaveTheirLayoutSizes)
{
    struct Case
    {
        const char* name;
        int width, height;
        bool alpha;
    };
    // The plain icons have no alpha channel, while the mac icons, the logo and the device pictures
    // do.
    const Case cases[] = {{"brannoclogo_png", 1181, 155, true},   {"delvadevice_png", 549, 383, true},
                          {"halvorndevice_png", 549, 383, true},  {"icon_128_png", 128, 128, false},
                          {"icon_128_mac_png", 128, 128, true},   {"icon_1024_png", 1024, 1024, false},
                          {"icon_1024_mac_png", 1024, 1024, true}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int size = 0;
        const auto* data = BinaryData::getNamedResource (c.name, size);
        // Decoded from the embedded bytes; an invalid image ends the case before its size is read.
        const auto image = juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
        EXPECT_EQ (image.hasAlphaChannel(), c.alpha);
    }
}

TEST (Theme, EachWeightHasItsOwnJostFaceAndOtherValuesFallBackToRegular)
{
    // Asking for a heavier face first must still give every weight its own face.
    const auto semibold = Theme::jostTypeface (Theme::Weight::semibold);
    const auto regular = Theme::jostTypeface (Theme::Weight::regular);
    const auto medium = Theme::jostTypeface (Theme::Weight::medium);
    const auto bold = Theme::jostTypeface (Theme::Weight::bold);

    EXPECT_EQ (regular->getName(), "Jost");
    EXPECT_EQ (regular->getStyle(), "Regular");
    EXPECT_EQ (medium->getStyle(), "Medium");
    EXPECT_EQ (semibold->getStyle(), "SemiBold");
    EXPECT_EQ (bold->getStyle(), "Bold");

    // Weights out of range, such as 7 and -1, return the very same regular typeface. Asking for
    // bold again returns the same pointer, so faces are shared, not made again.
    EXPECT_EQ (Theme::jostTypeface (static_cast<Theme::Weight> (7)), regular);
    EXPECT_EQ (Theme::jostTypeface (static_cast<Theme::Weight> (-1)), regular);
    EXPECT_EQ (Theme::jostTypeface (Theme::Weight::bold), bold);
}

TEST (Theme, UiFontUsesTheWeightsFaceAtThePointHeight)
{
    // The font's typeface pointer must be the one jostTypeface gives for medium, and its size is
    // checked in points, not pixels.
    const auto font = Theme::uiFont (14.0f, Theme::Weight::medium);
    EXPECT_EQ (font.getTypefacePtr(), Theme::jostTypeface (Theme::Weight::medium));
    EXPECT_NEAR (font.getHeightInPoints(), 14.0f, 0.01f);
    EXPECT_NEAR (Theme::monoFont (11.0f).getHeightInPoints(), 11.0f, 0.01f);
}

TEST (Theme, AccentComesFromTheComponentThenItsLookAndFeelThenTheDefault)
{
    juce::Component component;
    // With no colour set on it and no look and feel attached, the default accent is used.
    EXPECT_EQ (Theme::getAccent (component), Theme::defaultAccent);

    TessaryLookAndFeel lookAndFeel;
    lookAndFeel.setDeviceAccent (Theme::delvaAccent);
    component.setLookAndFeel (&lookAndFeel);
    EXPECT_EQ (Theme::getAccent (component), Theme::delvaAccent);
    // The soft accent and the selection colour are the accent at alpha 0.10 and 0.15.
    EXPECT_EQ (Theme::getAccentSoft (component), Theme::delvaAccent.withAlpha (0.10f));
    EXPECT_EQ (Theme::getSelection (component), Theme::delvaAccent.withAlpha (0.15f));

    // A component's own accent survives model changes.
    component.setColour (Theme::accentColourId, juce::Colours::red);
    lookAndFeel.setDeviceAccent (Theme::halvornAccent);
    EXPECT_EQ (Theme::getAccent (component), juce::Colours::red);

    // Detached because lookAndFeel is declared after component and is destroyed first.
    component.setLookAndFeel (nullptr);
}

TEST (TessaryLookAndFeel, AccentTintsFollowTheDeviceAccent)
{
    TessaryLookAndFeel lookAndFeel;
    // A new look and feel starts on the default accent.
    EXPECT_EQ (lookAndFeel.findColour (Theme::accentColourId), Theme::defaultAccent);

    lookAndFeel.setDeviceAccent (Theme::delvaAccent);
    // The popup highlight uses alpha 0.22 and the text selection alpha 0.30, while the caret and
    // scroll bar thumb take the accent fully opaque.
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId),
               Theme::delvaAccent.withAlpha (0.22f));
    EXPECT_EQ (lookAndFeel.findColour (juce::TextEditor::highlightColourId),
               Theme::delvaAccent.withAlpha (0.30f));
    EXPECT_EQ (lookAndFeel.findColour (juce::CaretComponent::caretColourId), Theme::delvaAccent);
    EXPECT_EQ (lookAndFeel.findColour (juce::ScrollBar::thumbColourId), Theme::delvaAccent);
}

TEST (TessaryLookAndFeel, DefaultSansSerifBecomesJostBoldOrRegular)
{
    TessaryLookAndFeel lookAndFeel;
    const auto sans = juce::Font::getDefaultSansSerifFontName();

    struct Case
    {
        int style;
        Theme::Weight expected;
    };
    // Only the bold flag picks the face: italic and underlined map to the same face as their
    // non-italic, non-underlined style.
    const Case cases[] = {{juce::Font::plain, Theme::Weight::regular},
                          {juce::Font::bold, Theme::Weight::bold},
                          {juce::Font::italic, Theme::Weight::regular},
                          {juce::Font::bold | juce::Font::italic, Theme::Weight::bold},
                          {juce::Font::underlined, Theme::Weight::regular}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (sans, 13.0f, c.style)),
                   Theme::jostTypeface (c.expected));
    }

    // Fonts asked for by another name are left to the framework.
    const auto mono = lookAndFeel.getTypefaceForFont (juce::Font ("IBM Plex Mono", 12.0f, juce::Font::plain));
    EXPECT_NE (mono, Theme::jostTypeface (Theme::Weight::regular));
    EXPECT_NE (mono, Theme::jostTypeface (Theme::Weight::bold));
}

TEST (TessaryLookAndFeel, StandardWidgetFontsUseJost)
{
    TessaryLookAndFeel lookAndFeel;
    juce::TextButton button ("OK");
    juce::Label plainLabel ("label", "slot #");
    juce::ComboBox box;
    box.setSize (200, 24);
    // Constructed so that the alert-window font getters are exercised alongside a live alert.
    juce::AlertWindow alert ("Delete requested", "Move 2 selected presets to the Bin?",
                             juce::MessageBoxIconType::NoIcon);

    struct Case
    {
        const char* name;
        juce::Font font;
    };
    const Case cases[] = {
        {"popup menu", lookAndFeel.getPopupMenuFont()},
        {"alert title", lookAndFeel.getAlertWindowTitleFont()},
        {"alert message and its text boxes", lookAndFeel.getAlertWindowMessageFont()},
        {"alert field labels", lookAndFeel.getAlertWindowFont()},
        {"text button", lookAndFeel.getTextButtonFont (button, 32)},
        {"label in the default face", lookAndFeel.getLabelFont (plainLabel)},
        {"combo box", lookAndFeel.getComboBoxFont (box)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NE (c.font.getTypefacePtr(), nullptr);
        EXPECT_EQ (c.font.getTypefacePtr()->getName(), "Jost");
    }

    // Sizes are checked for a few entries: the popup menu at 14 points, the alert title in the
    // semibold face, and alert labels at uiFont(12)'s height.
    EXPECT_NEAR (lookAndFeel.getPopupMenuFont().getHeightInPoints(), 14.0f, 0.01f);
    EXPECT_EQ (lookAndFeel.getAlertWindowTitleFont().getTypefacePtr(),
               Theme::jostTypeface (Theme::Weight::semibold));
    EXPECT_FLOAT_EQ (lookAndFeel.getAlertWindowFont().getHeight(), Theme::uiFont (12.0f).getHeight());

    // A label's size and weight stay; another face is left alone.
    plainLabel.setFont (juce::Font (20.0f, juce::Font::bold));
    EXPECT_EQ (lookAndFeel.getLabelFont (plainLabel).getTypefacePtr(),
               Theme::jostTypeface (Theme::Weight::bold));
    EXPECT_FLOAT_EQ (lookAndFeel.getLabelFont (plainLabel).getHeight(), 20.0f);
    // A label in the mono font keeps that face's name and is not turned into Jost.
    plainLabel.setFont (Theme::monoFont (11.0f));
    EXPECT_EQ (lookAndFeel.getLabelFont (plainLabel).getTypefaceName(),
               Theme::monoFont (11.0f).getTypefaceName());
}

namespace
{
// Compares only red, green and blue within a per-channel tolerance; alpha is ignored. Tests pass
// 40 with EXPECT_FALSE to require a colour clearly away from the accent.
bool near (juce::Colour a, juce::Colour b, int tolerance = 4)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance &&
           std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// Searches only the alert's direct children for a button with that exact text, and returns null if
// none is found.
juce::Button* buttonNamed (juce::AlertWindow& alert, const juce::String& text)
{
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child);
            button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}
} // namespace

TEST (TessaryLookAndFeel, AlertsArePanesWithTheDefaultButtonInTheAccent)
{
    // Run for both device accents, so the default button is shown to follow whichever accent is
    // set.
    for (const auto& accent : {Theme::halvornAccent, Theme::delvaAccent})
    {
        SCOPED_TRACE (accent.toDisplayString (false));
        TessaryLookAndFeel lookAndFeel;
        lookAndFeel.setDeviceAccent (accent);
        juce::AlertWindow alert ("Delete requested", "Move 2 selected presets to the Bin?",
                                 juce::MessageBoxIconType::NoIcon);
        alert.setLookAndFeel (&lookAndFeel);
        alert.addButton ("Delete", 1, juce::KeyPress (juce::KeyPress::returnKey));
        alert.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

        const auto image = WidgetTest::render (alert);
        auto* main = buttonNamed (alert, "Delete");
        auto* cancel = buttonNamed (alert, "Cancel");
        ASSERT_TRUE (main != nullptr && cancel != nullptr);

        // The top-left pixel shows the background colour, so the panel's corner is rounded and not
        // square.
        EXPECT_TRUE (near (image.getPixelAt (0, 0), Theme::bg)) << "the panel's corner is rounded";
        EXPECT_TRUE (near (image.getPixelAt (6, alert.getHeight() - 30), Theme::panel2)) << "the panel";
        // Sampled five pixels inside the left edge at the vertical centre, which is inside the
        // fill and past any border.
        EXPECT_TRUE (near (image.getPixelAt (main->getX() + 5, main->getBounds().getCentreY()), accent))
            << "the button Return presses";
        EXPECT_FALSE (
            near (image.getPixelAt (cancel->getX() + 5, cancel->getBounds().getCentreY()), accent, 40));
        EXPECT_TRUE (TessaryLookAndFeel::isDefaultButton (*main));
        EXPECT_FALSE (TessaryLookAndFeel::isDefaultButton (*cancel));
        // Detached before lookAndFeel, which is declared inside the loop body and destroyed at its
        // end.
        alert.setLookAndFeel (nullptr);
    }
}

// After Tab, Return presses the button that has the focus: that one is drawn as the button Return
// presses, with a ring, and the alert's own default is drawn as the others are.
TEST (TessaryLookAndFeel, TheFocusedAlertButtonIsDrawnAsTheOneReturnPresses)
{
    juce::AlertWindow alert ("Delete requested", "Move 2 selected presets to the Bin?",
                             juce::MessageBoxIconType::NoIcon);
    alert.addButton ("Delete", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // The alert must be on the desktop to have a peer for key presses and to take keyboard focus.
    WidgetTest::OnDesktop shown (alert);
    auto* main = buttonNamed (alert, "Delete");
    auto* cancel = buttonNamed (alert, "Cancel");
    ASSERT_TRUE (main != nullptr && cancel != nullptr);
    auto result = -1;
    // The callback stores the chosen button's return value, so -1 means nothing has been chosen
    // yet.
    alert.enterModalState (false, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }),
                           false);
    // Keys go through the window's peer, so they travel the path of real key events; with no peer
    // nothing is sent.
    const auto press = [&alert] (const juce::KeyPress& key)
    {
        if (auto* peer = alert.getPeer())
            peer->handleKeyPress (key);
    };

    const auto accent = Theme::getAccent (alert);
    const auto image = [&alert] { return WidgetTest::render (alert); };
    const auto fill = [] (const juce::Image& picture, juce::Button* button)
    { return picture.getPixelAt (button->getX() + 5, button->getBounds().getCentreY()); };
    // One pixel inside the left edge, where a focus ring would lie, in contrast to fill's five
    // pixels in.
    const auto ring = [] (const juce::Image& picture, juce::Button* button)
    { return picture.getPixelAt (button->getX() + 1, button->getBounds().getCentreY()); };

    alert.grabKeyboardFocus();
    EXPECT_TRUE (TessaryLookAndFeel::isDefaultButton (*main)) << "no button has the focus";
    EXPECT_FALSE (TessaryLookAndFeel::isDefaultButton (*cancel));

    // Tab is pressed up to three times until Cancel has the focus, whatever order the focus moves
    // in.
    for (int i = 0; i < 3 && !cancel->hasKeyboardFocus (false); ++i)
        press (juce::KeyPress (juce::KeyPress::tabKey));
    ASSERT_TRUE (cancel->hasKeyboardFocus (false));

    EXPECT_FALSE (TessaryLookAndFeel::isDefaultButton (*main));
    EXPECT_TRUE (TessaryLookAndFeel::isDefaultButton (*cancel));
    const auto picture = image();
    EXPECT_TRUE (near (fill (picture, cancel), accent)) << "the button Return presses";
    EXPECT_FALSE (near (fill (picture, main), accent, 40));
    EXPECT_FALSE (near (ring (picture, cancel), fill (picture, cancel), 40)) << "the focus ring";

    // Return chooses the focused button, as drawn.
    press (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (WidgetTest::pumpUntil ([&result] { return result >= 0; }, 2000));
    // Zero is the return value given to Cancel, so Return acted on the focused button and not on
    // Delete's own Return key.
    EXPECT_EQ (result, 0);
}

// Outside alerts, a focused text button keeps its colours and gains a ring in the accent.
TEST (TessaryLookAndFeel, AFocusedTextButtonHasARing)
{
    juce::Component window;
    juce::TextButton button ("Copy All"), other ("Close");
    window.addAndMakeVisible (button);
    window.addAndMakeVisible (other);
    button.setBounds (0, 0, 120, 30);
    other.setBounds (130, 0, 120, 30);
    window.setSize (250, 30);
    WidgetTest::OnDesktop shown (window);
    const auto accent = Theme::getAccent (button);
    // Samples the button's left edge at half its 30-pixel height, where the ring is drawn.
    const auto edge = [&button] { return WidgetTest::render (button).getPixelAt (1, 15); };

    // Another button takes the focus first, so the edge is sampled unfocused.
    other.grabKeyboardFocus();
    EXPECT_FALSE (near (edge(), accent, 40));
    button.grabKeyboardFocus();
    ASSERT_TRUE (button.hasKeyboardFocus (false));
    EXPECT_TRUE (near (edge(), accent));
}

TEST (TessaryLookAndFeel, TooltipsAreDrawnInTheTheme)
{
    TessaryLookAndFeel lookAndFeel;
    // A tooltip near the window's middle, inside an 800 by 600 area, must be wider than its text
    // at 13 points and one line high.
    const auto bounds = lookAndFeel.getTooltipBounds ("Minimise", {100, 100}, {0, 0, 800, 600});
    EXPECT_GT (bounds.getWidth(), Theme::uiFont (13.0f).getStringWidth ("Minimise"));
    EXPECT_LT (bounds.getHeight(), 40) << "one line";
    EXPECT_TRUE (juce::Rectangle<int> (0, 0, 800, 600)
                     .contains (lookAndFeel.getTooltipBounds ("Quit Tessary", {795, 595}, {0, 0, 800, 600})))
        << "kept inside the window near its corner";

    // Drawn into a transparent image the tooltip's size, so a corner pixel below full alpha shows
    // the rounding.
    juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawTooltip (g, "Minimise", bounds.getWidth(), bounds.getHeight());
    }
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 255) << "rounded";
    EXPECT_TRUE (near (image.getPixelAt (4, bounds.getHeight() / 2), Theme::topbar));
    bool textDrawn = false;
    // Scans inside 3-pixel and 8-pixel margins for any pixel brighter than 0.6, taking that as
    // text drawn on the dark top bar fill.
    for (int y = 3; y < bounds.getHeight() - 3; ++y)
        for (int x = 8; x < bounds.getWidth() - 8; ++x)
            textDrawn = textDrawn || image.getPixelAt (x, y).getPerceivedBrightness() > 0.6f;
    EXPECT_TRUE (textDrawn);
}

TEST (TessaryLookAndFeel, PopupItemsAreAtLeast28PixelsWithoutAStandardHeight)
{
    TessaryLookAndFeel lookAndFeel;
    juce::LookAndFeel_V4 base;

    int baseWidth = 0, baseHeight = 0;
    // The base LookAndFeel_V4 is asked first, so the test fails if the framework's own height
    // already reaches 28.
    base.getIdealPopupMenuItemSize ("Item", false, 0, baseWidth, baseHeight);
    ASSERT_LT (baseHeight, 28) << "the framework's own height should be below the minimum";

    int width = 0, height = 0;
    lookAndFeel.getIdealPopupMenuItemSize ("Item", false, 0, width, height);
    EXPECT_EQ (height, 28);

    // Passing a standard height of 20 must give exactly 20, even though it is below the 28-pixel
    // minimum.
    lookAndFeel.getIdealPopupMenuItemSize ("Item", false, 20, width, height);
    EXPECT_EQ (height, 20) << "a menu's standard item height wins";

    int separatorBase = 0, separator = 0;
    // Separators keep the framework's height; the 28-pixel minimum applies only to items.
    base.getIdealPopupMenuItemSize ({}, true, 0, width, separatorBase);
    lookAndFeel.getIdealPopupMenuItemSize ({}, true, 0, width, separator);
    EXPECT_EQ (separator, separatorBase);
}

namespace
{
// Draws one dropdown row into a transparent 200 by 28 image; rightInset reserves space at the
// right that the text must not use.
juce::Image renderRow (TessaryLookAndFeel& lookAndFeel, bool active, bool highlighted, int rightInset = 0,
                       const juce::String& text = "Warm Pad")
{
    juce::Image image (juce::Image::ARGB, 200, 28, true);
    juce::Graphics g (image);
    TessaryLookAndFeel::drawDropdownRow (g, lookAndFeel, image.getBounds(), active, highlighted, text,
                                         nullptr, rightInset);
    return image;
}

// The highest alpha in columns fromX up to but not including toX, over all rows: zero means
// nothing was drawn there.
float maxTextAlpha (const juce::Image& image, int fromX, int toX)
{
    float alpha = 0.0f;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = fromX; x < toX; ++x)
            alpha = juce::jmax (alpha, image.getPixelAt (x, y).getFloatAlpha());
    return alpha;
}
} // namespace

TEST (TessaryLookAndFeel, DropdownRowFillsOnlyActiveHighlightedRows)
{
    TessaryLookAndFeel lookAndFeel;
    const auto highlight = lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId);

    const auto activeHighlighted = renderRow (lookAndFeel, true, true);
    // Pixel (195, 2) sits at the right edge near the top, away from the text, so it shows only the
    // fill.
    EXPECT_NEAR (activeHighlighted.getPixelAt (195, 2).getFloatAlpha(), highlight.getFloatAlpha(), 0.01f);

    const auto inactiveHighlighted = renderRow (lookAndFeel, false, true);
    EXPECT_EQ (inactiveHighlighted.getPixelAt (195, 2).getAlpha(), 0);

    // Inactive text is drawn at half the opacity of active text.
    const auto activeText = maxTextAlpha (renderRow (lookAndFeel, true, false), 0, 200);
    // The inactive row is also highlighted, but with no fill its alpha comes from the text alone.
    const auto inactiveText = maxTextAlpha (inactiveHighlighted, 0, 200);
    EXPECT_GT (activeText, 0.9f);
    EXPECT_NEAR (inactiveText, activeText * 0.5f, 0.05f);
}

TEST (TessaryLookAndFeel, DropdownRowKeepsItsInsetsFree)
{
    TessaryLookAndFeel lookAndFeel;
    // A name far too long for the row, so any overflow into the padding or the inset would show.
    const auto row =
        renderRow (lookAndFeel, true, false, 32, "A very long preset name that cannot fit in the row");

    EXPECT_EQ (maxTextAlpha (row, 0, 10), 0.0f) << "left padding";
    // 200 minus the 32-pixel inset minus 10 pixels of padding gives column 158, and from there to
    // the right edge must stay empty.
    EXPECT_EQ (maxTextAlpha (row, 200 - 32 - 10, 200), 0.0f) << "right inset and padding";
    EXPECT_GT (maxTextAlpha (row, 10, 150), 0.5f);
}

TEST (Theme, SingleLineEditorsAreThemed)
{
    juce::TextEditor editor;
    // Starts multi-line with Return making new lines, so the styling has to turn both off.
    editor.setMultiLine (true);
    editor.setReturnKeyStartsNewLine (true);
    Theme::styleSingleLineEditor (editor);

    EXPECT_FALSE (editor.isMultiLine());
    EXPECT_FALSE (editor.getReturnKeyStartsNewLine());
    EXPECT_EQ (editor.findColour (juce::TextEditor::textColourId), Theme::text);
    EXPECT_EQ (editor.findColour (juce::TextEditor::highlightedTextColourId), Theme::text);
}
