#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The rounded text filter above each list: magnifier, placeholder, and a clear mark while
// there is text. Reports every change of its text.
class SearchField : public juce::Component
{
public:
    // The text editor inside the field; tells the field when it gains or loses focus, because
    // the field's frame and magnifier show the focus.
    class InnerEditor : public juce::TextEditor
    {
    public:
        InnerEditor();
        ~InnerEditor() override;

        std::function<void()> onFocusChange;

        void focusGained (FocusChangeType cause) override;
        void focusLost (FocusChangeType cause) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InnerEditor)
    };

    SearchField();
    ~SearchField() override;

    // Raised after every change of the text, typed or cleared.
    std::function<void()> onChange;

    InnerEditor editor;

    void setPlaceholder (const juce::String& text);
    juce::String getText() const;
    bool hasText() const;
    void clearText();

    // Where the clear mark is drawn and can be clicked.
    juce::Rectangle<int> clearBounds() const;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchField)
};
