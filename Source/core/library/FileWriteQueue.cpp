/*
 * Runs queued file writes on one writer thread, in batches. add and addMarker append entries under
 * the lock and wake run, which takes up to kMostPerBatch entries, drops the lock and hands them to
 * writeBatch. writeBatch gives each file's data to a PendingFile, syncs the written ones together,
 * then places each in queue order. Ends wait in unreported until syncFolders has synced the
 * folders written to, and are then reported in order. finish waits for an empty queue with busy
 * cleared.
 */
#include "core/library/FileWriteQueue.h"

#include <optional>
#include <utility>
#include <vector>

namespace
{
// Files open at once in one batch.
constexpr size_t kMostPerBatch = 64;

// Renames that may wait for their folder's sync while the writer stays busy.
constexpr int kPlacedPerFolderSync = 32;

// Targets and folders are keyed by their full path name.
juce::String keyOf (const juce::File& file)
{
    return file.getFullPathName();
}
} // namespace

// writer is the last member, so every other member is built before run starts on the new thread.
FileWriteQueue::FileWriteQueue (Rules rulesToUse)
    : rules (std::move (rulesToUse))
    , writer ([this] { run(); })
{
}

FileWriteQueue::~FileWriteQueue()
{
    // finish comes first, so every queued write ends and is reported before the writer is told to
    // close.
    finish();
    {
        const std::lock_guard<std::mutex> guard (lock);
        closing = true;
    }
    changed.notify_all();
    writer.join();
}

void FileWriteQueue::add (Write write)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // pending is a multiset: two queued writes to one file give two entries and end removes
        // one, so isPending stays true until the last of them ends.
        pending.insert (keyOf (write.target));
        queue.push_back ({std::move (write), false});
    }
    changed.notify_all();
}

void FileWriteQueue::addMarker (Done done)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // A marker has no target or data; only its done call matters, and it never touches
        // pending.
        queue.push_back ({Write{{}, {}, {}, std::move (done)}, true});
    }
    changed.notify_all();
}

bool FileWriteQueue::isPending (const juce::File& target) const
{
    const std::lock_guard<std::mutex> guard (lock);
    return pending.count (keyOf (target)) > 0;
}

void FileWriteQueue::finish()
{
    std::unique_lock<std::mutex> guard (lock);
    changed.wait (guard, [this] { return queue.empty() && !busy; });
}

void FileWriteQueue::run()
{
    std::unique_lock<std::mutex> guard (lock);
    for (;;)
    {
        // closing ends the thread only once the queue is empty, which the destructor's finish
        // ensures.
        changed.wait (guard, [this] { return !queue.empty() || closing; });
        if (queue.empty())
            return;

        busy = true;
        std::deque<Entry> batch;
        while (!queue.empty() && batch.size() < kMostPerBatch)
        {
            batch.push_back (std::move (queue.front()));
            queue.pop_front();
        }

        // The lock is released while writing, so add, isPending and finish do not wait on the
        // disk.
        guard.unlock();
        writeBatch (batch);
        // Nothing waiting: the folders are synced now rather than when the next file arrives.
        const auto idle = [this]
        {
            const std::lock_guard<std::mutex> g (lock);
            return queue.empty();
        }();
        // While writes keep arriving, the folder sync, and with it every done call, waits until 32
        // files have been placed since the last sync.
        if (idle || placedSinceSync >= kPlacedPerFolderSync)
            syncFolders();
        guard.lock();

        // busy is cleared only when nothing arrived during the write; that pass then also synced
        // the folders, so finish wakes with everything reported.
        if (queue.empty())
        {
            busy = false;
            changed.notify_all();
        }
    }
}

bool FileWriteQueue::dropping()
{
    return (rules.dropAfterFailure && failed) || (rules.shouldStop && rules.shouldStop());
}

void FileWriteQueue::writeBatch (std::deque<Entry>& batch)
{
    // One slot per batch entry, left empty for markers and when dropping; toSync points into these
    // slots, and the vector is not resized after this.
    std::vector<std::optional<PendingFile>> files (batch.size());
    std::vector<PendingFile*> toSync;
    if (!dropping())
        for (size_t i = 0; i < batch.size(); ++i)
            if (!batch[i].marker)
            {
                const auto& write = batch[i].write;
                files[i].emplace (write.target, write.data.getData(), write.data.getSize());
                if (files[i]->isWritten())
                    toSync.push_back (&*files[i]);
            }
    syncTogether (toSync);

    for (size_t i = 0; i < batch.size(); ++i)
    {
        auto& entry = batch[i];
        // A copy, because a Placing rule may change it to the name the file took.
        auto file = entry.write.target;
        // Checked per entry, so a stop or a failure earlier in the batch drops every entry behind
        // it, markers included.
        if (dropping())
        {
            endAfterSync (entry, End::dropped, file);
            continue;
        }
        if (entry.marker)
        {
            endAfterSync (entry, End::placed, file);
            continue;
        }

        auto& pendingFile = files[i];
        // Placed needs a PendingFile that exists and reports itself synced, then a placing rule or
        // putInPlace that succeeds.
        const auto placed =
            pendingFile.has_value() && pendingFile->isSynced() &&
            (entry.write.place ? entry.write.place (*pendingFile, file) : pendingFile->putInPlace());
        if (!placed)
        {
            // Nothing here clears failed, so with dropAfterFailure every later entry is dropped.
            failed = true;
            endAfterSync (entry, End::failed, file);
            continue;
        }

        unsyncedFolders.insert (keyOf (file.getParentDirectory()));
        ++placedSinceSync;
        endAfterSync (entry, End::placed, file);
    }
}

void FileWriteQueue::end (Entry& entry, End how, const juce::File& file)
{
    // done runs before the target leaves pending, so isPending still reports this file inside
    // done; the lock is not held during done.
    if (entry.write.done)
        entry.write.done (how, file);

    if (entry.marker)
        return;
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = pending.find (keyOf (entry.write.target));
    if (found != pending.end())
        pending.erase (found);
}

void FileWriteQueue::endAfterSync (Entry& entry, End how, const juce::File& file)
{
    // Only recorded here; syncFolders reports it, so no done call runs before the folder holding
    // the file is synced.
    unreported.push_back ({std::move (entry), how, file});
}

void FileWriteQueue::syncFolders()
{
    std::set<juce::String> notSynced;
    for (const auto& folder : unsyncedFolders)
        if (!syncFolder (juce::File (folder)))
            notSynced.insert (folder);
    unsyncedFolders.clear();

    // exchange empties unreported first, then every recorded end is reported in queue order.
    for (auto& ended : std::exchange (unreported, {}))
    {
        // Markers and ends already failed or dropped keep their result; only a placed file whose
        // folder failed to sync is downgraded.
        if (ended.how == End::placed && !ended.entry.marker &&
            notSynced.count (keyOf (ended.file.getParentDirectory())) > 0)
        {
            failed = true;
            ended.how = End::failed;
        }
        end (ended.entry, ended.how, ended.file);
    }
    placedSinceSync = 0;
}
