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
    // on their bytes, as the framework's case-blind match would match them; anything else goes
    // through the framework.
    bool containsText (const juce::String& name) const
    {
        const auto* hay = name.toRawUTF8();
        if (foldedAscii.empty() || !isAscii (hay))
            return name.containsIgnoreCase (trimmed);

        const auto length = foldedAscii.size();
        for (; *hay != 0; ++hay)
        {
            size_t i = 0;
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
