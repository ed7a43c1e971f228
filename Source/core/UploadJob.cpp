/*
 * Sends preset files to instrument slots on the transfer thread, pairing presets and slots by
 * index up to the shorter list. Each file is read and checked again. The slot's current content is
 * kept through DeviceChangeRecorder before SlotWriter stores the preset, and progress and written
 * slots are reported to the sink. A stop or a lost connection ends the loop and returns the unsent
 * pairs for a resume. The remaining functions turn an outcome into status text.
 */
#include "UploadJob.h"

#include "FolderFiles.h"
#include "MidiSysex.h"
#include "SlotWriter.h"
#include "TessaryData.h"

#include <optional>

namespace
{
using Dump = std::vector<std::vector<unsigned char>>;

struct PresetRead
{
    // Absent whenever the file may not be sent. tooLong marks the one reason that the outcome
    // counts.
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
        // Here and for an invalid dump, the result is empty with tooLong false.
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
    // The name comes from the first message of the dump, or from the list when it cannot be read
    // there.
    const auto& first = dump.front();
    return MidiSysex::readPresetName (model, first.data(), static_cast<int> (first.size()))
        .value_or (listedName);
}

SlotWrite storeInSlot (JobContext& context, const Dump& dump, int slot)
{
    // A new SlotWriter is made for each call. A failed write is only logged here, and the caller
    // decides what follows.
    const auto write = SlotWriter (context).store (dump, slot);

    if (!write.written())
        juce::Logger::outputDebugString ("Upload to slot " + juce::String (slot) + " failed - aborting");

    return write;
}

juce::String slotListText (const juce::Array<int>& slots)
{
    // Slots 5, 6, 7 give "5...7", but 5, 6 stays "5, 6". Otherwise up to ten are listed, so twelve
    // scattered slots end in " ... (2 more)". An empty array gives an empty string.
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
    // No slot content is kept first here. The file is read, and any reason it cannot be used is
    // posted, before the slot number is checked.
    const auto read = readPresetFile (context, model, file);
    return read.dump.has_value() && isDeviceSlot (model, slot) &&
           storeInSlot (context, *read.dump, slot).written();
}

UploadOutcome runUploadJob (JobContext& context, const UploadRequest& request)
{
    UploadOutcome outcome;
    outcome.total = request.presets.size();
    // Presets or slots beyond the shorter list are never sent, while total still counts every
    // preset.
    outcome.count = juce::jmin (request.slots.size(), request.presets.size());
    outcome.startStableId = request.startStableId;

    const auto count = outcome.count;
    int remaining = 0;
    DeviceChangeRecorder recorder (context, request.snapshots, request.operation);
    context.sink.postProgress (0, count);

    for (int i = 0; i < count; ++i)
    {
        if (context.shouldStop())
        {
            outcome.stopped = true;
            remaining = count - i;
            break;
        }

        const auto& preset = request.presets.getReference (i);
        const auto slot = request.slots.getUnchecked (i);
        const auto read = readPresetFile (context, request.model, preset.file);
        const auto& dump = read.dump;
        if (read.tooLong)
            ++outcome.tooLong;
        auto ok = false;
        // The slot is written only once what it held was kept. When keepBefore fails, the pair
        // counts as not uploaded and the loop goes on.
        if (dump.has_value() && isDeviceSlot (request.model, slot) &&
            recorder.keepBefore (slot, writtenPreset (request.model, *dump, preset.name)))
        {
            const auto write = storeInSlot (context, *dump, slot);
            ok = write.written();
            if (!ok)
                recorder.writeFailed (slot, write);
            if (write.end == SlotWrite::End::notVerified)
                outcome.notVerified.add (slot);
        }

        // The device may have taken this preset, but a stop or a lost connection right after
        // counts it as not done: a resume sends it again.
        if (context.shouldStop())
        {
            outcome.stopped = true;
            // With count 10, a stop after pair 3 gives remaining 7, so pairs 3 to 9 come back.
            remaining = count - i;
            break;
        }

        if (!context.deviceOpen())
        {
            outcome.disconnected = true;
            remaining = count - i;
            break;
        }

        // Progress moves only once the pair is settled and the device is still open.
        context.sink.postProgress (i + 1, count);

        if (ok)
        {
            // Shown as the preset actually sent: the file may have changed since it was listed.
            const auto& first = dump->front();
            const auto length = static_cast<int> (first.size());
            const auto category = MidiSysex::readPresetCategory (request.model, first.data(), length);

            outcome.uploadedSlots.add (slot);
            context.sink.slotWritten (slot, presetNameOf (request.model, *dump, preset.name),
                                      category.value_or (TessaryData::kUnknownCategory));
        }
    }

    // Only a disconnect leaves the job resumable, since a stop was asked for.
    outcome.resumable = !outcome.stopped && remaining > 0;
    outcome.notKept = recorder.getNotKept();
    recorder.finish();

    // The unsent pairs are always the last `remaining` ones, because every break leaves at the
    // current index.
    for (int i = count - remaining; i < count; ++i)
    {
        outcome.remainingPresets.add (request.presets.getReference (i));
        outcome.remainingSlots.add (request.slots.getUnchecked (i));
    }

    return outcome;
}

juce::String buildUploadStatusString (const juce::Array<int>& uploadedSlots, int total,
                                      const juce::String& deviceName)
{
    const auto n = uploadedSlots.size();
    const juce::String plural = n == 1 ? "" : "s";
    // Slots 1, 2, 3 uploaded out of 4 give "Uploaded 3 presets to <device> (1 skipped): slots
    // 1...3".
    const auto skipped = n < total ? " (" + juce::String (total - n) + " skipped)" : juce::String();

    return "Uploaded " + juce::String (n) + " preset" + plural + " to " + deviceName + skipped + ": slot" +
           plural + " " + slotListText (uploadedSlots);
}

juce::String uploadCompletionStatus (const UploadOutcome& outcome, const juce::String& deviceName)
{
    const auto n = juce::String (outcome.uploadedSlots.size());
    const auto ofTotal = n + " of " + juce::String (outcome.total);

    const auto notes = notVerifiedNote (outcome.notVerified) + tooLongNote (outcome.tooLong);

    // The cases are checked in order: a stop, a disconnect, every sent pair uploaded (the
    // slot-list form), and otherwise a count with the not-kept note.
    if (outcome.stopped)
        return "Upload stopped - uploaded " + ofTotal + notes;

    if (outcome.resumable)
        return "Upload stopped - " + deviceName + " disconnected (uploaded " + ofTotal + ")" + notes;

    if (outcome.uploadedSlots.size() == outcome.count)
        return buildUploadStatusString (outcome.uploadedSlots, outcome.total, deviceName);

    return "Uploaded " + ofTotal + (outcome.total == 1 ? " preset to " : " presets to ") + deviceName +
           notKeptNote (outcome.notKept) + notes;
}
