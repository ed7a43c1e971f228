/*
 * Holds the fixed tables of commands, options and exit statuses, each built once as a
 * function-local static on first call and returned by reference, so entries and pointers into them
 * stay valid for the program's life. Option entries name the commands they apply to; appliesTo,
 * synopsisOptions and findOption read that list, and the option table's model choices come from
 * the device catalogue at first use.
 */
#include "CliTable.h"

#include "ExitCodes.h"
#include "core/models/DeviceCatalog.h"

#include <algorithm>

namespace CliTable
{
const char* const purpose = "list, back up and restore the presets of Delva and Halvorn synthesizers, "
                            "compare them with a folder, and find copies in folders";

const char* const streamsNote = "Progress goes to stderr (a bar on a terminal), results to stdout.";

const std::vector<CommandEntry>& commands()
{
    // Built on first call; C++ runs this initialisation once even if two threads call at the same
    // time.
    static const std::vector<CommandEntry> table{
        {Command::list, "list", nullptr, "the instruments present: name, model, stable id and firmware"},
        {Command::backup, "backup", "DIR",
         "saves every filled slot of an instrument into DIR (created if missing) as NNN_Name.syx; each "
         "file is read back and compared with what arrived. Existing files are never replaced without "
         "--force."},
        {Command::restore, "restore", "DIR",
         "sends DIR's slot-numbered presets (NNN_Name.syx) to their slots. Asks before replacing filled "
         "slots unless --yes; refuses files of another model. Each slot is read back and compared with "
         "what was sent. DIR may also be a kept change of the snapshot folder: then only slots that "
         "still hold what that change wrote are put back."},
        {Command::compare, "compare", "DIR",
         "reads every filled slot of an instrument and looks for the same preset in DIR. Prints each slot "
         "that is not saved there (with \"other name: FILE\" when DIR holds the same sound under another "
         "name), then a summary. Exit status 0 only when every filled slot has an identical file in DIR."},
        {Command::history, "history", "[show N | save N DIR]",
         "lists the changes Tessary made to the instruments, newest first, with the presets each one "
         "replaced: 'show N' lists the kept presets of change N, 'save N DIR' copies them into DIR as "
         "NNN_Name.syx (a name already taken gets a numbered one; nothing is replaced)."},
        {Command::duplicates, "duplicates", "DIR...",
         "lists the presets of the folders that hold the same sound (the same bytes without the name) as "
         "another, group by group, largest first: the same groups as Find Duplicates. KEEP says which "
         "one of each group Select All But One leaves out: the first in the order of the folders given "
         "and, within a folder, of the Library pane (slot-numbered files first) that is not damaged. Bank "
         "files are not looked at; presets of different models never share a group. Nothing is changed."},
    };
    return table;
}

// Names come in catalogue order joined by the separator, e.g. "|" for the --model value or " or "
// in an error message; no models gives an empty string.
juce::String modelNames (const juce::String& separator)
{
    juce::StringArray names;
    for (const auto& model : DeviceCatalog::getModels())
        names.add (model.info.name);
    return names.joinIntoString (separator);
}

const std::vector<OptionEntry>& options()
{
    // The --model entry keeps a raw pointer into this string's buffer, so it must be static and
    // built before the table, as its earlier declaration ensures.
    static const juce::String modelChoices = modelNames ("|");

    // An empty applies list means every command, as with --pause; inSynopsis false keeps an option
    // out of the usage lines while it stays in the table.
    static const std::vector<OptionEntry> table{
        {"--device",
         "NAME|ID",
         {Command::backup, Command::restore, Command::compare},
         "the instrument to use, by the name or stable id 'list' shows; needed when more than one is "
         "present",
         true},
        {"--model",
         modelChoices.toRawUTF8(),
         {Command::history, Command::duplicates},
         "history: only the changes made to instruments of this model; duplicates: only presets of this "
         "model",
         true},
        {"--no-prefix", nullptr, {Command::backup}, "backup: file names without the slot number", true},
        {"--force", nullptr, {Command::backup}, "backup: replace files that already exist in DIR", true},
        {"--yes", nullptr, {Command::restore}, "restore: replace filled slots without asking", true},
        {"--no-verify",
         nullptr,
         {Command::restore},
         "restore: do not read slots back after storing them",
         true},
        {"--loose",
         nullptr,
         {Command::compare},
         "compare: a preset saved under another name counts as saved",
         true},
        {"--json",
         nullptr,
         {Command::compare, Command::duplicates},
         "compare, duplicates: print the result as one JSON object",
         true},
        {"--pause",
         "MS",
         {},
         "wait MS milliseconds (0 to 1000) between two messages sent, for MIDI interfaces that lose "
         "SysEx sent too fast; 10 to 50 is usually enough",
         false},
        {"--verbose", nullptr, {}, "print every MIDI message sent and received to stderr", false},
        {"--demo", nullptr, {}, "use simulated instruments instead of the MIDI ports", true},
        {"--help", nullptr, {}, "show this help and exit (also -h and 'help')", false},
    };
    return table;
}

const std::vector<ExitEntry>& exitStatuses()
{
    // The codes come from ExitCodes.h; this table only pairs each with its meaning, in the order
    // listed.
    static const std::vector<ExitEntry> table{
        {exitOk, "every preset handled"},
        {exitPresetsFailed, "some presets failed (compare: not all saved)"},
        {exitBadArguments, "bad arguments"},
        {exitNoDevice, "no device"},
        {exitDeviceLost, "device went away"},
        {exitRefused, "refused (nothing done)"},
        {exitInterrupted, "interrupted"},
    };
    return table;
}

// A linear scan comparing the whole name exactly, so "--dev" or "--DEVICE" finds nothing and gives
// nullptr.
const OptionEntry* findOption (const juce::String& name)
{
    for (const auto& option : options())
        if (name == option.name)
            return &option;
    return nullptr;
}

// Example: --json lists compare and duplicates, so it does not apply to restore; --verbose lists
// nothing and so applies to every command.
bool appliesTo (const OptionEntry& option, Command command)
{
    return option.applies.empty() ||
           std::find (option.applies.begin(), option.applies.end(), command) != option.applies.end();
}

// Example: for backup this gives --device, --no-prefix, --force and --demo; --pause and --verbose
// apply too but are left out by inSynopsis.
std::vector<const OptionEntry*> synopsisOptions (Command command)
{
    std::vector<const OptionEntry*> shown;
    for (const auto& option : options())
        if (option.inSynopsis && appliesTo (option, command))
            shown.push_back (&option);
    return shown;
}
} // namespace CliTable
