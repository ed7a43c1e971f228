#pragma once

#include <juce_core/juce_core.h>

// The search text and category choice above a pane's rows. The text is kept as typed, because
// the count line tells a typed space from no text, and matched without its outer spaces.
class PaneFilter
{
public:
    void setText (const juce::String& typed)
    {
        text = typed;
        trimmed = typed.trim();
    }

    const juce::String& getText() const noexcept { return text; }

    // -1 for every category.
    int category = -1;
    // The device pane's "Not in library" choice, which takes the category's place in its box.
    bool notInLibraryOnly = false;

    bool hasText() const noexcept { return trimmed.isNotEmpty(); }

    // Whether some rows may be hidden.
    bool isActive() const noexcept { return trimmed.isNotEmpty() || category >= 0 || notInLibraryOnly; }

    // Whether the user narrowed the list, even by a space alone: the count line then says
    // "n of m".
    bool isNarrowed() const noexcept { return text.isNotEmpty() || category >= 0 || notInLibraryOnly; }

    bool matches (const juce::String& name, int presetCategory) const
    {
        return (trimmed.isEmpty() || name.containsIgnoreCase (trimmed)) &&
               (category < 0 || presetCategory == category);
    }

    bool operator== (const PaneFilter& other) const noexcept
    {
        return text == other.text && category == other.category && notInLibraryOnly == other.notInLibraryOnly;
    }

    bool operator!= (const PaneFilter& other) const noexcept { return !(*this == other); }

private:
    juce::String text;
    juce::String trimmed;
};
