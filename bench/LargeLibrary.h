#pragma once

// A library as a musician who has owned the instrument for years keeps it: 100,000 Halvorn presets
// in 200 folders, 30 % of them copies of another preset in the library - two thirds of those
// under another name, a third byte for byte in another folder. Written into a new temporary
// folder, or into a given one (a library folder of a temporary home), and removed with it.
#include "../tests/core/DumpFixtures.h"

#include "core/models/HalvornModel.h"
#include "sim/SimulatedModel.h"

#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <unordered_map>
#include <vector>

class LargeLibrary
{
public:
    static constexpr int defaultPresets = 100000;
    static constexpr int defaultFolders = 200;

    explicit LargeLibrary (int presetCount = defaultPresets, int folderCount = defaultFolders,
                           double copyShare = 0.3, const juce::File& rootToUse = {})
        : root (rootToUse != juce::File()
                    ? rootToUse
                    : juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("tessary-bench-library-", "", false))
    {
        root.createDirectory();
        for (int f = 0; f < folderCount; ++f)
        {
            folders.add (root.getChildFile (juce::String::formatted ("Pack %03d", f)));
            folders.getReference (f).createDirectory();
        }

        const auto copies = static_cast<int> (presetCount * copyShare);
        const auto originals = presetCount - copies;

        // Each preset's sound (the original it is, or copies) and whether it is renamed; then all of
        // them dealt out over the folders in a shuffled order, so that copies land anywhere.
        struct Entry
        {
            uint32_t sound;
            bool renamed;
        };
        std::vector<Entry> entries;
        entries.reserve (static_cast<size_t> (presetCount));
        for (int i = 0; i < originals; ++i)
            entries.push_back ({static_cast<uint32_t> (i), false});
        std::mt19937 random (39);
        for (int i = 0; i < copies; ++i)
            entries.push_back (
                {static_cast<uint32_t> (random() % static_cast<uint32_t> (originals)), i % 3 != 0});
        std::shuffle (entries.begin(), entries.end(), random);

        const auto& model = HalvornData::getDeviceInfo();
        std::unordered_map<uint32_t, int> membersOfSound;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const auto& entry = entries[i];
            auto layout = layoutFor (entry.sound);
            if (entry.renamed)
                layout.name = SimulatedSysex::presetNameFor (static_cast<int> (i) + 7).toStdString() + " v2";

            // Unique within its folder by the running number.
            const auto& folder =
                folders.getReference (static_cast<int> (i % static_cast<size_t> (folderCount)));
            const auto name =
                juce::String (layout.name) + juce::String::formatted (" %06d.syx", static_cast<int> (i));
            const auto bytes = DumpFixtures::concat (DumpFixtures::makeDump (model, layout));
            writeFile (folder.getChildFile (name), bytes);
            ++membersOfSound[entry.sound];
        }

        for (const auto& [sound, members] : membersOfSound)
            if (members >= 2)
            {
                ++expectedGroups;
                expectedGrouped += members;
            }
        presets = presetCount;
    }

    ~LargeLibrary() { root.deleteRecursively(); }

    LargeLibrary (const LargeLibrary&) = delete;
    LargeLibrary& operator= (const LargeLibrary&) = delete;

    const juce::File root;
    juce::Array<juce::File> folders;
    int presets = 0;
    int expectedGroups = 0;  // sounds met two or more times
    int expectedGrouped = 0; // presets of those sounds

private:
    static DumpFixtures::DumpLayout layoutFor (uint32_t sound)
    {
        DumpFixtures::DumpLayout layout;
        layout.name = SimulatedSysex::presetNameFor (static_cast<int> (sound)).toStdString();
        layout.category = static_cast<int> (sound % 19);
        layout.parts = 2 + static_cast<int> (sound % 3);
        layout.firstDataSize = 60 + sound % 90;
        layout.partDataSize = 90 + (sound * 7) % 120;
        layout.seed = sound;
        return layout;
    }

    // Plain writes: the generator should not take longer than what it measures.
    static void writeFile (const juce::File& file, const DumpFixtures::Bytes& bytes)
    {
        const int fd =
            ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        [[maybe_unused]] const auto written = ::write (fd, bytes.data(), bytes.size());
        ::close (fd);
    }
};
