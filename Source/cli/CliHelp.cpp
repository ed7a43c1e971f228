/*
 * Builds three help forms from the CliTable tables: the plain usage text, a roff man page and a
 * bash completion script. A command or option added to the tables therefore shows in each form
 * without further change. wrapped lays descriptions out in a fixed column, and the roff helpers
 * escape table text before it meets roff markup. The completion script is a template whose @...@
 * markers are filled from the tables.
 */
#include "CliHelp.h"

#include "CliTable.h"

namespace
{
using CliTable::Command;

// Lines wrap at 96 columns unless a caller passes another width.
constexpr int helpWidth = 96;

// The words of `text` in lines of at most `width` columns; the first line starts after `first`,
// the others after `indent` spaces.
juce::String wrapped (const juce::String& text, const juce::String& first, int indent, int width = helpWidth)
{
    // Splitting on single spaces and dropping the empty strings collapses runs of spaces, so
    // spacing comes only from this function.
    juce::StringArray words;
    words.addTokens (text, " ", "");
    words.removeEmptyStrings();

    juce::String result, line = first;
    bool lineHasWord = false;
    for (const auto& word : words)
    {
        // The length test includes the prefix: with width 96, a 90-column line and a 7-letter word
        // give 90 + 1 + 7 = 98, so the word starts a new line. A word longer than the width still
        // gets a line of its own, because the test needs a word already on the line.
        if (lineHasWord && line.length() + 1 + word.length() > width)
        {
            result << line << "\n";
            line = juce::String::repeatedString (" ", indent);
            lineHasWord = false;
        }
        line << (lineHasWord ? " " : "") << word;
        lineHasWord = true;
    }
    // The last line always gets a newline; empty text yields just `first` and a newline.
    return result + line + "\n";
}

juce::String optionWithValue (const CliTable::OptionEntry& option)
{
    return option.value != nullptr ? juce::String (option.name) + " " + option.value
                                   : juce::String (option.name);
}

juce::String synopsisLine (const CliTable::CommandEntry& command)
{
    juce::String line = juce::String ("tessary-cli ") + command.name;
    for (const auto* option : CliTable::synopsisOptions (command.command))
        line << " [" << optionWithValue (*option) << "]";
    if (command.operand != nullptr)
        line << " " << command.operand;
    return line;
}

juce::String exitStatusSentence()
{
    juce::StringArray parts;
    for (const auto& entry : CliTable::exitStatuses())
        parts.add (juce::String (entry.status) + " " + entry.meaning);
    return "Exit status: " + parts.joinIntoString (", ") + ".";
}

//==============================================================================
// roff: a backslash is written as \e, a minus as \-, and a line may not start with a control
// character.
juce::String roffText (const juce::String& text)
{
    // Backslashes are escaped before minus signs, or the backslash added by \- would be turned
    // into \e-. \& is a zero-width character that stops roff reading a leading . or ' as a
    // request.
    auto escaped = text.replace ("\\", "\\e").replace ("-", "\\-");
    if (escaped.startsWith (".") || escaped.startsWith ("'"))
        escaped = "\\&" + escaped;
    return escaped;
}

juce::String roffOption (const CliTable::OptionEntry& option)
{
    // \fB starts bold and \fR returns to roman; the value word is set in italic with \fI.
    auto text = "\\fB" + roffText (option.name) + "\\fR";
    if (option.value != nullptr)
        text << " \\fI" << roffText (option.value) << "\\fR";
    return text;
}

juce::String roffSynopsis (const CliTable::CommandEntry& command)
{
    juce::String text = ".B tessary\\-cli " + roffText (command.name) + "\n";
    for (const auto* option : CliTable::synopsisOptions (command.command))
        text << "[" << roffOption (*option) << "]\n";
    if (command.operand != nullptr)
        text << ".I " << roffText (command.operand) << "\n";
    return text + ".br\n";
}

juce::String wordList (const juce::StringArray& words)
{
    return words.joinIntoString (" ");
}
} // namespace

//==============================================================================
juce::String usageText()
{
    juce::String text = "Usage:\n";
    for (const auto& command : CliTable::commands())
        text << "  " << synopsisLine (command) << "\n";
    text << "  tessary-cli --help\n\nCommands:\n";
    for (const auto& command : CliTable::commands())
    {
        // A name too long for its column has its description on the next line, as options do.
        const auto name = "  " + juce::String (command.name);
        // A name that is 12 or more characters with its two leading spaces would leave no gap
        // before the description. It therefore gets a line to itself, and the description is
        // indented to the column.
        if (name.length() >= 12)
            text << name << "\n" << wrapped (command.description, juce::String::repeatedString (" ", 12), 12);
        else
            text << wrapped (command.description, name.paddedRight (' ', 12), 12);
    }

    text << "\nOptions:\n";
    for (const auto& option : CliTable::options())
    {
        // An option too long for its column has its description on the next line, in the column
        // of the others.
        const auto name = "  " + optionWithValue (option);
        // The same rule applies at column 20 for options, whose names here include their value
        // word, as in "--device NAME".
        if (name.length() >= 20)
            text << name << "\n" << wrapped (option.description, juce::String::repeatedString (" ", 20), 20);
        else
            text << wrapped (option.description, name.paddedRight (' ', 20), 20);
    }

    text << "\n" << wrapped (CliTable::streamsNote, {}, 0) << wrapped (exitStatusSentence(), {}, 0);
    return text;
}

