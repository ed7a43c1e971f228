/*
 * A rounded filter box around a single-line text editor: the field paints the frame, the magnifier
 * and the clear mark, and the editor inside it only holds the text. However the text changes
 * (typing, Escape or the clear mark), the result is the same: onChange is raised, then the field
 * lays itself out and repaints, because the editor's right edge and the clear mark depend on
 * whether there is text. The editor reports its focus changes so the frame and magnifier redraw in
 * focus colours.
 */
#include "SearchField.h"

#include "IconPaths.h"
#include "Theme.h"

SearchField::InnerEditor::InnerEditor() = default;

SearchField::InnerEditor::~InnerEditor() = default;

// Gaining and losing focus both call onFocusChange, which the field sets to a repaint so its frame
// and magnifier change colour.
void SearchField::InnerEditor::focusGained (FocusChangeType cause)
{
    juce::TextEditor::focusGained (cause);

    if (onFocusChange)
        onFocusChange();
}

void SearchField::InnerEditor::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);

    if (onFocusChange)
        onFocusChange();
}

SearchField::SearchField()
{
    addAndMakeVisible (editor);
    Theme::styleSingleLineEditor (editor);

    // The field draws its own frame around the editor.
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::highlightColourId, Theme::getSelection (*this));

    editor.setFont (Theme::uiFont (12.5f, Theme::Weight::regular));
    editor.setIndents (0, 6);
    editor.setBorder (juce::BorderSize<int> (0));

    // The clear mark comes and goes with the text, and the editor's width with it.
    editor.onTextChange = [this]
    {
        if (onChange)
            onChange();
        resized();
        repaint();
    };
    editor.onFocusChange = [this] { repaint(); };
    // Escape empties the text with notification, so the onTextChange handler above runs onChange,
    // resized and repaint; an already empty field is left alone and sends nothing.
    editor.onEscapeKey = [this]
    {
        if (editor.getText().isNotEmpty())
            editor.setText ({}, juce::sendNotification);
    };

    // The default size; with it clearBounds gives a 12 by 12 box at (199, 9).
    setSize (220, 30);
}

SearchField::~SearchField() = default;

void SearchField::setPlaceholder (const juce::String& text)
{
    editor.setTextToShowWhenEmpty (text, Theme::faint);
    editor.repaint();
}

juce::String SearchField::getText() const
{
    return editor.getText();
}

bool SearchField::hasText() const
{
    // Counts characters instead of copying the text out.
    return editor.getTotalNumChars() > 0;
}

void SearchField::clearText()
{
    // No notification here, so onTextChange does not run; the same steps it would take are done
    // below, with onChange raised once.
    editor.setText ({}, false);

    if (onChange)
        onChange();

    resized();
    repaint();
}

juce::Rectangle<int> SearchField::clearBounds() const
{
    // 12 by 12 and vertically centred, its right edge 9 pixels in from the field's right edge,
    // inside the 27 pixels resized keeps free while there is text.
    return {getWidth() - 21, (getHeight() - 12) / 2, 12, 12};
}

void SearchField::resized()
{
    // The left 31 pixels hold the magnifier, drawn from x 9 to 23; the right keeps 27 pixels for
    // the clear mark while there is text and 9 otherwise, so clearing the text widens the editor.
    editor.setBounds (getLocalBounds().withTrimmedLeft (31).withTrimmedRight (hasText() ? 27 : 9));
}

void SearchField::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // Asks the editor, not the field, because the editor is what takes the keys.
    const auto focused = editor.hasKeyboardFocus (true);

    g.setColour (Theme::inset);
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (focused ? Theme::getAccent (*this) : Theme::line);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 8.0f, 1.0f);

    // A 14 by 14 box 9 pixels from the left, vertically centred, inside the strip that resized
    // keeps clear of the editor.
    const juce::Rectangle<float> magnifierBox (9.0f, (bounds.getHeight() - 14.0f) * 0.5f, 14.0f, 14.0f);
    juce::Path magnifier;
    const auto radius = 0.27083334f * magnifierBox.getWidth();
    const auto lensCentre = vb (magnifierBox, 11, 11);
    magnifier.addEllipse (lensCentre.x - radius, lensCentre.y - radius, radius * 2.0f, radius * 2.0f);
    magnifier.startNewSubPath (vb (magnifierBox, 20, 20));
    magnifier.lineTo (vb (magnifierBox, 16, 16));

    g.setColour (focused ? Theme::text : Theme::faint);
    strokeIcon (g, magnifier, 1.4f);

    // Drawn under the same condition mouseUp tests, so the mark is clickable only while it is
    // visible.
    if (hasText())
    {
        const auto box = clearBounds().toFloat();
        juce::Path cross;
        cross.startNewSubPath (vb (box, 6, 6));
        cross.lineTo (vb (box, 18, 18));
        cross.startNewSubPath (vb (box, 18, 6));
        cross.lineTo (vb (box, 6, 18));

        g.setColour (Theme::faint);
        strokeIcon (g, cross, 1.4f);
    }
}

void SearchField::mouseUp (const juce::MouseEvent& e)
{
    // The clear mark lies outside the editor's bounds, so clicks on it reach the field; an empty
    // field ignores the spot.
    if (hasText() && clearBounds().contains (e.getPosition()))
        clearText();
}

void SearchField::lookAndFeelChanged()
{
    // The constructor set the highlight colour once; it is read again whenever the look-and-feel
    // changes.
    editor.setColour (juce::TextEditor::highlightColourId, Theme::getSelection (*this));
    repaint();
}
