#pragma once

#include <juce_core/juce_core.h>

// The command line, checked before anything is touched.
struct CliOptions
{
    enum class Command
    {
        help,
        list,
        backup,
        restore,
        compare,
        history,
        duplicates
    };

    // What `history` does: list the changes, show one change's kept presets, or save them.
    enum class HistoryAction
    {
        list,
        show,
        save
    };

    Command command = Command::help;
    bool demo = false;
    bool force = false;    // backup: replace existing files
    bool noPrefix = false; // backup: file names without "NNN_"
    bool yes = false;      // restore: overwrite filled slots without asking
    bool noVerify = false; // restore: a store counts when acknowledged, without reading the slot back
    bool verbose = false;  // every MIDI message sent and received is printed to stderr
    int pauseMs = 0;       // the least time between two messages sent
    bool loose = false;    // compare: a preset saved under another name counts as saved
    bool json = false;     // compare: the result as one JSON object
    juce::String device;   // name or stable id; empty: the only one present
    juce::String folder;   // as given

    static constexpr int maxPauseMs = 1000;
    juce::String model; // history: "Halvorn" or "Delva"; empty: every model
    HistoryAction historyAction = HistoryAction::list;
    int changeNumber = 0; // history show/save: 1 is the newest change listed

    juce::StringArray folders; // duplicates: every folder given, in order
};
