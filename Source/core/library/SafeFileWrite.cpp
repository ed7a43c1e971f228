/*
 * Writes files all or nothing through a temporary sibling. PendingFile writes the data to a
 * freshly created temporary file in the target's folder; flush or sync forces it to disk and
 * checks its size; a putInPlace call renames it to its name, and the folder is synced after that.
 * writeFileSafely and writeNewFileSafely run these steps for one file, while syncTogether runs the
 * sync step for many files on several threads. Once the placed flag is set, discard and the
 * destructor leave the temporary path alone and no further placing is possible. A test hook can
 * make folder syncs fail.
 */
#include "core/library/SafeFileWrite.h"

#include "core/platform/FileOps.h"
#include "core/platform/Processes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace
{
// A new name is tried only when the last one was taken, up to this many times.
constexpr int kNameAttempts = 16;

// Flushes in flight at once in syncTogether: enough for the file system to gather them into one
// commit, few enough to leave a small machine alone.
constexpr size_t kSyncsInFlight = 16;

// A fresh, exclusive file in `folder`; noHandle when none can be created.
FileOps::Handle createTemporaryFile (const std::string& folder, std::string& path)
{
    // The counter keeps names within one process apart and the process id keeps processes apart.
    // The clock ticks, masked to 24 bits, vary between runs that reuse an id.
    static std::atomic<unsigned int> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();

    for (int attempt = 0; attempt < kNameAttempts; ++attempt)
    {
        path = FileOps::join (folder, ".tessary-" + std::to_string (Processes::currentId()) + "-" +
                                          std::to_string (counter++) + "-" +
                                          std::to_string (ticks & 0xffffff) + ".tmp");

        bool nameTaken = false;
        const auto file = FileOps::createNew (path, nameTaken);

        // Any failure other than a taken name, such as a missing or read-only folder, ends the
        // search, since another name would fail the same way.
        if (file != FileOps::noHandle || !nameTaken)
            return file;
    }

    return FileOps::noHandle;
}
} // namespace

PendingFile::PendingFile (const juce::File& targetToWrite, const void* data, size_t sizeToWrite)
    : target (targetToWrite)
    , size (sizeToWrite)
{
    // A default File, or null data with a nonzero size, leaves the object unwritten and without a
    // handle, so every later step returns false.
    if (target == juce::File() || (data == nullptr && size > 0))
        return;

    file = createTemporaryFile (target.getParentDirectory().getFullPathName().toStdString(), temporaryPath);
    if (file == FileOps::noHandle)
        return;

    FileOps::keepModeOf (target.getFullPathName().toStdString(), file);
    written = FileOps::writeAll (file, static_cast<const unsigned char*> (data), size);
}

// The moved-from object is left with no handle and with placed set, so its destructor neither
// closes nor removes the temporary file now owned here.
PendingFile::PendingFile (PendingFile&& other) noexcept
    : target (std::move (other.target))
    , temporaryPath (std::move (other.temporaryPath))
    , file (std::exchange (other.file, FileOps::noHandle))
    , size (other.size)
    , written (other.written)
    , synced (other.synced)
    , placed (std::exchange (other.placed, true))
{
}

PendingFile::~PendingFile()
{
    discard();
}

bool PendingFile::flush (bool withMetadata)
{
    if (synced)
        return true;
    if (file == FileOps::noHandle)
        return false;

    // The size check catches a file whose length on disk differs from `size`.
    auto ok = written && FileOps::flush (file, withMetadata) && FileOps::hasSize (file, size);
    // The handle is closed whatever happened, and a failed close fails the flush as well. synced
    // is set only when every step worked, so a failed flush is not retried cheaply.
    ok = FileOps::close (std::exchange (file, FileOps::noHandle)) && ok;
    synced = ok;
    return ok;
}

bool PendingFile::sync()
{
    // The data and the size it needs to be read back are what must survive; the times need not.
    return flush (false);
}

bool PendingFile::putInPlace (const std::function<bool()>& beforeReplacing)
{
    return putInPlaceAs (target, beforeReplacing);
}

bool PendingFile::putInPlaceAs (const juce::File& name, const std::function<bool()>& beforeReplacing)
{
    // Only a synced file that is not yet placed may be renamed, and only to a name in the target's
    // folder.
    if (placed || !synced || name.getParentDirectory() != target.getParentDirectory())
        return false;
    // The hook runs once the data is durable. If it refuses, both the temporary file and whatever
    // holds `name` stay as they are, and the temporary file is removed later by discard.
    if (beforeReplacing && !beforeReplacing())
        return false;
    if (FileOps::replace (temporaryPath, name.getFullPathName().toStdString()) != FileOps::Outcome::done)
        return false;
    placed = true;
    return true;
}

