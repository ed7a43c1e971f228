#include "core/jobs/UploadJob.h"

#include "core/jobs/SlotWriter.h"
#include "core/models/TessaryData.h"
#include "core/platform/FolderFiles.h"
#include "core/protocol/MidiSysex.h"

#include <optional>

namespace
{
using Dump = std::vector<std::vector<unsigned char>>;

struct PresetRead
{
    std::optional<Dump> dump;
    bool tooLong = false; // a valid preset that MIDI cannot carry
};

// The one preset a file holds, or nothing (with the reason posted) when it may not be sent.
// The file is read again here because it may have changed since the upload was planned.
PresetRead readPresetFile (JobContext& context, const DeviceInfo& model, const juce::File& file)
{
    std::vector<unsigned char> bytes;

    if (!FolderFiles::readWholeFile (file, bytes))
    {
        context.sink.postStatus ("Cannot open file: " + file.getFullPathName());
        return {};
    }

    auto messages = MidiSysex::parseMessages (juce::MemoryBlock (bytes.data(), bytes.size()));

    if (!MidiSysex::isValidPresetDump (model, messages))
    {
        context.sink.postStatus ("Cannot use file: " + file.getFullPathName());
        return {};
    }

    // The kernel would send the start of a longer message and drop the rest without a word.
    if (!MidiSysex::fitsSendableMessages (messages))
    {
        context.sink.postStatus ("Cannot use file: " + file.getFullPathName() + " - " +
                                 MidiSysex::partTooLongReason());
        return {std::nullopt, true};
    }

    return {std::move (messages), false};
}

juce::String tooLongNote (int tooLong)
{
    if (tooLong <= 0)
        return {};
    return " - " + countOfPresets (tooLong) + " not sent: " + MidiSysex::partTooLongReason();
}

// The address of a slot past the end wraps around to a low slot; never send one.
bool isDeviceSlot (const DeviceInfo& model, int slot)
{
    return slot >= 1 && slot <= model.numSlots;
}

juce::String presetNameOf (const DeviceInfo& model, const Dump& dump, const juce::String& listedName)
{
    const auto& first = dump.front();
    return MidiSysex::readPresetName (model, first.data(), static_cast<int> (first.size()))
        .value_or (listedName);
}

SlotWrite storeInSlot (JobContext& context, const Dump& dump, int slot)
{
    const auto write = SlotWriter (context).store (dump, slot);

    if (!write.written())
        juce::Logger::outputDebugString ("Upload to slot " + juce::String (slot) + " failed - aborting");

    return write;
}

juce::String slotListText (const juce::Array<int>& slots)
{
    bool consecutive = true;

    for (int i = 1; i < slots.size(); ++i)
        if (slots.getUnchecked (i) != slots.getUnchecked (i - 1) + 1)
            consecutive = false;

    if (consecutive && slots.size() > 2)
        return juce::String (slots.getFirst()) + "..." + juce::String (slots.getLast());

    constexpr int shown = 10;
    juce::StringArray listed;

    for (int i = 0; i < juce::jmin (slots.size(), shown); ++i)
        listed.add (juce::String (slots.getUnchecked (i)));

    auto text = listed.joinIntoString (", ");

    if (slots.size() > shown)
        text << " ... (" << (slots.size() - shown) << " more)";

    return text;
}
} // namespace

bool sendPresetFromFile (JobContext& context, const DeviceInfo& model, const juce::File& file, int slot)
{
    const auto read = readPresetFile (context, model, file);
    return read.dump.has_value() && isDeviceSlot (model, slot) &&
           storeInSlot (context, *read.dump, slot).written();
}

namespace
{
// One run of the upload. Slots are changed a batch at a time: what each slot of the batch holds is
// read and kept first (together, durably), then the presets are sent one by one. The keeping runs
// in the background while the next batch is read and the last one sent, so that the disk is not
// in series with the instrument.
class Upload
{
public:
    Upload (JobContext& contextToUse, const UploadRequest& requestToUse)
        : context (contextToUse)
        , request (requestToUse)
        , count (juce::jmin (request.slots.size(), request.presets.size()))
        , recorder (context, request.snapshots, request.operation)
    {
        outcome.total = request.presets.size();
        outcome.count = count;
        outcome.startStableId = request.startStableId;
    }

    UploadOutcome run()
    {
        context.sink.postProgress (0, count);

        std::vector<Item> current; // being kept in the background; sent next
        for (int next = 0;;)
        {
            auto upcoming = remaining == 0 && next < count ? gatherBatch (next) : std::vector<Item>();
            next += static_cast<int> (upcoming.size());
            if (current.empty() && upcoming.empty())
            {
                // Nothing could be read at all: a stop or a closed device.
                if (remaining == 0 && next < count)
                    end (next, context.shouldStop());
                break;
            }

            if (!current.empty())
            {
                const auto kept = recorder.waitForKept();
                if (!upcoming.empty())
                    recorder.keepInBackground();
                sendAll (current, kept);
            }
            else
            {
                recorder.keepInBackground();
            }

            if (remaining > 0)
            {
                // Read and kept, but the job ended first: nothing is sent to these slots.
                if (!upcoming.empty())
                    recorder.waitForKept();
                notWritten (upcoming);
                break;
            }
            current = std::move (upcoming);
        }

        outcome.resumable = !outcome.stopped && remaining > 0;
        outcome.notKept = recorder.getNotKept();
        recorder.finish();

        for (int i = count - remaining; i < count; ++i)
        {
            outcome.remainingPresets.add (request.presets.getReference (i));
            outcome.remainingSlots.add (request.slots.getUnchecked (i));
        }
        return outcome;
    }

private:
    struct Item
    {
        int index = 0;
        std::optional<Dump> dump;
        bool tooLong = false;
        bool gathered = false; // what the slot holds was read, to be kept before it is written
    };

