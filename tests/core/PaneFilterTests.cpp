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
        bool matches;
    };
    const Case cases[] = {
        {"lead", "Glass Lead", true},
        {"LEAD", "glass lead", true},
        {"  ss l ", "Glass Lead", true},
        {"leads", "Glass Lead", false},
        {"ead ", "Lead", true},
        {"d", "Lead", true},
        {"x", "", false},
        {"", "", true},
        {"1_a", "001_A Pad", true},
        {"[b]", "Pad [B]", true},
        {"é", "émile", true}, // not ASCII: the framework's match, which folds ASCII letters only
        {"ÉMI", "émile pad", false},
        {"mile", "Émile", true}, // an ASCII text in a name that is not
        {"emile", "Émile", false},
        {"ü", "Pad U", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("\"") + juce::String::fromUTF8 (c.typed) + "\" in \"" +
                      juce::String::fromUTF8 (c.name) + "\"");
        PaneFilter filter;
        filter.setText (juce::String::fromUTF8 (c.typed));
        EXPECT_EQ (filter.matches (juce::String::fromUTF8 (c.name), 3), c.matches);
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
