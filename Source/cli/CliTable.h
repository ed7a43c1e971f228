#pragma once

#include "CliOptions.h"

#include <vector>

// Everything tessary-cli accepts, with the words that explain it. The parser, --help, the man page
// and the shell completion are all made from this table, so they always agree.
namespace CliTable
{
using Command = CliOptions::Command;

struct CommandEntry
{
    Command command;
    const char* name;
    const char* operand; // "DIR", or nullptr when the command takes none
    const char* description;
};

struct OptionEntry
{
    const char* name;
    const char* value;            // "NAME|ID", or nullptr for a switch
    std::vector<Command> applies; // empty: every command
    const char* description;
    bool inSynopsis; // listed in each command's usage line
};

struct ExitEntry
{
    int status;
    const char* meaning;
};

// One line saying what the program is for.
extern const char* const purpose;
// What holds for every command: where progress and results go.
extern const char* const streamsNote;

// The commands a user types, in the order they are shown ("help" is not among them).
const std::vector<CommandEntry>& commands();
const std::vector<OptionEntry>& options();
// The supported models' names in catalogue order, "Halvorn|Delva" for "|".
juce::String modelNames (const juce::String& separator);
const std::vector<ExitEntry>& exitStatuses();

const OptionEntry* findOption (const juce::String& name);
bool appliesTo (const OptionEntry& option, Command command);
// The options shown in a command's usage line, in table order.
std::vector<const OptionEntry*> synopsisOptions (Command command);
} // namespace CliTable
