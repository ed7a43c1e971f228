#include "CliArguments.h"

namespace
{
struct OptionRule
{
    const char* name;
    bool takesValue;
    std::initializer_list<CliOptions::Command> commands; // empty: every command
};

using Command = CliOptions::Command;

const OptionRule rules[] = {
    {"--help", false, {}},
    {"--demo", false, {}},
    {"--device", true, {Command::backup, Command::restore}},
    {"--force", false, {Command::backup}},
    {"--no-prefix", false, {Command::backup}},
    {"--yes", false, {Command::restore}},
};

const OptionRule* findRule (const juce::String& name)
{
    for (const auto& rule : rules)
        if (name == rule.name)
            return &rule;
    return nullptr;
}

std::optional<Command> commandNamed (const juce::String& word)
{
    if (word == "list")
        return Command::list;
    if (word == "backup")
        return Command::backup;
    if (word == "restore")
        return Command::restore;
    if (word == "help")
        return Command::help;
    return std::nullopt;
}

const char* nameOf (Command command)
{
    switch (command)
    {
        case Command::list:
            return "list";
        case Command::backup:
            return "backup";
        case Command::restore:
            return "restore";
        case Command::help:
            break;
    }
    return "help";
}

ParsedArguments failure (const juce::String& message)
{
    return {std::nullopt, message};
}
} // namespace

ParsedArguments parseArguments (const juce::ArgumentList& arguments)
{
    CliOptions options;
    std::optional<Command> command;
    juce::StringArray positionals;
    std::vector<std::pair<const OptionRule*, juce::String>> given;
    bool onlyPositionals = false;

    // Help wins over anything else on the line, mistakes included.
    for (int i = 0; i < arguments.size() && arguments[i].text != "--"; ++i)
        if (arguments[i].text == "--help" || arguments[i].text == "-h")
            return {options, {}};

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto text = arguments[i].text;

        if (onlyPositionals || !text.startsWith ("-") || text == "-")
        {
            if (!command.has_value() && !onlyPositionals)
            {
                command = commandNamed (text);
                if (!command.has_value())
                    return failure ("unknown command '" + text + "'");
            }
            else
            {
                positionals.add (text);
            }
            continue;
        }

        if (text == "--")
        {
            onlyPositionals = true;
            continue;
        }

        const auto name =
            text == "-h" ? juce::String ("--help") : text.upToFirstOccurrenceOf ("=", false, false);
        const auto* rule = findRule (name);
        if (rule == nullptr)
            return failure ("unknown option '" + text + "'");

        juce::String value;
        if (rule->takesValue)
        {
            if (text.contains ("="))
                value = text.fromFirstOccurrenceOf ("=", false, false);
            else if (i + 1 < arguments.size())
                value = arguments[++i].text;

            if (value.isEmpty())
                return failure (juce::String (rule->name) + " needs a value");
        }
        else if (text.contains ("="))
        {
            return failure (juce::String (rule->name) + " takes no value");
        }
        given.emplace_back (rule, value);
    }

    if (!command.has_value())
        return failure ("no command given");
    options.command = *command;

    for (const auto& [rule, value] : given)
    {
        if (rule->commands.size() > 0 &&
            std::find (rule->commands.begin(), rule->commands.end(), options.command) == rule->commands.end())
            return failure (juce::String (rule->name) + " does not apply to " + nameOf (options.command));

        const juce::String name (rule->name);
        if (name == "--demo")
            options.demo = true;
        else if (name == "--force")
            options.force = true;
        else if (name == "--no-prefix")
            options.noPrefix = true;
        else if (name == "--yes")
            options.yes = true;
        else if (name == "--device")
            options.device = value;
    }

    const auto needsFolder = options.command == Command::backup || options.command == Command::restore;
    if (needsFolder && positionals.isEmpty())
        return failure (juce::String (nameOf (options.command)) + " needs a folder");
    if (positionals.size() > (needsFolder ? 1 : 0))
        return failure ("unexpected argument '" + positionals[needsFolder ? 1 : 0] + "'");
    if (needsFolder)
        options.folder = positionals[0];

    return {options, {}};
}

juce::String usageText()
{
    return "Usage:\n"
           "  tessary-cli list [--demo]\n"
           "  tessary-cli backup [--device NAME|ID] [--no-prefix] [--force] [--demo] DIR\n"
           "  tessary-cli restore [--device NAME|ID] [--yes] [--demo] DIR\n"
           "  tessary-cli --help\n"
           "\n"
           "Commands:\n"
           "  list      the instruments present: name, model, stable id and firmware\n"
           "  backup    saves every filled slot of an instrument into DIR (created if missing) as\n"
           "            NNN_Name.syx; each file is read back and compared with what arrived.\n"
           "            Existing files are never replaced without --force.\n"
           "  restore   sends DIR's slot-numbered presets (NNN_Name.syx) to their slots. Asks before\n"
           "            replacing filled slots unless --yes; refuses files of another model.\n"
           "\n"
           "Options:\n"
           "  --device NAME|ID  the instrument to use, by the name or stable id 'list' shows;\n"
           "                    needed when more than one is present\n"
           "  --no-prefix       backup: file names without the slot number\n"
           "  --force           backup: replace files that already exist in DIR\n"
           "  --yes             restore: replace filled slots without asking\n"
           "  --demo            use simulated instruments instead of the MIDI ports\n"
           "\n"
           "Progress goes to stderr, results to stdout.\n"
           "Exit status: 0 every preset handled, 1 some presets failed, 2 bad arguments,\n"
           "3 no device, 4 device went away, 5 refused (nothing done), 130 interrupted.\n";
}
