#include "core/jobs/DownloadJob.h"

#include "core/jobs/PresetReceive.h"
#include "core/jobs/SlotReading.h"
#include "core/library/FileWriteQueue.h"
#include "core/library/PresetFileNames.h"
#include "core/library/ReplacedFiles.h"
#include "core/platform/FolderFiles.h"

#include <limits>
#include <optional>

namespace
{
// One run of the job: the request, the context and what has happened so far. Presets are
// received on the transfer thread and written by a FileWriteQueue, which reports each saved file
// (and the progress with it) from its own thread, in order.
class Download
{
public:
    Download (JobContext& contextToUse, const DownloadRequest& requestToUse)
        : ctx (contextToUse)
        , request (requestToUse)
        , n (juce::jmin (request.names.size(), request.slots.size()))
        , writes ({[this] { return ctx.shouldStop(); }, true})
    {
        outcome.folder = request.folder;
        outcome.addPrefix = request.addPrefix;
        outcome.startStableId = request.startStableId;
    }

    DownloadOutcome run()
    {
        ctx.sink.postProgress (0, n);

        SlotReading::Steps steps;
        // A write that failed ends the job with its error before anything else is asked.
        steps.mayGoOn = [this] (int) { return !writes.hasFailed(); };
        steps.beforeRequest = [this] (int i) { return chooseFile (i); };
        steps.received = [this] (int i, const ReceivedPreset& received) { return save (i, received); };
        steps.notReceived = [this] (int i)
        {
            outcome.error = "Failed to receive preset: " + request.names[i];
            return false;
        };
        steps.emptied = [this] (int i)
        {
            outcome.error = "Failed to receive preset: " + request.names[i] + " - slot " +
                            juce::String (request.slots[i]) + " was emptied on the instrument";
            return false;
        };
        const auto ended = SlotReading::run (ctx, request.slots, request.names, n, 0, steps);
        if (ended.end == SlotReading::End::stopped || ended.end == SlotReading::End::disconnected)
            endItem (ended.at, ended.end == SlotReading::End::stopped);
        writes.finish();
        takeWriteResults();

        outcome.resumable = !outcome.stopped && outcome.remaining > 0;
        for (int i = n - outcome.remaining; i < n; ++i)
        {
            outcome.remainingNames.add (request.names[i]);
            outcome.remainingSlots.add (request.slots[i]);
        }
        return outcome;
    }

private:
    // The file item i goes to, chosen before its preset is asked for; false ends the loop, with
    // the outcome saying why.
    bool chooseFile (int i)
    {
        chosenName = PresetFileNames::downloadFileName (request.slots[i], request.names[i], request.addPrefix);
        target = chooseTarget (chosenName, i);
        // Only a file there when the name was chosen was agreed to be replaced.
        replacing = target.has_value() && target->exists();
        return target.has_value();
    }

    // Writes item i's preset to the file chosen for it; false ends the loop.
    bool save (int i, const ReceivedPreset& received)
    {
        const auto slot = request.slots[i];
        if (received.renamed)
        {
            const auto renamedFile =
                PresetFileNames::downloadFileName (slot, received.name, request.addPrefix);
            if (renamedFile != chosenName)
            {
                target = chooseTarget (renamedFile, i);
                if (!target.has_value())
                    return false;
                replacing = target->exists();
            }
        }

        writes.add ({*target, presetFileContent (received.dump), replacing ? placeKeepingInBin : placeAsNew,
                     [this, i, savedName = received.name] (FileWriteQueue::End end, const juce::File& file)
                     { written (i, end, file, savedName); }});

        // Where the file already there cannot go to the bin, the new one takes a free sibling's
        // name: that is settled before the next file name is chosen.
        if (replacing)
            writes.finish();
        return true;
    }

    // What is replaced goes to the bin; when it cannot, both are kept.
    static bool placeKeepingInBin (PendingFile& file, juce::File& placedAs)
    {
        placedAs = file.getTarget();
        auto replaced = ReplacedFiles::placeKeepingInBin (file, placedAs);
        if (replaced == ReplacedFiles::Replaced::binRefused)
        {
            placedAs = placedAs.getNonexistentSibling (true);
            replaced = ReplacedFiles::placeKeepingInBin (file, placedAs);
        }
        return replaced == ReplacedFiles::Replaced::written;
    }

    // A name that was free when chosen: a file another window saved under it meanwhile is never
    // replaced, and both are kept.
    static bool placeAsNew (PendingFile& file, juce::File& placedAs)
    {
        placedAs = file.getTarget();
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            switch (file.putInPlaceAsNew (placedAs))
            {
                case NewFile::written:
                    return true;
                case NewFile::failed:
                    return false;
                case NewFile::nameTaken:
                    placedAs = FolderFiles::nonexistentSibling (placedAs);
                    break;
            }
        }
        return false;
    }