juce::String manPage (const juce::String& version)
{
    juce::String page;
    // The third .TH field, the date, is left empty.
    page << ".TH TESSARY\\-CLI 1 \"\" \"Tessary " << roffText (version) << "\" \"User Commands\"\n"
         << ".SH NAME\ntessary\\-cli \\- " << roffText (CliTable::purpose) << "\n"
         << ".SH SYNOPSIS\n";
    for (const auto& command : CliTable::commands())
        page << roffSynopsis (command);
    page << ".B tessary\\-cli \\-\\-help\n"
         << ".SH DESCRIPTION\n"
         << roffText ("tessary-cli talks to the instruments on the MIDI ports without a display, as the "
                      "Tessary window does. Add --demo to any command to try it against simulated "
                      "instruments.")
         << "\n.PP\n"
         << roffText (CliTable::streamsNote) << "\n"
         << ".SH COMMANDS\n";
    for (const auto& command : CliTable::commands())
    {
        page << ".TP\n.B " << roffText (command.name);
        if (command.operand != nullptr)
            page << " \\fI" << roffText (command.operand) << "\\fR";
        page << "\n" << roffText (command.description) << "\n";
    }
    page << ".SH OPTIONS\n";
    for (const auto& option : CliTable::options())
        page << ".TP\n" << roffOption (option) << "\n" << roffText (option.description) << "\n";
    page << ".SH EXIT STATUS\n";
    for (const auto& entry : CliTable::exitStatuses())
        page << ".TP\n.B " << entry.status << "\n" << roffText (entry.meaning) << "\n";
    return page;
}

juce::String bashCompletion()
{
    juce::StringArray commandNames;
    juce::String optionsByCommand, foldersWanted;
    // Each command contributes a case line listing the options that apply to it. A command with an
    // operand also adds its name to the pattern of commands that complete folder names.
    for (const auto& command : CliTable::commands())
    {
        commandNames.add (command.name);
        juce::StringArray names;
        for (const auto& option : CliTable::options())
            if (CliTable::appliesTo (option, command.command))
                names.add (option.name);
        optionsByCommand << "        " << command.name << ") options=\"" << wordList (names) << "\" ;;\n";
        if (command.operand != nullptr)
            foldersWanted << (foldersWanted.isEmpty() ? "" : "|") << command.name;
    }

    juce::StringArray everyCommand, valueOptions;
    for (const auto& option : CliTable::options())
    {
        // Options with an empty applies list are the ones offered before a command word is typed.
        if (option.applies.empty())
            everyCommand.add (option.name);
        // The value options form the pattern after which the script completes a value rather than
        // a command or option; only --device and --pause get candidates.
        if (option.value != nullptr)
            valueOptions.add (option.name);
    }

    // The device names come from `tessary-cli list`, whose NAME column ends where MODEL begins.
    // They are the instruments' own words, so they are matched and quoted here without ever being
    // expanded by the shell.
    juce::String script =
        R"bash(# bash completion for tessary-cli: commands, options and the names of the instruments present.
_tessary_cli_devices()
{
    local program=$1 demo=$2 cur=$3 header line width name
    {
        IFS= read -r header || return
        width=${header%%MODEL*}
        width=${#width}
        while IFS= read -r line; do
            name=${line:0:width}
            name=${name%"${name##*[! ]}"}
            [[ -n $name && $name == "$cur"* ]] && COMPREPLY+=("$(printf '%q' "$name")")
        done
    } < <("$program" ${demo:+"$demo"} list 2>/dev/null </dev/null)
}

_tessary_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local command="" demo="" word i options
    COMPREPLY=()

    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        case $word in
            --demo) demo=--demo ;;
            @COMMANDS@|help) [[ -z $command ]] && command=$word ;;
        esac
    done

    # The value of an option: after "--device" or "--device=".
    if [[ $prev == "=" && $COMP_CWORD -ge 2 ]]; then
        prev=${COMP_WORDS[COMP_CWORD-2]}
    elif [[ $cur == "=" ]]; then
        cur=""
    fi
    case $prev in
        @VALUE_OPTIONS@)
            [[ $prev == --device ]] && _tessary_cli_devices "$1" "$demo" "$cur"
            [[ $prev == --pause ]] && mapfile -t COMPREPLY < <(compgen -W "0 10 20 50" -- "$cur")
            return ;;
    esac

    case $command in
        "") options="@EVERY_COMMAND@" ;;
@OPTIONS_BY_COMMAND@        *) options="" ;;
    esac

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    elif [[ -z $command ]]; then
        mapfile -t COMPREPLY < <(compgen -W "@COMMAND_NAMES@" -- "$cur")
    else
        case $command in
            @FOLDER_COMMANDS@)
                compopt -o filenames 2>/dev/null
                mapfile -t COMPREPLY < <(compgen -d -- "$cur") ;;
        esac
    fi
}
complete -F _tessary_cli tessary-cli
)bash";
    // The markers are replaced after the raw string is built. Table names land in case patterns
    // joined with | and in word lists joined with spaces.
    return script.replace ("@COMMANDS@", commandNames.joinIntoString ("|"))
        .replace ("@VALUE_OPTIONS@", valueOptions.joinIntoString ("|"))
        .replace ("@EVERY_COMMAND@", wordList (everyCommand))
        .replace ("@OPTIONS_BY_COMMAND@", optionsByCommand)
        .replace ("@COMMAND_NAMES@", wordList (commandNames))
        .replace ("@FOLDER_COMMANDS@", foldersWanted);
}
