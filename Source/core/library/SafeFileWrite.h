#pragma once

#include "core/platform/FileOps.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Replaces a file's contents all or nothing. The data goes to a temporary file in the target's
// folder, every write is checked, the file is flushed to disk and its size verified, and only
// then is it renamed over the target. On any failure (full disk, missing or read-only folder, the
// target being a folder) the result is false, the target is untouched and the temporary file is
// gone. Temporary names never end in ".syx", so a library scan never lists them.
bool writeFileSafely (const juce::File& target, const void* data, size_t size);
bool writeFileSafely (const juce::File& target, const juce::MemoryBlock& data);

// The same, running `beforeReplacing` once the new data is complete on disk and before it takes
// the target's name; when that returns false nothing is replaced and the result is false.
bool writeFileSafely (const juce::File& target, const void* data, size_t size,
                      const std::function<bool()>& beforeReplacing);

// How a file meant to be new took its name.
enum class NewFile
{
    written,   // whole on disk under the name, its folder synced
    nameTaken, // another file took the name meanwhile: it is untouched and nothing was written
    failed     // the write failed: nothing was written
};

// Writes a file under a name that was free when the caller chose it, never replacing what another
// program or window put there since: the name is taken atomically or not at all.
NewFile writeNewFileSafely (const juce::File& target, const void* data, size_t size);

// The steps of writeFileSafely, for writing many files at far less cost: the data of each goes to
// its temporary file, all of them are flushed together, each is renamed into place, and their
// folder is synced once after the last. A file renamed into place is whole on disk; until its
// folder is synced a crash may only lose the new name, never leave a short or empty file.
class PendingFile
{
public:
    // Writes the data to a fresh temporary file beside `target`; isWritten() tells whether that
    // worked. Nothing is flushed yet.
    PendingFile (const juce::File& target, const void* data, size_t size);
    // A temporary file never put in place is removed.
    ~PendingFile();

    PendingFile (PendingFile&& other) noexcept;
    PendingFile& operator= (PendingFile&&) = delete;
    PendingFile (const PendingFile&) = delete;
    PendingFile& operator= (const PendingFile&) = delete;

    const juce::File& getTarget() const { return target; }
    bool isWritten() const { return written; }

    // Flushes the data to disk and checks its size. False when that failed or nothing was written;
    // once it worked, later calls cost nothing.
    bool sync();
    bool isSynced() const { return synced; }

    // Renames the synced file to `name` (a file in the target's folder; the target itself unless
    // given), running `beforeReplacing` first as writeFileSafely does. The folder is not synced.
    bool putInPlace (const std::function<bool()>& beforeReplacing = {});
    bool putInPlaceAs (const juce::File& name, const std::function<bool()>& beforeReplacing = {});

    // Gives the synced file the name `name` (in the target's folder) only while no file has it:
    // a file that appeared there meanwhile is never replaced. The folder is not synced.
    NewFile putInPlaceAsNew (const juce::File& name);

    // Puts the file in place without flushing it first, for a copy whose data is also kept
    // durably elsewhere: a crash may leave it short or empty, never a half-written file under an
    // older name. False when it was not written whole.
    bool putInPlaceUnsynced();

    // Removes the temporary file; nothing is put in place.
    void discard();

private:
    friend bool writeFileSafely (const juce::File&, const void*, size_t, const std::function<bool()>&);
    friend NewFile writeNewFileSafely (const juce::File&, const void*, size_t);
    bool flush (bool withMetadata);

    juce::File target;
    std::string temporaryPath;
    FileOps::Handle file = FileOps::noHandle;
    size_t size = 0;
    bool written = false;
    bool synced = false;
    bool placed = false;
};

// Flushes every file, several at a time: the file system then commits them together instead of
// one after another. Each file's own sync() tells whether it worked.
void syncTogether (const std::vector<PendingFile*>& files);

// Makes the entries of a folder (new files, renames, new folders) durable; false when the system
// could not, so that nothing is reported as kept or saved on its strength.
bool syncFolder (const juce::File& folder);

// Tests: folder syncs for which `fails` returns true fail as a full or broken disk would make
// them; an empty function ends this.
void setFolderSyncFault (std::function<bool (const juce::File&)> fails);
