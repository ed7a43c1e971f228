#pragma once

#include "CliArguments.h"
#include "ExitCodes.h"
#include "core/history/SnapshotStore.h"
#include "core/models/DeviceRecords.h"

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
int runCompare (const CliOptions& options, const CliStreams& streams);
// Reads only the snapshot folder: no instrument is needed.
int runHistory (const CliOptions& options, const CliStreams& streams);
// Reads only the folders given: no instrument is needed.
int runDuplicates (const CliOptions& options, const CliStreams& streams);

// restore of a folder that is a change kept in the snapshot folder: only slots that still hold
// exactly what that change wrote are put back, as Undo does.
int restoreKeptChange (const CliOptions& options, const CliStreams& streams, const DeviceModel& model,
                       const SnapshotStore::Change& change);
