#include "core/jobs/PresetReceive.h"

#include "core/protocol/MidiSysex.h"

namespace
{
using Dump = std::vector<std::vector<unsigned char>>;

bool isPrintable (juce::juce_wchar c)
{
    return c >= 0x20 && c <= 0x7e;
}

// A name as MidiSysex::readPresetName reads it from a dump: leading non-printable characters
// skipped, ended by the next one, trimmed. The names a job is given come from the slot-name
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

// Whether another slot of the instrument's list holds a preset of this name.
bool nameHeldElsewhere (JobContext& ctx, int slot, const juce::String& name)
{
    const auto wanted = comparableName (name);
    for (const auto& entry : ctx.device.getData().getSlotList())
        if (entry.slot != slot && comparableName (entry.name) == wanted)
            return true;
    return false;
}

// Why nothing usable arrived, or received when something did.
// A whole dump counts as received even when the instrument went away just after sending it.
ReceivedPreset::End endOf (JobContext& ctx, const Dump& dump)
{
    if (!dump.empty() && !ctx.shouldStop())
        return ReceivedPreset::End::received;
    if (!ctx.deviceOpen())
        return ReceivedPreset::End::disconnected;
    if (ctx.shouldStop())
        return ReceivedPreset::End::stopped;
    return ReceivedPreset::End::notReceived;
}
} // namespace

ReceivedPreset receivePreset (JobContext& ctx, int slot, const juce::String& expectedName,
                              PresetNameCheck check)
{
    const auto& info = ctx.device.getInfo();
    ReceivedPreset result;
    result.name = expectedName;
    result.dump = ctx.device.downloadPreset (slot, ctx.thread);
    result.end = endOf (ctx, result.dump);
    if (result.end != ReceivedPreset::End::received)
        return result;

    const auto receivedName = nameOf (info, result.dump);
    if (comparableName (receivedName) == comparableName (expectedName))
    {
        // A dump carries no slot number: a late answer for another slot of the same name ("Init")
        // would pass the name check. While one may still come, the slot is read again once the
        // line is quiet, and that answer is taken.
        if (!ctx.device.answerGivenUpRecently() || !nameHeldElsewhere (ctx, slot, expectedName))
            return result;
        if (!ctx.device.waitForQuiet (ctx.thread))
        {
            result.end = ctx.shouldStop() ? ReceivedPreset::End::stopped : ReceivedPreset::End::disconnected;
            result.dump.clear();
            return result;
        }
        result.dump = ctx.device.downloadPreset (slot, ctx.thread);
        result.end = endOf (ctx, result.dump);
        if (result.end == ReceivedPreset::End::received &&
            comparableName (nameOf (info, result.dump)) != comparableName (expectedName))
        {
            result.end = ReceivedPreset::End::notReceived;
            result.dump.clear();
        }
        return result;
    }

    if (!ctx.device.waitForQuiet (ctx.thread))
    {
        result.end = ctx.shouldStop() ? ReceivedPreset::End::stopped : ReceivedPreset::End::disconnected;
        return result;
    }

    result.dump = ctx.device.downloadPreset (slot, ctx.thread);
    result.end = endOf (ctx, result.dump);
    if (result.end != ReceivedPreset::End::received)
        return result;

    const auto againName = nameOf (info, result.dump);
    if (comparableName (againName) == comparableName (expectedName))
        return result;

    if (comparableName (againName).isEmpty() && comparableName (receivedName).isEmpty())
    {
        result.end = ReceivedPreset::End::emptied;
        result.dump.clear();
        result.name = {};
        ctx.slotsChanged ({SlotChange{slot, SlotChange::Kind::emptied, {}, -1, {}}});
        return result;
    }

    if (againName != receivedName || check == PresetNameCheck::exact)
    {
        result.end = ReceivedPreset::End::notReceived;
        result.dump.clear();
        return result;
    }

    result.name = againName;
    result.renamed = true;
    const auto category = categoryOf (info, result.dump);
    ctx.slotsChanged ({SlotChange{slot, SlotChange::Kind::renamed, againName, category, {}}});
    return result;
}

juce::MemoryBlock presetFileContent (const std::vector<std::vector<unsigned char>>& dump)
{
    juce::MemoryBlock block;
    for (const auto& message : dump)
        block.append (message.data(), message.size());
    return block;
}
