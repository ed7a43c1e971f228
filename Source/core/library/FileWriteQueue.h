#pragma once

#include "core/library/SafeFileWrite.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

// Puts files in place on a thread of its own, so that a job can ask the instrument for the next
// preset while the disk takes the last one. What has queued up meanwhile is written as one batch:
// every file synced (together), then renamed into place in order, and the folder synced once per
// batch instead of once per file. Each write ends in its `done` call, on the writer's thread, in
// the order the writes were added. Nothing is written after finish() has returned.
class FileWriteQueue
{
public:
    enum class End
    {
        placed,  // the file is whole under its name, and its folder synced
        failed,  // nothing written (what the target held is untouched), or its folder could not be
                 // synced: a crash might lose its name, so it does not count as saved
        dropped, // not written because of a stop or an earlier failure
    };

    // How a synced file takes its name: putInPlace, or another rule (the bin for what it
    // replaces). False when it could not be placed; `file` is set to the name it took, or last
    // tried.
    using Placing = std::function<bool (PendingFile&, juce::File& file)>;
    using Done = std::function<void (End, const juce::File&)>;

    struct Write
    {
        juce::File target;
        juce::MemoryBlock data;
        Placing place; // putInPlace when not set
        Done done;
    };

    struct Rules
    {
        // Checked before each file is put in place: once true, the rest is dropped.
        std::function<bool()> shouldStop;
        // After a failed write the ones queued behind it are dropped, not written.
        bool dropAfterFailure = false;
    };

    explicit FileWriteQueue (Rules rules);
    ~FileWriteQueue();

    FileWriteQueue (const FileWriteQueue&) = delete;
    FileWriteQueue& operator= (const FileWriteQueue&) = delete;

    void add (Write write);
    // A step with nothing to write, reported in its place in the order (its done call says placed
    // when it was reached, dropped when not).
    void addMarker (Done done);

    // Whether a write to this file is queued or under way: the file is as good as there.
    bool isPending (const juce::File& target) const;
    bool hasFailed() const { return failed; }

    // Waits until every queued write has ended and the folders written to are synced.
    void finish();

private:
    struct Entry
    {
        Write write;
        bool marker = false;
    };

    void run();
    void writeBatch (std::deque<Entry>& batch);
    void end (Entry& entry, End how, const juce::File& file);
    void endAfterSync (Entry& entry, End how, const juce::File& file);
    bool dropping();
    void syncFolders();

    const Rules rules;
    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<Entry> queue;
    std::multiset<juce::String> pending;
    std::set<juce::String> unsyncedFolders; // writer thread only
    // Ends not yet reported, in order: a file counts as placed only once its folder is synced.
    struct Ended
    {
        Entry entry;
        End how;
        juce::File file;
    };
    std::vector<Ended> unreported; // writer thread only
    int placedSinceSync = 0;       // writer thread only
    bool busy = false;
    bool closing = false;
    std::atomic<bool> failed{false};
    std::thread writer;
};
