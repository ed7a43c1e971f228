// The command line of tessary-cli: what it accepts and the one-line error for what it does not.
#include "cli/CliArguments.h"
#include "cli/CliDevices.h"
#include "cli/CliProgress.h"

#include <gtest/gtest.h>

namespace
{
// Builds an argument list with "tessary-cli" as the program name and the words as the arguments.
ParsedArguments parse (const juce::StringArray& words)
{
    return parseArguments (juce::ArgumentList ("tessary-cli", words));
}

using Command = CliOptions::Command;
} // namespace

// Options may come before or after the command, even after the folder, and may take their value
// after = or as the next word. "--" makes the next word a folder even if it starts with '-'. Help
// wins anywhere, even after an unknown command.
TEST (CliArguments, AcceptedLines)
{
    const struct
    {
        juce::StringArray words;
        Command command;
        bool demo, force, noPrefix, yes;
        const char* device;
        const char* folder;
    } cases[] = {
        {{"list"}, Command::list, false, false, false, false, "", ""},
        {{"--demo", "list"}, Command::list, true, false, false, false, "", ""},
        {{"backup", "--device", "Halvorn 2", "out"},
         Command::backup,
         false,
         false,
         false,
         false,
         "Halvorn 2",
         "out"},
        {{"backup", "--device=sim-1-out", "--no-prefix", "--force", "d", "--demo"},
         Command::backup,
         true,
         true,
         true,
         false,
         "sim-1-out",
         "d"},
        {{"restore", "--yes", "~/b"}, Command::restore, false, false, false, true, "", "~/b"},
        {{"restore", "--no-verify", "r"}, Command::restore, false, false, false, false, "", "r"},
        {{"backup", "--", "-odd folder"}, Command::backup, false, false, false, false, "", "-odd folder"},
        {{"--help"}, Command::help, false, false, false, false, "", ""},
        {{"backup", "-h"}, Command::help, false, false, false, false, "", ""},
        {{"frob", "--help"}, Command::help, false, false, false, false, "", ""},
        {{"help"}, Command::help, false, false, false, false, "", ""},
        {{"list", "--verbose", "--pause", "20"}, Command::list, false, false, false, false, "", ""},
        {{"--pause=1000", "restore", "r"}, Command::restore, false, false, false, false, "", "r"},
        {{"backup", "--pause", "0", "--verbose", "b"}, Command::backup, false, false, false, false, "", "b"},
    };

    for (const auto& c : cases)
    {
        const auto parsed = parse (c.words);
        const auto line = c.words.joinIntoString (" ");
        ASSERT_TRUE (parsed.options.has_value()) << line << ": " << parsed.error;
        const auto& options = *parsed.options;
        EXPECT_EQ (options.command, c.command) << line;
        EXPECT_EQ (options.demo, c.demo) << line;
        EXPECT_EQ (options.force, c.force) << line;
        EXPECT_EQ (options.noPrefix, c.noPrefix) << line;
        EXPECT_EQ (options.yes, c.yes) << line;
        // noVerify, verbose and pause are worked out from the line itself, not taken from the
        // table.
        EXPECT_EQ (options.noVerify, juce::String (line).contains ("--no-verify")) << line;
        EXPECT_EQ (options.device, c.device) << line;
        EXPECT_EQ (options.folder, c.folder) << line;
        EXPECT_EQ (options.verbose, juce::String (line).contains ("--verbose")) << line;
        // Takes the text after the first "--pause", strips leading '=' and spaces, and reads the
        // leading digits. "--pause=1000 restore r" gives 1000, and a line without --pause gives an
        // empty string, so 0.
        const auto pause = juce::String (line)
                               .fromFirstOccurrenceOf ("--pause", false, false)
                               .trimCharactersAtStart ("= ")
                               .getIntValue();
        EXPECT_EQ (options.pauseMs, pause) << line;
    }
}

// A list without a number gives 0, and --model is accepted before the command.
TEST (CliArguments, HistoryLines)
{
    using Action = CliOptions::HistoryAction;
    const struct
    {
        juce::StringArray words;
        Action action;
        int number;
        const char* model;
        const char* folder;
    } cases[] = {
        {{"history"}, Action::list, 0, "", ""},
        {{"history", "--model", "Delva"}, Action::list, 0, "Delva", ""},
        {{"--model=Halvorn", "history", "show", "3"}, Action::show, 3, "Halvorn", ""},
        {{"history", "save", "12", "out dir"}, Action::save, 12, "", "out dir"},
        {{"history", "save", "1", "--", "-odd"}, Action::save, 1, "", "-odd"},
    };

    for (const auto& c : cases)
    {
        const auto line = c.words.joinIntoString (" ");
        const auto parsed = parse (c.words);
        ASSERT_TRUE (parsed.options.has_value()) << line << ": " << parsed.error;
        EXPECT_EQ (parsed.options->command, Command::history) << line;
        EXPECT_EQ (parsed.options->historyAction, c.action) << line;
        EXPECT_EQ (parsed.options->changeNumber, c.number) << line;
        EXPECT_EQ (parsed.options->model, c.model) << line;
        EXPECT_EQ (parsed.options->folder, c.folder) << line;
    }
}