    // The end of item i's write (writer thread).
    void written (int i, FileWriteQueue::End end, const juce::File& file, const juce::String& savedName)
    {
        switch (end)
        {
            case FileWriteQueue::End::placed:
                ++downloaded;
                ctx.sink.presetSaved (file, savedName);
                ctx.sink.postProgress (i + 1, n);
                break;
            case FileWriteQueue::End::failed:
                writeError = "Failed to open output file: " + file.getFullPathName();
                break;
            case FileWriteQueue::End::dropped:
                firstDropped = juce::jmin (firstDropped, i);
                break;
        }
    }

    // Once every write has ended: a failed one ends the job with its error, as it would have
    // before the next preset was asked for; ones dropped by a stop remain to be done.
    void takeWriteResults()
    {
        outcome.downloaded = downloaded;
        if (writeError.isNotEmpty())
        {
            outcome.error = writeError;
            outcome.stopped = false;
            outcome.cancelled = false;
            outcome.remaining = 0;
            return;
        }
        if (firstDropped < n)
        {
            outcome.stopped = true;
            outcome.remaining = juce::jmax (outcome.remaining, n - firstDropped);
        }
    }

    // Ends the loop at item i because of a stop or a vanished device; the items from i on remain.
    bool endItem (int i, bool stopped)
    {
        outcome.stopped = stopped;
        outcome.remaining = n - i;
        return false;
    }

    // The file item i is written to, after the overwrite question when one exists; nothing when
    // the loop ends (cancel, stop, vanished device). A name that is taken, on disk or by a write
    // still queued, first lets every queued write end: the question and the free sibling are then
    // decided on the folder as it is, in the same order as ever.
    std::optional<juce::File> chooseTarget (const juce::String& fileName, int i)
    {
        auto file = FolderFiles::childFile (request.folder, fileName);
        if (file.getParentDirectory() != request.folder) // cannot happen with a legal name
            file = FolderFiles::childFile (request.folder,
                                           PresetFileNames::slotFallbackName (request.slots[i]) + ".syx");

        if (!file.existsAsFile() && !writes.isPending (file))
            return file;

        writes.finish();
        if (writes.hasFailed())
            return std::nullopt;
        if (!file.existsAsFile())
            return file;

        int answer = 0;
        if (rememberedAnswer.has_value())
        {
            answer = *rememberedAnswer;
        }
        else
        {
            const auto ticket = ctx.prompts.open();
            ctx.sink.askOverwrite (ticket, file.getFileName(), n - i);
            const auto result = ctx.prompts.wait (
                ticket, [this] { return ctx.shouldStop(); }, [this] { return ctx.deviceOpen(); });

            if (result.end != PromptChannel::WaitEnd::answered)
            {
                endItem (i, result.end == PromptChannel::WaitEnd::stopped);
                return std::nullopt;
            }

            answer = result.answer.result;
            if (result.answer.applyToAll)
                rememberedAnswer = answer;
        }

        if (answer == 1)
            return file;
        if (answer == 2)
            return FolderFiles::nonexistentSibling (file);

        outcome.cancelled = true; // 0, and anything unknown, is Cancel
        return std::nullopt;
    }

    JobContext& ctx;
    const DownloadRequest& request;
    const int n;
    DownloadOutcome outcome;
    std::optional<int> rememberedAnswer;
    // The file chosen for the item being read, and whether a file there is agreed to be replaced.
    juce::String chosenName;
    std::optional<juce::File> target;
    bool replacing = false;

    // Written by the writer's thread, read once it has finished.
    int downloaded = 0;
    juce::String writeError;
    int firstDropped = std::numeric_limits<int>::max();

    // Last, so that it is gone (every write ended) before what its reports touch.
    FileWriteQueue writes;
};
} // namespace

DownloadOutcome runDownloadJob (JobContext& ctx, const DownloadRequest& request)
{
    ctx.expectJobThread ("runDownloadJob");
    return Download (ctx, request).run();
}

juce::String downloadStatusText (const DownloadOutcome& outcome, const juce::String& deviceName)
{
    const auto saved = countOfPresets (outcome.downloaded);

    if (outcome.stopped || outcome.resumable)
        return stoppedText ("Download", !outcome.stopped, deviceName, "saved " + saved);
    if (outcome.error.isNotEmpty())
        return outcome.error;
    if (outcome.cancelled)
        return "Download cancelled - saved " + saved;
    return "Downloaded " + saved + " to library";
}
