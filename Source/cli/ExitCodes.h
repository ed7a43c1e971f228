#pragma once

// The command line's exit status: 0 only when every preset was handled.
enum ExitCode
{
    exitOk = 0,
    exitPresetsFailed = 1, // some presets could not be saved or sent
    exitBadArguments = 2,  // the command line was wrong (usage)
    exitNoDevice = 3,      // no instrument to talk to, or it does not answer
    exitDeviceLost = 4,    // the instrument went away or stopped answering mid-way
    exitRefused = 5,       // nothing was done: it would overwrite, mix models or was declined
    exitInterrupted = 130  // stopped by Ctrl-C
};