// The error must match exactly. The pause range is 0 to 1000 inclusive, since 1000 is accepted
// above and 1001 is refused here. A change number must be at least 1.
TEST (CliArguments, RefusedLinesSayWhyInOneLine)
{
    const struct
    {
        juce::StringArray words;
        const char* error;
    } cases[] = {
        {{}, "no command given"},
        {{"frob"}, "unknown command 'frob'"},
        {{"list", "extra"}, "unexpected argument 'extra'"},
        {{"backup"}, "backup needs a folder"},
        {{"restore", "a", "b"}, "unexpected argument 'b'"},
        {{"backup", "d", "--device"}, "--device needs a value"},
        {{"backup", "--device=", "d"}, "--device needs a value"},
        {{"list", "--yes"}, "--yes does not apply to list"},
        {{"restore", "--force", "d"}, "--force does not apply to restore"},
        {{"backup", "--yes", "d"}, "--yes does not apply to backup"},
        {{"backup", "--no-verify", "d"}, "--no-verify does not apply to backup"},
        {{"list", "--device", "Halvorn"}, "--device does not apply to list"},
        {{"--demo=1", "list"}, "--demo takes no value"},
        {{"backup", "--frob", "d"}, "unknown option '--frob'"},
        {{"backup", "-f", "d"}, "unknown option '-f'"},
        {{"list", "--pause"}, "--pause needs a value"},
        {{"list", "--pause", "1001"}, "--pause needs a number of milliseconds from 0 to 1000"},
        {{"list", "--pause=-5"}, "--pause needs a number of milliseconds from 0 to 1000"},
        {{"list", "--pause", "20ms"}, "--pause needs a number of milliseconds from 0 to 1000"},
        {{"--verbose=yes", "list"}, "--verbose takes no value"},
        {{"history", "show"}, "history show needs the number of a change (1 is the newest)"},
        {{"history", "show", "0"}, "history show needs the number of a change (1 is the newest)"},
        {{"history", "show", "two"}, "history show needs the number of a change (1 is the newest)"},
        {{"history", "save", "2"}, "history save needs a folder"},
        {{"history", "show", "2", "x"}, "unexpected argument 'x'"},
        {{"history", "list"}, "unexpected argument 'list'"},
        {{"history", "--yes"}, "--yes does not apply to history"},
        {{"restore", "--model", "Delva", "d"}, "--model does not apply to restore"},
    };

    for (const auto& c : cases)
    {
        const auto parsed = parse (c.words);
        EXPECT_FALSE (parsed.options.has_value()) << c.words.joinIntoString (" ");
        EXPECT_EQ (parsed.error, c.error) << c.words.joinIntoString (" ");
        // An error must fit on one line.
        EXPECT_FALSE (parsed.error.containsChar ('\n'));
    }
}

// Two devices share a model id. A name matches regardless of case, but an id does not: "PORT-C"
// finds nothing. "Halvorn", or an empty wish with three devices present, matches more than one
// device and is reported as ambiguous.
TEST (CliDevices, ChoosingByNameIdOrModel)
{
    std::vector<DeviceModel> present (3);
    const struct
    {
        const char* name;
        const char* id;
        uint8_t modelId;
    } devices[] = {{"Halvorn 1", "port-a", 0x2f}, {"Halvorn 2", "port-b", 0x2f}, {"Delva", "port-c", 0x30}};
    for (size_t i = 0; i < present.size(); ++i)
    {
        present[i].info.name = devices[i].name;
        present[i].info.stableId = devices[i].id;
        present[i].info.manufacturerId = 0x3e;
        present[i].info.modelId = devices[i].modelId;
    }

    const struct
    {
        const char* wish;
        const char* chosen; // nullptr: none
        bool ambiguous;
    } cases[] = {
        {"Halvorn 2", "Halvorn 2", false}, {"halvorn 1", "Halvorn 1", false}, {"port-c", "Delva", false},
        {"delva", "Delva", false},         {"Halvorn", nullptr, true},        {"", nullptr, true},
        {"Nope", nullptr, false},          {"PORT-C", nullptr, false},
    };

    for (const auto& c : cases)
    {
        const auto choice = CliDevices::choose (present, c.wish);
        if (c.chosen == nullptr)
        {
            // Every case with no device chosen must also carry an error text.
            EXPECT_EQ (choice.device, nullptr) << c.wish;
            EXPECT_TRUE (choice.error.isNotEmpty()) << c.wish;
        }
        else
        {
            ASSERT_NE (choice.device, nullptr) << c.wish << ": " << choice.error;
            EXPECT_EQ (choice.device->info.name, c.chosen) << c.wish;
        }
        EXPECT_EQ (choice.ambiguous, c.ambiguous) << c.wish;
    }

    present.resize (1);
    // The result points into the vector that was passed in, so its address is compared.
    EXPECT_EQ (CliDevices::choose (present, "").device, &present[0]) << "the only one needs no name";
    EXPECT_FALSE (CliDevices::choose ({}, "").ambiguous) << "none at all is a missing device";
}

// The bar is width characters wide, with done/total of them filled: 1 of 4 in 8 gives 2 '#'. A
// total of 0 gives an empty bar, and the counts are printed as given.
TEST (CliProgress, BarText)
{
    EXPECT_EQ (CliProgress::barText ("Backing up", 0, 4, 8), "[--------] 0/4 Backing up");
    EXPECT_EQ (CliProgress::barText ("Backing up", 1, 4, 8), "[##------] 1/4 Backing up");
    EXPECT_EQ (CliProgress::barText ("Backing up", 4, 4, 8), "[########] 4/4 Backing up");
    EXPECT_EQ (CliProgress::barText ("x", 3, 0, 4), "[----] 3/0 x");
}
