/*
 * Takes a census of where every preset lies, by content fingerprint: the instrument's filled
 * slots, every .syx file anywhere below the library folder, and every .syx and .pack file below
 * the snapshot folder. The census built from the simulator reads each slot and hands the result to
 * the census built from given slot dumps, which does the file work. Each file is parsed as SysEx
 * and kept only when it forms a whole preset dump of the model; files that do not are listed as
 * broken instead. For kept files and packs, the folder holding each preset is recorded in keptIn,
 * and holds and everything then answer over the three collections.
 */
#include "SoakCensus.h"

#include "core/library/PresetContent.h"
#include "core/platform/FolderFiles.h"
#include "core/protocol/MidiSysex.h"

namespace Soak
{
namespace
{
// The search is recursive, so presets in backup subfolders of the library and in nested change
// folders of the snapshot store are all found.
std::vector<juce::File> filesBelow (const juce::File& folder, const juce::String& pattern)
{
    std::vector<juce::File> files;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, pattern))
        files.push_back (file);
    return files;
}

// A dump has at most this many parts (the simulated presets have up to four).
constexpr size_t maxParts = 8;

// Every whole preset among the messages of a pack, wherever it starts: a pack is the presets of a
// batch one after another, read here without the record that says where each one lies.
std::set<Fingerprint> presetsInPack (const DeviceInfo& model, const juce::File& pack)
{
    std::set<Fingerprint> found;
    std::vector<unsigned char> bytes;
    if (!FolderFiles::readWholeFile (pack, bytes))
        return found;
    const auto messages = MidiSysex::parseMessages (juce::MemoryBlock (bytes.data(), bytes.size()));
    // Tries every start message and every run length from 1 to maxParts. For example, with 10
    // messages a start of 0 tries 8 runs, while a start of 8 tries only 2, because first + count
    // may not pass the end. Each run that forms a valid dump adds its fingerprint, and the set
    // merges repeats. A pack that cannot be read yields an empty set.
    for (size_t first = 0; first < messages.size(); ++first)
        for (size_t count = 1; count <= maxParts && first + count <= messages.size(); ++count)
        {
            const std::vector<std::vector<unsigned char>> run (messages.begin() + static_cast<long> (first),
                                                               messages.begin() +
                                                                   static_cast<long> (first + count));
            if (MidiSysex::isValidPresetDump (model, run))
                found.insert (PresetContent::fingerprint (run));
        }
    return found;
}
} // namespace

// library and snapshots are sets and are looked up directly, but slots is keyed by slot number, so
// its values have to be scanned one by one.
bool Census::holds (const Fingerprint& preset) const
{
    if (library.count (preset) > 0 || snapshots.count (preset) > 0)
        return true;
    for (const auto& [slot, content] : slots)
        if (content == preset)
            return true;
    return false;
}

// The union of the slot, library and kept fingerprints, so a preset found in several places
// appears once.
std::set<Fingerprint> Census::everything() const
{
    auto all = library;
    all.insert (snapshots.begin(), snapshots.end());
    for (const auto& [slot, content] : slots)
        all.insert (content);
    return all;
}

Fingerprint slotContent (const InstrumentSimulator& instrument, int slot)
{
    const auto parts = instrument.getPreset (slot);
    // An empty slot gives an empty fingerprint, which takeCensus uses to leave the slot out of the
    // map.
    return parts.has_value() ? PresetContent::fingerprint (*parts) : Fingerprint();
}

Fingerprint fileContent (const DeviceInfo& model, const juce::File& file)
{
    std::vector<unsigned char> bytes;
    if (!FolderFiles::readWholeFile (file, bytes))
        return {};
    const auto dump = MidiSysex::parseMessages (juce::MemoryBlock (bytes.data(), bytes.size()));
    // A file that cannot be read, or whose messages are not exactly one valid dump of the model,
    // gives an empty fingerprint. takeCensus treats an empty fingerprint as a broken file.
    return MidiSysex::isValidPresetDump (model, dump) ? PresetContent::fingerprint (dump) : Fingerprint();
}

Census takeCensus (const InstrumentSimulator& instrument, const DeviceInfo& model, const juce::File& library,
                   const juce::File& snapshots)
{
    SlotDumps slots;
    // Slots are numbered from 1 to numSlots inclusive.
    for (int slot = 1; slot <= model.numSlots; ++slot)
        if (const auto content = slotContent (instrument, slot); content.isNotEmpty())
            slots[slot] = content;
    return takeCensus (slots, model, library, snapshots);
}

Census takeCensus (const SlotDumps& slots, const DeviceInfo& model, const juce::File& library,
                   const juce::File& snapshots)
{
    Census census;
    census.slots = slots;

    for (const auto& file : filesBelow (library, "*.syx"))
    {
        const auto content = fileContent (model, file);
        if (content.isEmpty())
            census.brokenFiles.add (file.getFullPathName());
        else
            census.library.insert (content);
    }

    const auto keep = [&census] (const Fingerprint& content, const juce::File& file)
    {
        census.snapshots.insert (content);
        // For a pack, the folder recorded is the one that holds the pack, so a preset read from a
        // pack counts as kept in that change folder.
        census.keptIn[content].insert (file.getParentDirectory().getFullPathName());
    };
    for (const auto& file : filesBelow (snapshots, "*.syx"))
    {
        // A kept .syx that does not parse counts as broken only when no .pack lies in the same
        // folder, because in that case its preset is read from the pack in the loop below.
        if (const auto content = fileContent (model, file); content.isNotEmpty())
            keep (content, file);
        else if (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.pack").isEmpty())
            census.brokenKeptFiles.add (file.getFullPathName());
    }
    for (const auto& pack : filesBelow (snapshots, "*.pack"))
        for (const auto& content : presetsInPack (model, pack))
            keep (content, pack);
    return census;
}
} // namespace Soak
