#pragma once

// The crash soak's kill at a file-system call: once armed, the process ends with SIGKILL just as
// it makes its Nth call that changes files (a write to a file, a sync, a rename, a link, an
// unlink, a folder made or removed), before the call takes effect. The calls are taken over by
// definitions in this program, which the program's own code and libraries link to; each passes on
// to the system's.
namespace FileCallKill
{
// Counts calls from now on; the Nth ends the process (0: counts without ending it).
void arm (int killAtCall);
// Calls counted since arm.
int calls();

// While one exists on a thread, that thread's calls are not counted: the soak's own bookkeeping
// (the instrument's memory kept on disk) is not the program's.
class Uncounted
{
public:
    Uncounted();
    ~Uncounted();
    Uncounted (const Uncounted&) = delete;
    Uncounted& operator= (const Uncounted&) = delete;
};
} // namespace FileCallKill
