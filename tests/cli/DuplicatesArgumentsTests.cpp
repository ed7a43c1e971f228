// The command line of `tessary-cli duplicates`: one or more folders, --json and --model.
#include "cli/CliArguments.h"

#include <gtest/gtest.h>

namespace
{
// Each case lists only what follows the program name, which this wrapper supplies when it builds
// the juce::ArgumentList.
ParsedArguments parse (const juce::StringArray& words)
{
    return parseArguments (juce::ArgumentList ("tessary-cli", words));
}
} // namespace

TEST (DuplicatesArguments, AcceptedAndRefusedLines)
{
    // An empty folders list marks a line that must be refused with exactly the given error; json
    // and model are then not checked.
    const struct
    {
        juce::StringArray words;
        juce::StringArray folders; // empty: refused
        bool json;
        const char* model;
        const char* error;
    } cases[] = {
        {{"duplicates", "lib"}, {"lib"}, false, "", ""},
        {{"duplicates", "a", "b b", "--json"}, {"a", "b b"}, true, "", ""},
        {{"--model=Delva", "duplicates", "--", "-odd"}, {"-odd"}, false, "Delva", ""},
        {{"duplicates"}, {}, false, "", "duplicates needs a folder"},
        {{"duplicates", "--device", "Halvorn", "d"}, {}, false, "", "--device does not apply to duplicates"},
        {{"duplicates", "--loose", "d"}, {}, false, "", "--loose does not apply to duplicates"},
        {{"duplicates", "--force", "d"}, {}, false, "", "--force does not apply to duplicates"},
    };

    for (const auto& c : cases)
    {
        const auto line = c.words.joinIntoString (" ");
        const auto parsed = parse (c.words);
        // A refused line must give no options at all, not options alongside an error.
        if (c.folders.isEmpty())
        {
            EXPECT_FALSE (parsed.options.has_value()) << line;
            EXPECT_EQ (parsed.error, c.error) << line;
            continue;
        }
        // ASSERT so the dereferences below never run on an empty optional; the parser's error is
        // printed to explain the refusal.
        ASSERT_TRUE (parsed.options.has_value()) << line << ": " << parsed.error;
        EXPECT_EQ (parsed.options->command, CliOptions::Command::duplicates) << line;
        EXPECT_EQ (parsed.options->folders, c.folders) << line;
        EXPECT_EQ (parsed.options->json, c.json) << line;
        EXPECT_EQ (parsed.options->model, c.model) << line;
    }
}
