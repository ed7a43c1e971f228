#pragma once

#include "core/jobs/CompareJob.h"

#include <map>
#include <optional>

// The marks of the Device pane after a comparison: per filled slot, whether its sound is saved in
// the library. Kept up to date from what the program itself writes and saves, without reading the
// instrument again: each write says what the slot holds now, an Undo puts back what it held
// before, and a file saved adds to the library the slots are matched against.
class DeviceMarks
{
public:
    // Starts from a comparison's outcome; marks of the same instrument read earlier are replaced.
    void setCompared (const DeviceInfo& model, const CompareOutcome& outcome);
    void clear();
    bool isActive() const { return active; }
    const juce::String& getStableId() const { return model.stableId; }

    SoundIdentity::Mark markOf (int slot) const;
    juce::File matchedFile (int slot) const;
    CompareCounts counts() const;
    // Slots whose sound no library file holds, in slot order.
    juce::Array<int> slotsNotInLibrary() const;

    // A write put this dump into the slot (an upload).
    void slotFilled (int slot, const SoundIdentity::Dump& dump);
    // The same from a single-preset file; false (and the slot's mark dropped) when unreadable.
    bool slotFilledFromFile (int slot, const juce::File& file);
    void slotEmptied (int slot);
    void slotRenamed (int slot, const juce::String& newName);
    // An Undo put back what the slot held before the last write to it.
    void slotRestored (int slot);
    // A preset file was written (a download or a backup).
    void fileSaved (const juce::File& file);
    // Drops the mark of every slot that the list shows empty or under another name than the one
    // read (changed on the instrument itself); true when any went.
    bool forgetChangedSlots (const juce::Array<DeviceSlot>& slots);

private:
    void remember (int slot);
    void setSound (int slot, std::optional<SlotSound> sound);
    void rematchAll();

    bool active = false;
    DeviceInfo model;
    SoundIdentity::LibraryIndex index;
    std::map<int, SlotSound> sounds;
    std::map<int, SoundIdentity::Match> matches;
    // What each slot held before each write since the comparison, newest last; nothing for a slot
    // whose sound is not known (empty, or written before the comparison and not read since).
    std::map<int, std::vector<std::optional<SlotSound>>> history;
};
