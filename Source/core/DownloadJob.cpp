#include "DownloadJob.h"

#include "MidiSysex.h"
#include "SafeFileWrite.h"

#include <optional>

namespace
{
using Dump = std::vector<std::vector<unsigned char>>;

bool isPrintable (juce::juce_wchar c)
{
    return c >= 0x20 && c <= 0x7e;
}

// A name as MidiSysex::readPresetName reads it from a dump: leading non-printable characters
// skipped, ended by the next one, trimmed. The names the job is given come from the slot-name
// list, which keeps such characters, so both sides are compared in this form.
juce::String comparableName (const juce::String& name)
{
    auto text = name.getCharPointer();
    while (!text.isEmpty() && !isPrintable (*text))
        ++text;

    juce::String result;
    while (!text.isEmpty() && isPrintable (*text))
        result += text.getAndAdvance();

    return result.trim();
}

juce::String nameOf (const DeviceInfo& info, const Dump& dump)
{
    const auto& first = dump.front();
    return MidiSysex::readPresetName (info, first.data(), static_cast<int> (first.size()))
        .value_or (juce::String());
}

int categoryOf (const DeviceInfo& info, const Dump& dump)
{
    const auto& first = dump.front();
    return MidiSysex::readPresetCategory (info, first.data(), static_cast<int> (first.size())).value_or (-1);
}

juce::MemoryBlock fileContent (const Dump& dump)
{
    juce::MemoryBlock block;
    for (const auto& message : dump)
        block.append (message.data(), message.size());
    return block;
}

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
        , info (ctx.device.getInfo())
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

        auto dump = ctx.device.downloadPreset (slot, ctx.thread);
        if (!arrived (dump, i, name))
            return false;

        auto savedName = name;
        const auto receivedName = nameOf (info, dump);

        if (comparableName (receivedName) != comparableName (name))
        {
            // Most likely the answer to an earlier request that arrived late. Let the line settle
            // and ask again: the same other name twice means the preset was renamed on the
            // instrument since the names were read.
            if (!ctx.device.waitForQuiet (ctx.thread))
                return endItem (i, ctx.shouldStop());

            auto again = ctx.device.downloadPreset (slot, ctx.thread);
            if (!arrived (again, i, name))
                return false;

            const auto againName = nameOf (info, again);
            dump = std::move (again);

            if (comparableName (againName) != comparableName (name))
            {
                if (againName != receivedName)
                {
                    outcome.error = "Failed to receive preset: " + name;
                    return false;
                }

                savedName = againName;
                const auto renamedFile = downloadFileName (slot, savedName, request.addPrefix);
                if (renamedFile != fileName)
                {
                    target = chooseTarget (renamedFile, i);
                    if (!target.has_value())
                        return false;
                }

                const auto category = categoryOf (info, dump);
                ctx.device.getData().setPreset (slot, savedName, category);
                ctx.sink.slotWritten (slot, savedName, category);
            }
        }

        if (!writeFileSafely (*target, fileContent (dump)))
        {
            outcome.error = "Failed to open output file: " + target->getFullPathName();
            return false;
        }

        ++outcome.downloaded;
        ctx.sink.presetSaved (*target, savedName);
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
    bool arrived (const Dump& dump, int i, const juce::String& name)
    {
        if (!ctx.deviceOpen())
            return endItem (i, false);
        if (ctx.shouldStop())
            return endItem (i, true);
        if (dump.empty())
        {
            outcome.error = "Failed to receive preset: " + name;
            return false;
        }
        return true;
    }

    // The file item i is written to, after the overwrite question when one exists; nothing when
    // the loop ends (cancel, stop, vanished device).
    std::optional<juce::File> chooseTarget (const juce::String& fileName, int i)
    {
        auto file = request.folder.getChildFile (fileName);
        if (file.getParentDirectory() != request.folder) // cannot happen with a legal name
            file = request.folder.getChildFile (slotFallbackName (request.slots[i]) + ".syx");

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
            return file.getNonexistentSibling (true);

        outcome.cancelled = true; // 0, and anything unknown, is Cancel
        return std::nullopt;
    }

    JobContext& ctx;
    const DownloadRequest& request;
    const DeviceInfo& info;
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
