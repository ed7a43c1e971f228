#pragma once

#include "core/models/DeviceRecords.h"

#include <vector>

// Which preset files of a folder go back to which slots: every "NNN_Name.syx" that holds exactly
// one preset goes to slot NNN. Files of another model and two files for one slot are listed, so
// that the caller can refuse the whole restore before anything is sent.
struct RestorePlan
{
    struct Item
    {
        int slot = 0;
        juce::File file;
        juce::String name; // as the file holds it
    };

    std::vector<Item> items;       // the files to send, in slot order
    std::vector<Item> damaged;     // damaged files (checksums that do not match), left out of items
    juce::StringArray otherModel;  // file names holding a preset of another model
    juce::String otherModelName;   // that model's name (the first one found)
    juce::StringArray unusable;    // slot-numbered files holding no single preset of any model
    juce::StringArray sharedSlots; // every file whose slot another file claims too

    bool canStart() const { return otherModel.isEmpty() && sharedSlots.isEmpty() && !items.empty(); }
};

// The damaged files' names, for a status or a question.
juce::StringArray damagedFileNames (const RestorePlan& plan);

// Files without a slot number (or with one past the model's last slot) are not part of it.
RestorePlan planRestore (const juce::File& folder, const DeviceInfo& model,
                         const std::vector<DeviceModel>& models);
