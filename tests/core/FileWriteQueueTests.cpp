// The writer that overlaps a job's file writes with the next requests to the instrument: writes end
// in order, a queued file counts as there, a stop or a failure drops what follows and leaves
// nothing half-written behind.
#include "TempFolder.h"
#include "WaitFor.h"

#include "core/library/FileWriteQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace
{
using End = FileWriteQueue::End;

juce::MemoryBlock bytes (const juce::String& text)
{
    return {text.toRawUTF8(), text.getNumBytesAsUTF8()};
}

// Every entry of a folder, hidden ones (temporary files) included, sorted.
juce::StringArray entriesOf (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (entry.getFileName());
    names.sort (false);
    return names;
}

// How each write ended, in the order the queue reported it.
class Ends
{
public:
    FileWriteQueue::Done recorder (const juce::String& name, std::function<void()> then = {})
    {
        return [this, name, then] (End end, const juce::File&)
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                ends.emplace_back (name, end);
            }
            if (then)
                then();
        };
    }

    std::vector<std::pair<juce::String, End>> get() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return ends;
    }

private:
    mutable std::mutex lock;
    std::vector<std::pair<juce::String, End>> ends;
};
} // namespace

// The first write is held in its report while the second waits behind it: the second counts as
// pending until it is reported, and is reported once the first lets go.
TEST (FileWriteQueue, AQueuedFileIsPendingUntilItIsInPlace)
{
    TempFolder folder;
    Ends ends;
    std::atomic<bool> holding{false}, release{false};
    FileWriteQueue queue ({{}, false});

    queue.add ({folder / "A.syx",
                bytes ("first"),
                {},
                ends.recorder ("A",
                               [&]
                               {
                                   holding = true;
                                   waitFor ([&] { return release.load(); });
                               })});
    queue.add ({folder / "B.syx", bytes ("second"), {}, ends.recorder ("B")});

    ASSERT_TRUE (waitFor ([&] { return holding.load(); }));
    EXPECT_EQ ((folder / "A.syx").loadFileAsString(), "first");
    EXPECT_TRUE (queue.isPending (folder / "B.syx"));
    EXPECT_FALSE (queue.isPending (folder / "C.syx"));

    release = true;
    queue.finish();
    EXPECT_FALSE (queue.isPending (folder / "B.syx"));
    EXPECT_EQ ((folder / "B.syx").loadFileAsString(), "second");
    const std::vector<std::pair<juce::String, End>> expected{{"A", End::placed}, {"B", End::placed}};
    EXPECT_EQ (ends.get(), expected);
    EXPECT_EQ (entriesOf (folder.get()), juce::StringArray ("A.syx", "B.syx")) << "no temporary file left";
}

// A stop once the first write is done, or a failed second write (a folder in the way of its name):
// what follows is dropped or written as the rules say, and no temporary file stays.
TEST (FileWriteQueue, AStopOrAFailureDropsWhatFollows)
{
    struct Case
    {
        const char* what;
        bool stopAfterFirst;
        bool dropAfterFailure;
        std::vector<End> expected; // A, B (a folder's name), C, marker
    };
    const Case cases[] = {
        {"stopped after the first", true, true, {End::placed, End::dropped, End::dropped, End::dropped}},
        {"failure drops the rest", false, true, {End::placed, End::failed, End::dropped, End::dropped}},
        {"failure goes on", false, false, {End::placed, End::failed, End::placed, End::placed}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempFolder folder;
        ASSERT_TRUE ((folder / "B.syx").createDirectory().wasOk());
        Ends ends;
        std::atomic<bool> stop{false};
        {
            FileWriteQueue queue ({[&] { return stop.load(); }, c.dropAfterFailure});
            queue.add ({folder / "A.syx", bytes ("a"), {}, ends.recorder ("A")});
            if (c.stopAfterFirst)
            {
                queue.finish();
                stop = true;
            }
            queue.add ({folder / "B.syx", bytes ("b"), {}, ends.recorder ("B")});
            queue.add ({folder / "C.syx", bytes ("c"), {}, ends.recorder ("C")});
            queue.addMarker (ends.recorder ("marker"));
            queue.finish();
            EXPECT_EQ (queue.hasFailed(), !c.stopAfterFirst);
        }

        const auto reported = ends.get();
        ASSERT_EQ (reported.size(), 4u);
        for (size_t i = 0; i < reported.size(); ++i)
            EXPECT_EQ (reported[i].second, c.expected[i]) << reported[i].first;

        const auto cWritten = c.expected[2] == End::placed;
        EXPECT_EQ ((folder / "A.syx").loadFileAsString(), "a");
        EXPECT_TRUE ((folder / "B.syx").isDirectory());
        EXPECT_EQ ((folder / "C.syx").existsAsFile(), cWritten);
        EXPECT_EQ (entriesOf (folder.get()), cWritten ? juce::StringArray ("A.syx", "B.syx", "C.syx")
                                                      : juce::StringArray ("A.syx", "B.syx"))
            << "no temporary file left";
    }
}

// A placing rule decides the name a file takes; a refusal fails the write and keeps what was there.
TEST (FileWriteQueue, APlacingRuleChoosesTheNameOrRefuses)
{
    TempFolder folder;
    ASSERT_TRUE ((folder / "Kept.syx").replaceWithText ("mine"));
    std::vector<juce::File> ended;
    std::mutex lock;
    const auto record = [&] (End end, const juce::File& file)
    {
        const std::lock_guard<std::mutex> guard (lock);
        ended.push_back (end == End::placed ? file : juce::File());
    };

    FileWriteQueue queue ({{}, false});
    queue.add ({folder / "Kept.syx", bytes ("new"),
                [] (PendingFile& file, juce::File& placedAs)
                {
                    placedAs = file.getTarget().getSiblingFile ("Kept(2).syx");
                    return file.putInPlaceAs (placedAs);
                },
                record});
    queue.add (
        {folder / "Kept.syx", bytes ("refused"), [] (PendingFile&, juce::File&) { return false; }, record});
    queue.finish();

    ASSERT_EQ (ended.size(), 2u);
    EXPECT_EQ (ended[0], folder / "Kept(2).syx");
    EXPECT_EQ (ended[1], juce::File());
    EXPECT_EQ ((folder / "Kept.syx").loadFileAsString(), "mine");
    EXPECT_EQ ((folder / "Kept(2).syx").loadFileAsString(), "new");
    EXPECT_EQ (entriesOf (folder.get()), juce::StringArray ("Kept(2).syx", "Kept.syx"));
}

// A file counts as saved only once its folder is synced: without that a crash may lose its name.
// When the folder cannot be synced the write ends failed, and with the rule to drop after a
// failure the rest is dropped.
TEST (FileWriteQueue, AFileIsReportedSavedOnlyOnceItsFolderIsSynced)
{
    TempFolder folder;
    Ends ends;
    setFolderSyncFault ([&] (const juce::File& synced) { return synced == folder.get(); });
    {
        FileWriteQueue queue ({{}, true});
        queue.add ({folder / "A.syx", bytes ("first"), {}, ends.recorder ("A")});
        queue.finish();
        queue.add ({folder / "B.syx", bytes ("second"), {}, ends.recorder ("B")});
        queue.finish();
        EXPECT_TRUE (queue.hasFailed());
    }
    setFolderSyncFault ({});

    const std::vector<std::pair<juce::String, End>> expected{{"A", End::failed}, {"B", End::dropped}};
    EXPECT_EQ (ends.get(), expected);
    EXPECT_FALSE ((folder / "B.syx").exists());
}