NewFile PendingFile::putInPlaceAsNew (const juce::File& name)
{
    if (placed || !synced || name.getParentDirectory() != target.getParentDirectory())
        return NewFile::failed;
    // Unlike replace, this reports nameTaken when a file appeared under the name, and that file is
    // left untouched.
    const auto outcome = FileOps::placeWithoutReplacing (temporaryPath, name.getFullPathName().toStdString());
    if (outcome != FileOps::Outcome::done)
        return outcome == FileOps::Outcome::nameTaken ? NewFile::nameTaken : NewFile::failed;
    placed = true;
    return NewFile::written;
}

bool PendingFile::putInPlaceUnsynced()
{
    if (placed || file == FileOps::noHandle)
        return false;
    // The size is still checked, but nothing is flushed before the rename.
    auto ok = written && FileOps::hasSize (file, size);
    ok = FileOps::close (std::exchange (file, FileOps::noHandle)) && ok;
    if (!ok ||
        FileOps::replace (temporaryPath, target.getFullPathName().toStdString()) != FileOps::Outcome::done)
        return false;
    placed = true;
    return true;
}

void PendingFile::discard()
{
    if (file != FileOps::noHandle)
        FileOps::close (std::exchange (file, FileOps::noHandle));
    if (!placed && !temporaryPath.empty())
        FileOps::remove (temporaryPath);
    // Setting placed makes a later discard, such as the destructor's, do nothing, and makes every
    // later putInPlace call fail.
    placed = true;
}

void syncTogether (const std::vector<PendingFile*>& files)
{
    std::atomic<size_t> next{0};
    const auto work = [&]
    {
        // Each thread claims the next index atomically, so every file is synced once whatever the
        // number of threads.
        for (auto i = next++; i < files.size(); i = next++)
            files[i]->sync();
    };

    std::vector<std::thread> helpers;
    // The calling thread is one of the workers, so there is one helper fewer than min(files, 16).
    // For example, 40 files give 15 helpers, while 1 file or 0 files give none.
    const auto extra = std::min (files.size(), kSyncsInFlight) - std::min<size_t> (files.size(), 1);
    for (size_t i = 0; i < extra; ++i)
        helpers.emplace_back (work);
    work();
    for (auto& helper : helpers)
        helper.join();
}

namespace
{
std::function<bool (const juce::File&)>& folderSyncFault()
{
    static std::function<bool (const juce::File&)> fault;
    return fault;
}
} // namespace

void setFolderSyncFault (std::function<bool (const juce::File&)> fails)
{
    folderSyncFault() = std::move (fails);
}

bool syncFolder (const juce::File& folder)
{
    // The test hook is asked first; when it returns true the real sync is skipped.
    if (const auto& fault = folderSyncFault(); fault != nullptr && fault (folder))
        return false;

    return FileOps::syncFolder (folder.getFullPathName().toStdString());
}

bool writeFileSafely (const juce::File& target, const void* data, size_t size)
{
    return writeFileSafely (target, data, size, {});
}

bool writeFileSafely (const juce::File& target, const void* data, size_t size,
                      const std::function<bool()>& beforeReplacing)
{
    PendingFile file (target, data, size);
    // A single file gets the full flush with metadata, where sync() leaves the metadata out.
    if (!file.flush (true) || !file.putInPlace (beforeReplacing))
        return false;

    // Saved only once its name is durable too.
    return syncFolder (target.getParentDirectory());
}

NewFile writeNewFileSafely (const juce::File& target, const void* data, size_t size)
{
    PendingFile file (target, data, size);
    if (!file.flush (true))
        return NewFile::failed;
    const auto placed = file.putInPlaceAsNew (target);
    if (placed != NewFile::written)
        return placed;
    // A failed folder sync reports failed even though the file already has its name, so nothing is
    // reported saved until the name is durable.
    return syncFolder (target.getParentDirectory()) ? NewFile::written : NewFile::failed;
}

bool writeFileSafely (const juce::File& target, const juce::MemoryBlock& data)
{
    return writeFileSafely (target, data.getData(), data.getSize());
}
