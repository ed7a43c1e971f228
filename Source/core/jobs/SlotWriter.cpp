/*
 * Carries out one slot's store, delete or read on the job thread, turning the instrument's
 * acknowledgements and answers into a SlotWrite or SlotContent. Every exit of store and erase goes
 * through ended, which compares the device's count of slot writes sent with the count taken on
 * entry. interrupted is checked after each upload, download and name request, and interruption
 * then tells a stop from closed ports. The two free functions build slot-number text for status
 * lines.
 */
#include "core/jobs/SlotWriter.h"

#include "core/jobs/PresetReceive.h"
#include "core/library/PresetContent.h"

SlotWriter::SlotWriter (JobContext& contextToUse)
    : context (contextToUse)
{
}

SlotWrite::End SlotWriter::interruption() const
{
    // A stop takes precedence: when the thread should exit and the ports are also closed, the
    // result is stopped.
    return context.shouldStop() ? SlotWrite::End::stopped : SlotWrite::End::disconnected;
}

SlotWrite SlotWriter::ended (SlotWrite::End end, int64_t sentBefore) const
{
    // sentAnything is true whenever the count moved during this write, for example 17 on entry and
    // 18 now.
    return {end, context.device.slotWritesSent() != sentBefore};
}

SlotWrite SlotWriter::store (const Dump& dump, int slot)
{
    context.expectJobThread ("SlotWriter::store");
    auto& device = context.device;
    const auto sentBefore = device.slotWritesSent();

    // With storeRounds at 2, a read-back that differs twice ends as notVerified, while a refusal
    // or an interruption ends the write at once without a second round.
    for (int round = 0; round < storeRounds; ++round)
    {
        const auto acknowledged = device.uploadPreset (dump, slot, context.thread);
        if (interrupted())
            return ended (interruption(), sentBefore);
        if (!acknowledged)
            return ended (SlotWrite::End::refused, sentBefore);
        // Without verification the acknowledgement alone counts as written.
        if (!context.verifyWrites)
            return ended (SlotWrite::End::written, sentBefore);

        const auto readBack = device.downloadPreset (slot, context.thread);
        if (interrupted())
            return ended (interruption(), sentBefore);
        if (PresetContent::sameContent (readBack, dump))
            return ended (SlotWrite::End::written, sentBefore);

        // What came back may be a late answer to something else: let the line settle first.
        if (!device.waitForQuiet (context.thread))
            return ended (interruption(), sentBefore);
    }
    return ended (SlotWrite::End::notVerified, sentBefore);
}

SlotWrite SlotWriter::erase (int slot)
{
    context.expectJobThread ("SlotWriter::erase");
    auto& device = context.device;
    const auto sentBefore = device.slotWritesSent();

    const auto acknowledged = device.deletePreset (slot, context.thread);
    if (interrupted())
        return ended (interruption(), sentBefore);
    if (!acknowledged)
        return ended (SlotWrite::End::refused, sentBefore);
    if (!context.verifyWrites)
        return ended (SlotWrite::End::written, sentBefore);

    // A delete is proved by a one-slot name request: a slot still named, or no answer on either
    // try, leaves it notVerified.
    for (int attempt = 0; attempt < nameTries; ++attempt)
    {
        const auto named = device.requestSlotName (slot, context.thread);
        if (interrupted())
            return ended (interruption(), sentBefore);
        if (named.has_value())
            return ended (named->isEmpty() ? SlotWrite::End::written : SlotWrite::End::notVerified,
                          sentBefore);
    }
    return ended (SlotWrite::End::notVerified, sentBefore);
}

SlotContent SlotWriter::read (int slot)
{
    SlotContent content;
    std::optional<DeviceSlot> named;
    // The loop ends at the first answer; if neither try answers, content keeps its default kind,
    // unknown.
    for (int attempt = 0; attempt < nameTries && !named.has_value(); ++attempt)
    {
        named = context.device.requestSlotName (slot, context.thread);
        if (interrupted())
        {
            content.kind =
                context.shouldStop() ? SlotContent::Kind::stopped : SlotContent::Kind::disconnected;
            return content;
        }
    }
    if (!named.has_value())
        return content;

    if (named->isEmpty())
    {
        content.kind = SlotContent::Kind::empty;
        return content;
    }

    // Only a filled slot is downloaded, and the name just read is handed on with an exact name
    // check.
    auto received = receivePreset (context, slot, named->name, PresetNameCheck::exact);
    switch (received.end)
    {
        case ReceivedPreset::End::received:
            content.kind = SlotContent::Kind::preset;
            content.dump = std::move (received.dump);
            content.name = received.name;
            break;
        case ReceivedPreset::End::stopped:
            content.kind = SlotContent::Kind::stopped;
            break;
        case ReceivedPreset::End::disconnected:
            content.kind = SlotContent::Kind::disconnected;
            break;
        case ReceivedPreset::End::emptied:
            content.kind = SlotContent::Kind::empty;
            break;
        // A receive that brought no preset leaves the kind unknown, the same as an unanswered name
        // request.
        case ReceivedPreset::End::notReceived:
            break;
    }
    return content;
}

juce::String slotNumberList (const juce::Array<int>& slots)
{
    juce::StringArray numbers;
    for (const auto slot : slots)
        numbers.add (juce::String (slot));
    return numbers.joinIntoString (", ");
}

juce::String notVerifiedNote (const juce::Array<int>& slots)
{
    if (slots.isEmpty())
        return {};
    // For example {5, 9} gives " - 2 slots not verified: 5, 9".
    return " - " + juce::String (slots.size()) + (slots.size() == 1 ? " slot" : " slots") +
           " not verified: " + slotNumberList (slots);
}
