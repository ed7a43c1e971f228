#include "core/panes/PaneFilter.h"

#include <gtest/gtest.h>

namespace
{
// The search field matches names case-blind, whatever the letters, with its outer spaces left out.
TEST (PaneFilter, MatchesNamesWithoutRegardToCase)
{
    struct Case
    {
        const char* typed;
        const char* name;
        int matches; // -1: as the framework matches, which folds letters as the system does
    };
    const Case cases[] = {
        {"lead", "Glass Lead", 1},
        {"LEAD", "glass lead", 1},
        {"  ss l ", "Glass Lead", 1},
        {"leads", "Glass Lead", 0},
        {"ead ", "Lead", 1},
        {"d", "Lead", 1},
        {"x", "", 0},
        {"", "", 1},
        {"1_a", "001_A Pad", 1},
        {"[b]", "Pad [B]", 1},
        {"é", "émile", 1}, // not ASCII: the framework's match
        {"ÉMI", "émile pad", -1},
        {"mile", "Émile", 1}, // an ASCII text in a name that is not
        {"emile", "Émile", -1},
        {"ü", "Pad U", 0},
        {"pad", "Pad Über", 1}, // found before the letters that are not ASCII
        {"si", "Sıren", -1},    // an ASCII text the framework may find in other letters
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("\"") + juce::String::fromUTF8 (c.typed) + "\" in \"" +
                      juce::String::fromUTF8 (c.name) + "\"");
        PaneFilter filter;
        filter.setText (juce::String::fromUTF8 (c.typed));
        if (c.matches >= 0)
        {
            EXPECT_EQ (filter.matches (juce::String::fromUTF8 (c.name), 3), c.matches == 1);
        }
        EXPECT_EQ (
            filter.matches (juce::String::fromUTF8 (c.name), 3),
            juce::String::fromUTF8 (c.name).containsIgnoreCase (juce::String::fromUTF8 (c.typed).trim()))
            << "as the framework matches";
    }
}

TEST (PaneFilter, TheCategoryNarrowsTheMatch)
{
    PaneFilter filter;
    filter.setText ("pad");
    filter.category = 4;
    EXPECT_TRUE (filter.matches ("Warm Pad", 4));
    EXPECT_FALSE (filter.matches ("Warm Pad", 5));
    EXPECT_FALSE (filter.matches ("Warm Lead", 4));
}
} // namespace
