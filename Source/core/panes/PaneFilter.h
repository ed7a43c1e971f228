#pragma once

#include <juce_core/juce_core.h>

#include <string>

// The search text and category choice above a pane's rows. The text is kept as typed, because
// the count line tells a typed space from no text, and matched without its outer spaces.
class PaneFilter
{
public:
    void setText (const juce::String& typed)
    {
        text = typed;
        trimmed = typed.trim();
        foldedAscii.clear();
        if (isAscii (trimmed.toRawUTF8()))
            for (auto* c = trimmed.toRawUTF8(); *c != 0; ++c)
                foldedAscii += lowerAscii (*c);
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
        return (category < 0 || presetCategory == category) && (trimmed.isEmpty() || containsText (name));
    }

    // Whether every name and category this filter lets through, `wider` lets through too: the same
    // category and a text that holds wider's, so typing on only ever narrows the rows.
    bool narrows (const PaneFilter& wider) const
    {
        return category == wider.category && notInLibraryOnly == wider.notInLibraryOnly &&
               (wider.trimmed.isEmpty() || trimmed.contains (wider.trimmed));
    }

    bool operator== (const PaneFilter& other) const noexcept
    {
        return text == other.text && category == other.category && notInLibraryOnly == other.notInLibraryOnly;
    }

    bool operator!= (const PaneFilter& other) const noexcept { return !(*this == other); }

private:
    static char lowerAscii (char c) noexcept
    {
        return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c;
    }

    static bool isAscii (const char* s) noexcept
    {
        for (; *s != 0; ++s)
            if (static_cast<unsigned char> (*s) >= 0x80)
                return false;
        return true;
    }

    // A keystroke refilters every row of a large library: plain ASCII names and text are matched
    // on their bytes in one pass, as the framework's case-blind match would match them; a name
    // with other letters goes through the framework unless its ASCII part already held the text.
    bool containsText (const juce::String& name) const
    {
        if (foldedAscii.empty())
            return name.containsIgnoreCase (trimmed);

        const auto* hay = name.toRawUTF8();
        const auto first = foldedAscii[0];
        const auto length = foldedAscii.size();
        for (; *hay != 0; ++hay)
        {
            if (static_cast<unsigned char> (*hay) >= 0x80)
                return name.containsIgnoreCase (trimmed);
            if (lowerAscii (*hay) != first)
                continue;

            size_t i = 1;
            while (i < length && hay[i] != 0 && lowerAscii (hay[i]) == foldedAscii[i])
                ++i;
            if (i == length)
                return true;
        }
        return false;
    }

    juce::String text;
    juce::String trimmed;
    std::string foldedAscii; // the trimmed text in lower case when it is plain ASCII, else empty
};
