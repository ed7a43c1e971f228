// Which files of a folder a restore sends to which slots, and what makes it refuse.
#include "TempFolder.h"

#include "core/jobs/UploadPlanner.h"
#include "core/library/PresetFiles.h"
#include "core/library/RestorePlan.h"
#include "core/library/SafeFileWrite.h"
#include "core/models/DeviceCatalog.h"
#include "core/models/HalvornModel.h"
#include "sim/SimulatedModel.h"

#include <gtest/gtest.h>

namespace
{
// Writes one file holding every part of a simulated preset of `model`, back to back, under the
// given preset name; three parts unless told otherwise.
void writePreset (const juce::File& file, const SimulatedModel& model, const juce::String& name,
                  int numParts = 3)
{
    juce::MemoryBlock bytes;
    for (const auto& part : SimulatedSysex::makePreset (model, name, 2, numParts, 7))
        bytes.append (part.data(), part.size());
    ASSERT_TRUE (writeFileSafely (file, bytes));
}

// Keeps the order of `plan.items`, so comparing with a list also checks that order.
juce::StringArray fileNamesOf (const RestorePlan& plan)
{
    juce::StringArray names;
    for (const auto& item : plan.items)
        names.add (item.file.getFileName());
    return names;
}

const DeviceInfo& halvorn()
{
    return HalvornData::getDeviceInfo();
}
} // namespace

TEST (RestorePlan, SlotNumberedPresetsOfTheModelGoToTheirSlots)
{
    TempFolder folder;
    // Written out of slot order on purpose: the plan is expected to list items by slot, 001, 012
    // and then 360.
    writePreset (folder / "012_Glass.syx", SimulatedModel::halvorn(), "Glass Keys");
    // A one-part preset is still planned like the three-part ones.
    writePreset (folder / "001_Pad.syx", SimulatedModel::halvorn(), "Pad", 1);
    writePreset (folder / "360_Last.syx", SimulatedModel::halvorn(), "Last");
    // An unnumbered name, slot 361 beyond the last slot and a `.txt` file are all expected to be
    // left out without being listed as unusable; only the `.syx` file that is no preset lands in
    // `unusable`.
    writePreset (folder / "Unnumbered.syx", SimulatedModel::halvorn(), "Loose");
    writePreset (folder / "361_Beyond.syx", SimulatedModel::halvorn(), "Beyond");
    writePreset (folder / "007_Other.txt", SimulatedModel::halvorn(), "Not syx");
    ASSERT_TRUE ((folder / "009_Broken.syx").replaceWithText ("not a preset"));

    const auto plan = planRestore (folder.get(), halvorn(), DeviceCatalog::getModels());

    EXPECT_EQ (fileNamesOf (plan), juce::StringArray ({"001_Pad.syx", "012_Glass.syx", "360_Last.syx"}));
    ASSERT_EQ (plan.items.size(), 3u);
    EXPECT_EQ (plan.items[0].slot, 1);
    EXPECT_EQ (plan.items[1].slot, 12);
    // The plan takes the name stored in the file's bytes, not the part after the slot number.
    EXPECT_EQ (plan.items[1].name, "Glass Keys") << "the name the file holds";
    EXPECT_EQ (plan.unusable, juce::StringArray ("009_Broken.syx"));
    EXPECT_TRUE (plan.otherModel.isEmpty());
    EXPECT_TRUE (plan.sharedSlots.isEmpty());
    EXPECT_TRUE (plan.canStart());
}

