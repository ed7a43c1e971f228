/*
 * Builds the program's fonts and accent colours for widgets. The four embedded weights become
 * typefaces once, on first use, through a shared singleton, and are handed out by weight; uiFont
 * wraps one at a point height. The accent is looked up first on the component, then on its
 * look-and-feel, then taken from the built-in default, and the soft and selection tints are that
 * accent with a fixed alpha.
 */
#include "Theme.h"

#include <BinaryData.h>

namespace Theme
{
namespace
{
juce::Typeface::Ptr makeTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
}

// The faces are created together, regular first, whichever weight is asked for first. They
// live until JUCE shuts down, which releases them before the leak checks of static
// destruction run.
struct JostFaces : private juce::DeletedAtShutdown
{
    // Clears the singleton's pointer, so a getInstance after shutdown does not hand back the
    // deleted object.
    ~JostFaces() override { clearSingletonInstance(); }

    juce::Typeface::Ptr regular = makeTypeface (BinaryData::JostRegular_ttf, BinaryData::JostRegular_ttfSize);
    juce::Typeface::Ptr medium = makeTypeface (BinaryData::JostMedium_ttf, BinaryData::JostMedium_ttfSize);
    juce::Typeface::Ptr semibold =
        makeTypeface (BinaryData::JostSemiBold_ttf, BinaryData::JostSemiBold_ttfSize);
    juce::Typeface::Ptr bold = makeTypeface (BinaryData::JostBold_ttf, BinaryData::JostBold_ttfSize);

    // false lets getInstance create the faces again after they were deleted at shutdown.
    JUCE_DECLARE_SINGLETON (JostFaces, false)
};

JUCE_IMPLEMENT_SINGLETON (JostFaces)
} // namespace

juce::Typeface::Ptr jostTypeface (Weight weight)
{
    const auto& faces = *JostFaces::getInstance();

    switch (weight)
    {
        case Weight::medium:
            return faces.medium;
        case Weight::semibold:
            return faces.semibold;
        case Weight::bold:
            return faces.bold;
        case Weight::regular:
        // Any value outside the enum, such as a cast integer, falls back to the regular face.
        default:
            return faces.regular;
    }
}

juce::Font uiFont (float size, Weight weight)
{
    return juce::Font (jostTypeface (weight)).withPointHeight (size);
}

juce::Font monoFont (float size)
{
    // The 12.0f height is replaced by withPointHeight, so only the size argument decides the
    // height.
    return juce::Font ("IBM Plex Mono", 12.0f, juce::Font::plain).withPointHeight (size);
}

juce::Colour getAccent (const juce::Component& component)
{
    // A colour set on the component itself wins over the look-and-feel's, so a single widget can
    // carry its own accent.
    if (component.isColourSpecified (accentColourId))
        return component.findColour (accentColourId);

    if (component.getLookAndFeel().isColourSpecified (accentColourId))
        return component.getLookAndFeel().findColour (accentColourId);

    return defaultAccent;
}

juce::Colour getAccentSoft (const juce::Component& component)
{
    // withAlpha replaces the accent's alpha rather than scaling it: an opaque accent becomes 10%
    // opaque here and 15% in getSelection.
    return getAccent (component).withAlpha (0.10f);
}

juce::Colour getSelection (const juce::Component& component)
{
    return getAccent (component).withAlpha (0.15f);
}

void styleSingleLineEditor (juce::TextEditor& editor)
{
    editor.setMultiLine (false, true);
    editor.setReturnKeyStartsNewLine (false);
    editor.setColour (juce::TextEditor::textColourId, text);
    // The selected text keeps the normal text colour over the selection tint.
    editor.setColour (juce::TextEditor::highlightedTextColourId, text);
}
} // namespace Theme