    // The items from `first` on whose slots are read (and so kept) together: up to a full batch,
    // none of them twice nor in the batch being kept, ending early at a stop or a closed device
    // (those items are left to the loop).
    std::vector<Item> gatherBatch (int first)
    {
        std::vector<Item> batch;
        const auto start = std::chrono::steady_clock::now();
        for (auto i = first; i < count && !DeviceChangeRecorder::batchFull (start, batch.size()); ++i)
        {
            const auto slot = request.slots.getUnchecked (i);
            if (context.shouldStop() || !context.deviceOpen() || recorder.isGathered (slot))
                break;

            Item item;
            item.index = i;
            const auto& preset = request.presets.getReference (i);
            auto read = readPresetFile (context, request.model, preset.file);
            item.tooLong = read.tooLong;
            item.dump = std::move (read.dump);
            if (item.dump.has_value() && isDeviceSlot (request.model, slot))
                item.gathered =
                    recorder.gather (slot, writtenPreset (request.model, *item.dump, preset.name));
            batch.push_back (std::move (item));
        }
        return batch;
    }

    // Sends a kept batch in order, up to where the job ends.
    void sendAll (const std::vector<Item>& batch, const juce::Array<int>& kept)
    {
        for (size_t i = 0; i < batch.size(); ++i)
        {
            if (!send (batch[i], kept))
            {
                notWritten ({batch.begin() + static_cast<std::ptrdiff_t> (i) + 1, batch.end()});
                return;
            }
        }
    }

    void notWritten (const std::vector<Item>& items)
    {
        for (const auto& item : items)
            if (item.gathered)
                recorder.notWritten (request.slots.getUnchecked (item.index));
    }

    // Sends one item of a batch whose slots are kept; false when a stop or a lost connection
    // ended the job there.
    bool send (const Item& item, const juce::Array<int>& kept)
    {
        const auto i = item.index;
        const auto slot = request.slots.getUnchecked (i);
        if (context.shouldStop())
        {
            if (item.gathered)
                recorder.notWritten (slot);
            return end (i, true);
        }
        if (item.tooLong)
            ++outcome.tooLong;

        auto ok = false;
        if (item.gathered && kept.contains (slot))
        {
            const auto write = storeInSlot (context, *item.dump, slot);
            ok = write.written();
            if (!ok)
                recorder.writeFailed (slot, write);
            if (write.end == SlotWrite::End::notVerified)
                outcome.notVerified.add (slot);
        }

        // The device may have taken this preset, but a stop or a lost connection right after
        // counts it as not done: a resume sends it again.
        if (context.shouldStop())
            return end (i, true);
        if (!context.deviceOpen())
            return end (i, false);

        context.sink.postProgress (i + 1, count);

        if (ok)
        {
            // Shown as the preset actually sent: the file may have changed since it was listed.
            const auto& first = item.dump->front();
            const auto length = static_cast<int> (first.size());
            const auto category = MidiSysex::readPresetCategory (request.model, first.data(), length);

            outcome.uploadedSlots.add (slot);
            context.slotsChanged (
                {SlotChange{slot, SlotChange::Kind::stored,
                            presetNameOf (request.model, *item.dump, request.presets[i].name),
                            category.value_or (TessaryData::kUnknownCategory), request.presets[i].file}});
        }
        return true;
    }

    // The job ends at item i, which remains with every one after it.
    bool end (int i, bool stopped)
    {
        outcome.stopped = stopped;
        outcome.disconnected = !stopped;
        remaining = count - i;
        return false;
    }

    JobContext& context;
    const UploadRequest& request;
    const int count;
    DeviceChangeRecorder recorder;
    UploadOutcome outcome;
    int remaining = 0;
};
} // namespace

UploadOutcome runUploadJob (JobContext& context, const UploadRequest& request)
{
    context.expectJobThread ("runUploadJob");
    return Upload (context, request).run();
}

juce::String buildUploadStatusString (const juce::Array<int>& uploadedSlots, int total,
                                      const juce::String& deviceName)
{
    const auto n = uploadedSlots.size();
    const juce::String plural = n == 1 ? "" : "s";
    const auto skipped = n < total ? " (" + juce::String (total - n) + " skipped)" : juce::String();

    return "Uploaded " + juce::String (n) + " preset" + plural + " to " + deviceName + skipped + ": slot" +
           plural + " " + slotListText (uploadedSlots);
}

juce::String uploadStatusText (const UploadOutcome& outcome, const juce::String& deviceName)
{
    const auto n = juce::String (outcome.uploadedSlots.size());
    const auto ofTotal = n + " of " + juce::String (outcome.total);

    const auto notes = notVerifiedNote (outcome.notVerified) + tooLongNote (outcome.tooLong);

    if (outcome.stopped || outcome.resumable)
        return stoppedText ("Upload", !outcome.stopped, deviceName, "uploaded " + ofTotal) + notes;

    if (outcome.uploadedSlots.size() == outcome.count)
        return buildUploadStatusString (outcome.uploadedSlots, outcome.total, deviceName);

    return "Uploaded " + ofTotal + (outcome.total == 1 ? " preset to " : " presets to ") + deviceName +
           notKeptNote (outcome.notKept) + notes;
}
