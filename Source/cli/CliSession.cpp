/*
 * Turns the command line's device choice into a connected instrument: chooseDevice picks from the
 * present ones, then connectWithNames opens the ports, asks for the firmware and loads the slot
 * names, stopping with a printed error and exitNoDevice at the first step that fails. Callers run
 * them in that order and check exitCode before using the device; the two list helpers shorten long
 * lists for one-line messages.
 */
#include "CliSession.h"

#include "CliDevices.h"
#include "CliOutput.h"

ChosenDevice chooseDevice (const CliOptions& options, const CliStreams& streams)
{
    const auto present = CliDevices::findPresent();
    const auto choice = CliDevices::choose (present, options.device);
    if (choice.device == nullptr)
    {
        printError (streams.err, choice.error);
        // An ambiguous choice is the user's to correct, so it exits as bad arguments; otherwise no
        // instrument was found.
        return {{}, choice.ambiguous ? exitBadArguments : exitNoDevice};
    }
    return {*choice.device, exitOk};
}

// --pause is checked against the command line's limit, so it must be the one the device enforces.
static_assert (CliOptions::maxPauseMs == MidiDevice::maxMessagePauseMs);

CliSession connectWithNames (const DeviceModel& model, const CliStreams& streams, int pauseMs)
{
    CliSession session;
    session.device = CliDevices::open (model, pauseMs);
    if (session.device == nullptr)
    {
        printError (streams.err, "can't open the ports of " + model.info.name + " - try replugging it");
        session.exitCode = exitNoDevice;
        return session;
    }
    // The window asks for the firmware first too: an instrument still starting up answers it
    // before it answers anything else.
    if (CliDevices::askFirmware (*session.device).isEmpty())
    {
        printError (streams.err, model.info.name + " does not answer - check it is switched on" +
                                     ", or whether another program is using the port");
        // Resetting leaves the caller a null device, with only the exit code to act on.
        session.device.reset();
        session.exitCode = exitNoDevice;
        return session;
    }
    const auto names = CliDevices::loadNames (*session.device);
    if (names != CliDevices::NamesLoad::loaded)
    {
        // Slots missing from the list would be overwritten unasked, or missed by a backup.
        printError (streams.err, names == CliDevices::NamesLoad::incomplete
                                     ? "the slot names of " + model.info.name +
                                           " arrived incomplete - nothing was done; try again"
                                     : model.info.name + " does not answer - check it is switched on");
        session.device.reset();
        session.exitCode = exitNoDevice;
    }
    return session;
}

juce::String shortSlotList (const juce::Array<int>& slots, int shown)
{
    juce::StringArray listed;
    for (int i = 0; i < juce::jmin (shown, slots.size()); ++i)
        listed.add (juce::String (slots[i]));
    auto text = listed.joinIntoString (", ");
    // Example: 15 slots with shown 8 list the first 8 and end with " and 7 more"; an empty array
    // gives an empty string.
    if (slots.size() > shown)
        text << " and " << (slots.size() - shown) << " more";
    return text;
}

juce::String shortNameList (const juce::StringArray& names, int shown)
{
    juce::StringArray listed;
    for (int i = 0; i < juce::jmin (shown, names.size()); ++i)
        listed.add (names[i]);
    auto text = listed.joinIntoString (", ");
    // Unlike shortSlotList, names beyond shown become ", ..." without a count.
    if (names.size() > shown)
        text << ", ...";
    return text;
}
