#pragma once

#include "CliArguments.h"
#include "ExitCodes.h"

#include <cstdio>

// The commands. Results go to `out`, progress, questions and errors to `err`; each returns the
// exit status.
struct CliStreams
{
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    std::FILE* in = stdin;
};

int runList (const CliOptions& options, const CliStreams& streams);
int runBackup (const CliOptions& options, const CliStreams& streams);
int runRestore (const CliOptions& options, const CliStreams& streams);
