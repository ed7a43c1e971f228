#include "DownloadJob.h"

#include "FolderFiles.h"
#include "PresetReceive.h"
#include "ReplacedFiles.h"
#include "SafeFileWrite.h"

#include <optional>

namespace
{
juce::String slotFallbackName (int slot)
{
    return "Slot " + juce::String (slot).paddedLeft ('0', 3);
}

// One run of the job: the request, the context and what has happened so far.
class Download
{
public:
    Download (JobContext& contextToUse, const DownloadRequest& requestToUse)
        : ctx (contextToUse)
        , request (requestToUse)
        , n (juce::jmin (request.names.size(), request.slots.size()))
    {
        outcome.folder = request.folder;
        outcome.addPrefix = request.addPrefix;
        outcome.startStableId = request.startStableId;
    }

    DownloadOutcome run()
    {
        ctx.sink.postProgress (0, n);

        for (int i = 0; i < n && downloadItem (i); ++i)
            ctx.sink.postProgress (i + 1, n);

        outcome.resumable = !outcome.stopped && outcome.remaining > 0;
        for (int i = n - outcome.remaining; i < n; ++i)
        {
            outcome.remainingNames.add (request.names[i]);
            outcome.remainingSlots.add (request.slots[i]);
        }
        return outcome;
    }

private:
    // Does item i; false ends the loop, with the outcome saying why.
    bool downloadItem (int i)
    {
        const auto slot = request.slots[i];
        const auto& name = request.names[i];

        if (ctx.shouldStop())
            return endItem (i, true);
        if (!ctx.deviceOpen())
            return endItem (i, false);

        auto fileName = downloadFileName (slot, name, request.addPrefix);
        auto target = chooseTarget (fileName, i);
        if (!target.has_value())
            return false;

        const auto received = receivePreset (ctx, slot, name);
        if (!arrived (received, i, name))
            return false;

        if (received.renamed)
        {
            const auto renamedFile = downloadFileName (slot, received.name, request.addPrefix);
            if (renamedFile != fileName)
            {
                target = chooseTarget (renamedFile, i);
                if (!target.has_value())
                    return false;
            }
        }

        // What is replaced goes to the bin; when it cannot, both are kept.
        const auto content = presetFileContent (received.dump);
        auto replaced = LibraryFiles::replaceKeepingInBin (*target, content.getData(), content.getSize());
        if (replaced == LibraryFiles::Replaced::binRefused)
        {
            target = target->getNonexistentSibling (true);
            replaced = LibraryFiles::replaceKeepingInBin (*target, content.getData(), content.getSize());
        }

        if (replaced != LibraryFiles::Replaced::written)
        {
            outcome.error = "Failed to open output file: " + target->getFullPathName();
            return false;
        }

        ++outcome.downloaded;
        ctx.sink.presetSaved (*target, received.name);
        return true;
    }

    // Ends the loop at item i because of a stop or a vanished device; the items from i on remain.
    bool endItem (int i, bool stopped)
    {
        outcome.stopped = stopped;
        outcome.remaining = n - i;
        return false;
    }

    // Whether a preset arrived for item i and may be written; otherwise the outcome says why not.
    bool arrived (const ReceivedPreset& received, int i, const juce::String& name)
    {
        switch (received.end)
        {
            case ReceivedPreset::End::received:
                return true;
            case ReceivedPreset::End::stopped:
                return endItem (i, true);
            case ReceivedPreset::End::disconnected:
                return endItem (i, false);
            case ReceivedPreset::End::notReceived:
                break;
        }
        outcome.error = "Failed to receive preset: " + name;
        return false;
    }

    // The file item i is written to, after the overwrite question when one exists; nothing when
    // the loop ends (cancel, stop, vanished device).
    std::optional<juce::File> chooseTarget (const juce::String& fileName, int i)
    {
        auto file = FolderFiles::childFile (request.folder, fileName);
        if (file.getParentDirectory() != request.folder) // cannot happen with a legal name
            file = FolderFiles::childFile (request.folder, slotFallbackName (request.slots[i]) + ".syx");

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
};
} // namespace

DownloadOutcome runDownloadJob (JobContext& ctx, const DownloadRequest& request)
{
    return Download (ctx, request).run();
}

juce::String downloadFileName (int slot, const juce::String& name, bool addPrefix)
{
    auto legal = juce::File::createLegalFileName (name.trimEnd());

    // ".", ".." and names of spaces would give hidden, odd or unusable files.
    if (legal.removeCharacters (".").trim().isEmpty())
        legal = slotFallbackName (slot);

    return (addPrefix ? juce::String::formatted ("%03d_", slot) : juce::String()) + legal + ".syx";
}

juce::String downloadStatusText (const DownloadOutcome& outcome, const juce::String& deviceName)
{
    const auto saved = countOfPresets (outcome.downloaded);

    if (outcome.stopped)
        return "Download stopped - saved " + saved;
    if (outcome.resumable)
        return "Download stopped - " + deviceName + " disconnected (saved " + saved + ")";
    if (outcome.error.isNotEmpty())
        return outcome.error;
    if (outcome.cancelled)
        return "Download cancelled - saved " + saved;
    return "Downloaded " + saved + " to library";
}
