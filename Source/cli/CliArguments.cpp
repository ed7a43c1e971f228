/*
 * Turns the command line into CliOptions or a one-line error, in passes. A scan looks for help;
 * one walk then splits the words into the command, positional words and (option rule, value)
 * pairs. Once the command is known, each option is applied and the positional words that command
 * takes are checked. Because options are only collected during the walk, they may come before the
 * command. CliTable supplies the names and which options apply to which command.
 */
#include "CliArguments.h"

#include "CliTable.h"

namespace
{
using Command = CliOptions::Command;
using CliTable::OptionEntry;

// help is accepted as a command word even when the command table does not list it.
std::optional<Command> commandNamed (const juce::String& word)
{
    for (const auto& entry : CliTable::commands())
        if (word == entry.name)
            return entry.command;
    if (word == "help")
        return Command::help;
    return std::nullopt;
}

// Falls back to "help" for any command the table does not list.
const char* nameOf (Command command)
{
    for (const auto& entry : CliTable::commands())
        if (entry.command == command)
            return entry.name;
    return "help";
}

std::optional<int> pauseFrom (const juce::String& value)
{
    // At most four digits keeps getIntValue far from overflow, and the limit check follows: "0050"
    // gives 50, while "-5" and "5ms" fail.
    if (value.isEmpty() || value.length() > 4 || !value.containsOnly ("0123456789"))
        return std::nullopt;
    const auto pause = value.getIntValue();
    return pause <= CliOptions::maxPauseMs ? std::optional<int> (pause) : std::nullopt;
}

ParsedArguments failure (const juce::String& message)
{
    return {std::nullopt, message};
}

// "history", "history show N", "history save N DIR".
std::optional<juce::String> readHistoryWords (const juce::StringArray& words, CliOptions& options)
{
    if (words.isEmpty())
        return std::nullopt;

    const auto& action = words[0];
    if (action != "show" && action != "save")
        return "unexpected argument '" + action + "'";
    options.historyAction =
        action == "show" ? CliOptions::HistoryAction::show : CliOptions::HistoryAction::save;

    // At most nine digits keeps the number inside an int, and "0" is refused by the < 1 test.
    if (words.size() < 2 || !words[1].containsOnly ("0123456789") || words[1].length() > 9 ||
        words[1].getIntValue() < 1)
        return "history " + action + " needs the number of a change (1 is the newest)";
    options.changeNumber = words[1].getIntValue();

    // show takes two words and save three. When save has only two, the folder is what is missing,
    // since the number was already checked above.
    const auto wanted = options.historyAction == CliOptions::HistoryAction::save ? 3 : 2;
    if (words.size() < wanted)
        return juce::String ("history save needs a folder");
    if (words.size() > wanted)
        return "unexpected argument '" + words[wanted] + "'";
    if (options.historyAction == CliOptions::HistoryAction::save)
        options.folder = words[2];
    return std::nullopt;
}
} // namespace

ParsedArguments parseArguments (const juce::ArgumentList& arguments)
{
    CliOptions options;
    std::optional<Command> command;
    juce::StringArray positionals;
    std::vector<std::pair<const OptionEntry*, juce::String>> given;
    bool onlyPositionals = false;

    // Help wins over anything else on the line, mistakes included.
    for (int i = 0; i < arguments.size() && arguments[i].text != "--"; ++i)
        if (arguments[i].text == "--help" || arguments[i].text == "-h")
            return {options, {}};

    // A word without a leading dash, a lone "-", and every word after "--" are positional. The
    // first positional before "--" must name the command, so "tessary-cli ./folder" fails as an
    // unknown command.
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto text = arguments[i].text;

        if (onlyPositionals || !text.startsWith ("-") || text == "-")
        {
            // After "--", words never become the command, so a line holding only "-- x" ends in
            // "no command given".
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

        // -h is mapped to --help so it finds the same option entry. The name ends at the first
        // "=", as in "--device=NAME".
        const auto name =
            text == "-h" ? juce::String ("--help") : text.upToFirstOccurrenceOf ("=", false, false);
        const auto* rule = CliTable::findOption (name);
        if (rule == nullptr)
            return failure ("unknown option '" + text + "'");

        juce::String value;
        if (rule->value != nullptr)
        {
            // Without "=", the next word is taken as the value whatever it looks like, so
            // "--device --force" names the device "--force".
            if (text.contains ("="))
                value = text.fromFirstOccurrenceOf ("=", false, false);
            else if (i + 1 < arguments.size())
                value = arguments[++i].text;

            // An empty value, from "--device=" or from a value option given as the last word, is
            // refused.
            if (value.isEmpty())
                return failure (juce::String (rule->name) + " needs a value");
        }
        else if (text.contains ("="))
        {
            return failure (juce::String (rule->name) + " takes no value");
        }
        // Kept until the command is known, because whether an option applies depends on it.
        given.emplace_back (rule, value);
    }

    if (!command.has_value())
        return failure ("no command given");
    options.command = *command;

    // Options are applied in the order given, so a repeated value option keeps its last value.
    for (const auto& [rule, value] : given)
    {
        if (!CliTable::appliesTo (*rule, options.command))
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
        else if (name == "--no-verify")
            options.noVerify = true;
        else if (name == "--loose")
            options.loose = true;
        else if (name == "--json")
            options.json = true;
        else if (name == "--device")
            options.device = value;
        else if (name == "--verbose")
            options.verbose = true;
        else if (name == "--pause")
        {
            const auto pause = pauseFrom (value);
            if (!pause.has_value())
                return failure ("--pause needs a number of milliseconds from 0 to " +
                                juce::String (CliOptions::maxPauseMs));
            options.pauseMs = *pause;
        }
        else if (name == "--model")
            options.model = value;
    }

    // history and duplicates read their positional words themselves. Every other command takes
    // exactly one folder (backup, restore, compare) or none.
    if (options.command == Command::history)
    {
        if (const auto error = readHistoryWords (positionals, options); error.has_value())
            return failure (*error);
        return {options, {}};
    }

    if (options.command == Command::duplicates)
    {
        if (positionals.isEmpty())
            return failure ("duplicates needs a folder");
        options.folders = positionals;
        return {options, {}};
    }

    const auto needsFolder = options.command == Command::backup || options.command == Command::restore ||
                             options.command == Command::compare;
    if (needsFolder && positionals.isEmpty())
        return failure (juce::String (nameOf (options.command)) + " needs a folder");
    // "backup a b" has needsFolder and two positionals, so it fails on 'b'; a command without a
    // folder given "a" fails on 'a'.
    if (positionals.size() > (needsFolder ? 1 : 0))
        return failure ("unexpected argument '" + positionals[needsFolder ? 1 : 0] + "'");
    if (needsFolder)
        options.folder = positionals[0];

    return {options, {}};
}