TEST (RestorePlan, AnotherModelsFilesOrTwoFilesForOneSlotStopTheWholeRestore)
{
    const struct
    {
        const char* what;
        std::vector<std::pair<const char*, bool>> files; // name, is a Halvorn preset (else Delva)
        juce::StringArray otherModel;
        juce::StringArray sharedSlots;
    } cases[] = {
        {"one Delva file among Halvorn ones", {{"001_A.syx", true}, {"002_B.syx", false}}, {"002_B.syx"}, {}},
        {"only Delva files", {{"001_A.syx", false}, {"003_C.syx", false}}, {"001_A.syx", "003_C.syx"}, {}},
        {"two files for slot 5",
         {{"005_A.syx", true}, {"005_B.syx", true}, {"006_C.syx", true}},
         {},
         {"005_A.syx", "005_B.syx"}},
    };

    // Each case gets its own folder, so files of one case never reach the next.
    for (const auto& c : cases)
    {
        TempFolder folder;
        for (const auto& [name, isHalvorn] : c.files)
            writePreset (folder / name, isHalvorn ? SimulatedModel::halvorn() : SimulatedModel::delva(), "P");

        const auto plan = planRestore (folder.get(), halvorn(), DeviceCatalog::getModels());
        EXPECT_EQ (plan.otherModel, c.otherModel) << c.what;
        EXPECT_EQ (plan.sharedSlots, c.sharedSlots) << c.what;
        // `otherModelName` names the model the foreign files belong to, and stays empty when every
        // file is this model's.
        EXPECT_EQ (plan.otherModelName, c.otherModel.isEmpty() ? "" : "Delva") << c.what;
        EXPECT_FALSE (plan.canStart()) << c.what;
    }

    // An empty folder gives no items, and a plan with nothing to send cannot start.
    TempFolder empty;
    EXPECT_FALSE (planRestore (empty.get(), halvorn(), DeviceCatalog::getModels()).canStart())
        << "nothing to send";
}

TEST (RestorePlan, LeavesOutADamagedFileAndNamesIt)
{
    TempFolder folder;
    writePreset (folder / "001_Pad.syx", SimulatedModel::halvorn(), "Pad");
    writePreset (folder / "002_Flipped.syx", SimulatedModel::halvorn(), "Flipped");
    writePreset (folder / "003_Bass.syx", SimulatedModel::halvorn(), "Bass");

    // One data byte of the second part changes; its checksum no longer matches.
    juce::MemoryBlock bytes;
    ASSERT_TRUE ((folder / "002_Flipped.syx").loadFileAsData (bytes));
    auto* data = static_cast<unsigned char*> (bytes.getData());
    // Finds the first 0xf7 that ends the first part; index i+1 is where the second part begins, so
    // i+12 lies eleven bytes into it. The loop stops as soon as that index is set.
    size_t secondPartByte = 0;
    for (size_t i = 0, ends = 0; i < bytes.getSize() && secondPartByte == 0; ++i)
        if (data[i] == 0xf7 && ++ends == 1)
            secondPartByte = i + 12;
    data[secondPartByte] ^= 0x01;
    ASSERT_TRUE ((folder / "002_Flipped.syx").replaceWithData (bytes.getData(), bytes.getSize()));

    // Own checksums are a per-model setting that outlives this test, so it is set explicitly here
    // and switched off again at the end.
    MidiSysex::setOwnChecksums (halvorn(), false);
    const auto plan = planRestore (folder.get(), halvorn(), DeviceCatalog::getModels());
    EXPECT_EQ (fileNamesOf (plan), juce::StringArray ({"001_Pad.syx", "003_Bass.syx"}));
    ASSERT_EQ (plan.damaged.size(), 1u);
    // The damaged file keeps its slot in `plan.damaged`, apart from the items a restore sends.
    EXPECT_EQ (plan.damaged[0].slot, 2) << "kept for a send the user asks for";
    EXPECT_EQ (damagedFileNames (plan), juce::StringArray ("002_Flipped.syx"));
    EXPECT_EQ (TessaryData::damagedLeftOutText (damagedFileNames (plan)),
               "Left out damaged file 002_Flipped.syx");
    EXPECT_TRUE (plan.unusable.isEmpty()) << "a damaged preset is still a preset of the model";

    // The instrument that computes checksums of its own wrote such files itself.
    MidiSysex::setOwnChecksums (halvorn(), true);
    // The same flipped byte is accepted once the model counts as computing checksums of its own,
    // and no file is reported damaged.
    const auto own = planRestore (folder.get(), halvorn(), DeviceCatalog::getModels());
    EXPECT_EQ (fileNamesOf (own), juce::StringArray ({"001_Pad.syx", "002_Flipped.syx", "003_Bass.syx"}));
    EXPECT_TRUE (own.damaged.empty());
    MidiSysex::setOwnChecksums (halvorn(), false);
}
