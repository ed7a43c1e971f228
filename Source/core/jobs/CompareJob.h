#pragma once

#include "core/jobs/TransferJob.h"
#include "core/library/SoundIdentity.h"

#include <map>
#include <memory>
#include <vector>

// Comparing the instrument with the library: every filled slot is read (a transfer like a backup,
// with progress, Stop and resume), then matched by sound against the presets of the library
// folders, listed and keyed in one pass over their files.

// One slot as it was read: the sound, kept so that later writes can update its mark.
struct SlotSound
{
    int slot = 0;
    juce::String name;
    SoundIdentity::Dump dump;
    SoundIdentity::Fingerprint fingerprint;
};

struct CompareRequest
{
    juce::Array<int> slots;          // filled slots still to read, in slot order
    juce::Array<juce::String> names; // their names as the slot list holds them
    juce::Array<juce::File> folders; // the library folders compared with
    juce::String deviceName;
    juce::String startStableId;
    int maxUnansweredInARow = 3;

    // Carried over from an interrupted run of the same comparison: what was read already.
    std::vector<SlotSound> readBefore;
    juce::Array<int> notReceivedBefore;
};

struct CompareCounts
{
    int saved = 0;
    int otherName = 0;
    int notInLibrary = 0;
};

struct CompareOutcome
{
    std::vector<SlotSound> read; // earlier runs included, in reading order
    juce::Array<int> notReceived;
    std::shared_ptr<const SoundIdentity::LibraryIndex> index; // the library as it was compared with
    std::map<int, SoundIdentity::Match> matches;              // of every slot read
    bool stopped = false;
    bool disconnected = false;
    bool notResponding = false;
    CompareRequest rest; // the slots not read yet, with what was read

    int remaining() const { return rest.slots.size(); }
    bool complete() const { return remaining() == 0; }
    bool resumable() const { return !stopped && remaining() > 0; }
    CompareCounts counts() const;
    TransferEnd end() const { return readEnd (*this); }
};

// The request for reading every filled slot of a slot list.
CompareRequest makeCompareRequest (const juce::Array<DeviceSlot>& slotList,
                                   const juce::Array<juce::File>& folders, const juce::String& deviceName,
                                   const juce::String& stableId);

// The library folders' presets of the model, keyed by sound.
std::shared_ptr<SoundIdentity::LibraryIndex> indexFolders (const DeviceInfo& model,
                                                           const juce::Array<juce::File>& folders);

// Runs the comparison (transfer thread). Progress and renames found on the instrument go to the
// sink; the library is read after the slots, so the marks describe it as it is at the end.
CompareOutcome runCompareJob (JobContext& ctx, const CompareRequest& request);

// "Halvorn: 280 presets saved, 4 saved under another name, 8 not in the library".
juce::String compareSummaryText (const juce::String& deviceName, const CompareCounts& counts);

// For a question about replacing presets: "'Glass Lead' is not saved in the library.", "'A' and 'B'
// are not saved...", up to three names and how many more; nothing for no names.
juce::String notSavedText (const juce::StringArray& names);

// The summary, or what stopped the comparison, and how many slots did not arrive.
juce::String compareStatusText (const CompareOutcome& outcome);
