#pragma once

// Processes of this machine, as the temporary files of safe writes name their writer.
namespace Processes
{
// The id of this process.
int currentId();

// Whether a process with this id runs (also when it belongs to another user).
bool isRunning (int id);
} // namespace Processes
