/*
 * Holds the sound of each slot read by a comparison and its match in a copy of the library index,
 * and updates both from the program's own writes. Before each write event changes a slot, remember
 * pushes the slot's current sound, or nothing, onto that slot's history; setSound then stores the
 * new sound and matches only that slot. slotRestored pops the history to undo the last change,
 * while fileSaved grows the index and matches every slot again. Every update is ignored while
 * inactive, before setCompared or after clear.
 */
#include "core/jobs/DeviceMarks.h"

#include "core/platform/FolderFiles.h"
#include "core/protocol/MidiSysex.h"
#include "core/protocol/SysexParts.h"

using SoundIdentity::Mark;

void DeviceMarks::setCompared (const DeviceInfo& modelToUse, const CompareOutcome& outcome)
{
    // Cleared first so no sound, match or history of an earlier comparison survives; the index is
    // copied by value, so files added later change only this copy.
    clear();
    model = modelToUse;
    if (outcome.index != nullptr)
        index = *outcome.index;
    for (const auto& sound : outcome.read)
        sounds[sound.slot] = sound;
    rematchAll();
    active = true;
}

void DeviceMarks::clear()
{
    active = false;
    model = {};
    index = {};
    sounds.clear();
    matches.clear();
    history.clear();
}

Mark DeviceMarks::markOf (int slot) const
{
    const auto found = matches.find (slot);
    // Inactive gives no mark whatever the map holds.
    return active && found != matches.end() ? found->second.mark : Mark::none;
}

juce::File DeviceMarks::matchedFile (int slot) const
{
    const auto found = matches.find (slot);
    return found != matches.end() ? found->second.file : juce::File();
}

CompareCounts DeviceMarks::counts() const
{
    CompareCounts counts;
    for (const auto& [slot, match] : matches)
    {
        counts.saved += match.mark == Mark::saved ? 1 : 0;
        counts.otherName += match.mark == Mark::savedUnderOtherName ? 1 : 0;
        counts.notInLibrary += match.mark == Mark::notInLibrary ? 1 : 0;
    }
    return counts;
}

juce::Array<int> DeviceMarks::slotsNotInLibrary() const
{
    juce::Array<int> slots;
    // The map iterates in ascending slot number, so the slots come out in slot order.
    for (const auto& [slot, match] : matches)
        if (match.mark == Mark::notInLibrary)
            slots.add (slot);
    return slots;
}

void DeviceMarks::slotFilled (int slot, const SoundIdentity::Dump& dump)
{
    if (!active)
        return;
    remember (slot);
    // An empty dump is read as zero bytes; with no name found the sound gets an empty name.
    const auto& first = dump.empty() ? std::vector<unsigned char>() : dump.front();
    const auto name = MidiSysex::readPresetName (model, first.data(), static_cast<int> (first.size()));
    setSound (slot,
              SlotSound{slot, name.value_or (juce::String()), dump, SoundIdentity::ofDump (model, dump)});
}

bool DeviceMarks::slotFilledFromFile (int slot, const juce::File& file)
{
    if (!active)
        return false;
    juce::MemoryBlock block;
    std::vector<unsigned char> bytes;
    // A file must hold exactly one dump of the model; otherwise the slot's sound becomes unknown,
    // though history still lets an Undo restore it.
    if (!FolderFiles::readWholeFile (file, bytes) ||
        !SysexParts::holdsExactlyOneDump (model, bytes.data(), bytes.size()))
    {
        remember (slot);
        setSound (slot, std::nullopt);
        return false;
    }
    block.append (bytes.data(), bytes.size());
    slotFilled (slot, MidiSysex::parseMessages (block));
    return true;
}

void DeviceMarks::slotEmptied (int slot)
{
    if (!active)
        return;
    remember (slot);
    setSound (slot, std::nullopt);
}

void DeviceMarks::slotRenamed (int slot, const juce::String& newName)
{
    if (!active)
        return;
    const auto found = sounds.find (slot);
    // A sound not known, or without a dump, cannot be renamed: it becomes unknown.
    if (found == sounds.end() || found->second.dump.empty())
    {
        remember (slot);
        setSound (slot, std::nullopt);
        return;
    }

    auto renamed = found->second;
    remember (slot);
    // The name is rewritten in the first message and the checksum redone, then the fingerprint is
    // recomputed so the match follows the new sound.
    MidiSysex::overwriteDumpName (model, renamed.dump.front(), newName);
    MidiSysex::computeChecksum (renamed.dump.front());
    renamed.name = newName;
    renamed.fingerprint = SoundIdentity::ofDump (model, renamed.dump);
    setSound (slot, std::move (renamed));
}

void DeviceMarks::slotRestored (int slot)
{
    if (!active)
        return;
    // An empty history, such as a slot not known to the comparison, leaves the slot without a
    // mark.
    auto& earlier = history[slot];
    if (earlier.empty())
    {
        setSound (slot, std::nullopt);
        return;
    }
    auto previous = std::move (earlier.back());
    earlier.pop_back();
    setSound (slot, std::move (previous));
}

void DeviceMarks::fileSaved (const juce::File& file)
{
    // Matching again only when addFile reports that the index changed.
    if (active && SoundIdentity::addFile (model, file, index))
        rematchAll();
}

void DeviceMarks::remember (int slot)
{
    const auto found = sounds.find (slot);
    // Nothing is pushed as such when the sound is unknown, so restoring it leaves the slot
    // unmarked.
    history[slot].push_back (found != sounds.end() ? std::optional<SlotSound> (found->second) : std::nullopt);
}

void DeviceMarks::setSound (int slot, std::optional<SlotSound> sound)
{
    if (sound.has_value())
    {
        matches[slot] = index.find (sound->fingerprint);
        sounds[slot] = std::move (*sound);
    }
    else
    {
        sounds.erase (slot);
        matches.erase (slot);
    }
}

void DeviceMarks::rematchAll()
{
    matches.clear();
    for (const auto& [slot, sound] : sounds)
        matches[slot] = index.find (sound.fingerprint);
}

bool DeviceMarks::forgetChangedSlots (const juce::Array<DeviceSlot>& slots)
{
    bool changed = false;
    for (const auto& slot : slots)
    {
        const auto found = sounds.find (slot.slot);
        // Trailing spaces are ignored, so "Lead  " matches "Lead"; the history goes too, so an
        // Undo cannot bring back a sound the instrument no longer holds.
        if (found == sounds.end() || found->second.name.trimEnd() == slot.name.trimEnd())
            continue;
        sounds.erase (found);
        matches.erase (slot.slot);
        history.erase (slot.slot);
        changed = true;
    }
    return changed;
}
