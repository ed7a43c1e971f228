// The window's side of safe device writes: nothing is written or backed up while the slot list
// is incomplete, and "Verify Device Writes" decides whether stores are read back.
#include "TransferTestSupport.h"

#include "app/process/PluginProcessor.h"
#include "app/window/AppCommands.h"
#include "core/jobs/DeviceChangeRecorder.h"
#include "core/models/DelvaModel.h"
#include "core/models/HalvornModel.h"

namespace
{
class DeviceSafetyTest : public TransferTest
{
protected:
    void addLibraryPreset (const juce::String& name, uint32_t seed)
    {
        const auto parts = SimulatedSysex::makePreset (SimulatedModel::halvorn(), name, 4, 2, seed);
        juce::MemoryBlock bytes;
        for (const auto& part : parts)
            bytes.append (part.data(), part.size());
        ASSERT_TRUE (
            library().getChildFile (name + ".syx").replaceWithData (bytes.getData(), bytes.getSize()));
    }

    void uploadOntoSlot (const juce::String& name, int slot)
    {
        editor().rebuildLibraryFromFolder (library().getFullPathName());
        auto& pane = editor().getLibraryPane();
        juce::SparseSet<int> rows;
        for (int row = 0; row < pane.filteredLibrary.size(); ++row)
            if (pane.filteredLibrary[row].name == name)
                rows.addRange ({row, row + 1});
        pane.getList().setSelectedRows (rows);
        selectSlots ({slot});
        editor().doUpload();
    }

    AppCommands& commands() { return editor().getAppCommands(); }
};
} // namespace

// The middle part of the slot names is lost: slots 121 to 240 would look empty. Until a whole
// list arrives no upload, delete or backup starts, and the status says why; Refresh Device asks
// again.
TEST_F (DeviceSafetyTest, AnIncompleteSlotListBlocksEveryWriteUntilRefreshLoadsItWhole)
{
    halvorn->fillWithPresets (360);
    setFaults (
        [] (auto& f)
        {
            f.nameParts = 3;
            f.droppedNameParts = {2};
        });
    auto& app = open();
    addLibraryPreset ("Bass", 7);
    const auto before = halvorn->getPreset (130);
    ASSERT_TRUE (
        app.pumpUntil ([&] { return app.status() == "Couldn't load presets - try Refresh Device"; }, 8000));
    EXPECT_TRUE (app.deviceRowNames().isEmpty()) << "no list with gaps is shown";
    halvorn->resetCounters();

    const std::vector<std::pair<const char*, std::function<void()>>> attempts = {
        {"upload", [&] { uploadOntoSlot ("Bass", 130); }},
        {"delete", [&] { editor().doDelete(); }},
        {"backup", [&] { commands().appMenuItemChosen (AppCommands::backUpDevice); }},
    };
    for (const auto& [what, attempt] : attempts)
    {
        SCOPED_TRACE (what);
        editor().setStatus ({});
        attempt();
        app.tick (2);
        EXPECT_EQ (app.status(), "Couldn't load presets - try Refresh Device");
        EXPECT_FALSE (editor().getTransfers().transferRunning());
    }
    EXPECT_EQ (halvorn->countReceived (0x13) + halvorn->countReceived (0x14) + halvorn->countReceived (0x12),
               0);
    EXPECT_EQ (halvorn->getPreset (130), before);

    setFaults ([] (auto& f) { f.droppedNameParts = {}; });
    commands().appMenuItemChosen (AppCommands::refreshDevice);
    ASSERT_TRUE (app.waitUntilReady());
    EXPECT_TRUE (harness->connection().areNamesComplete());
    EXPECT_EQ (app.deviceRowNames().size(), 360);

    uploadOntoSlot ("Bass", 130);
    ASSERT_TRUE (waitForAlert ("Slot occupied")) << "the filled slot is known now";
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Overwrite"));
    ASSERT_TRUE (waitForEnd ("Uploaded"));
    EXPECT_EQ (app.status(), "Uploaded 1 preset to Halvorn: slot 130");
}

// A tick item of the application menu, kept with the processor's state: on, stores are read back
// and one the instrument did not make is named; off, the acknowledgement counts.
TEST_F (DeviceSafetyTest, VerifyDeviceWritesDecidesWhetherStoresAreReadBack)
{
    auto& app = open();
    addLibraryPreset ("Bass", 7);
    const auto entry = [this]
    { return *findMenuEntry (commands().describeAppMenu(), AppCommands::verifyDeviceWrites); };
    EXPECT_TRUE (entry().ticked) << "on by default";

    setFaults ([] (auto& f) { f.ignoredWrites = {25}; });
    halvorn->resetCounters();
    uploadOntoSlot ("Bass", 25);
    ASSERT_TRUE (waitForEnd ("Uploaded"));
    EXPECT_EQ (app.status(), "Uploaded 0 of 1 preset to Halvorn - 1 slot not verified: 25");
    EXPECT_EQ (app.deviceRowNames()[24], "") << "not shown as written";
    EXPECT_GT (halvorn->countReceived (0x12), 0);

    commands().appMenuItemChosen (AppCommands::verifyDeviceWrites);
    EXPECT_FALSE (entry().ticked);
    EXPECT_FALSE (app.processor().getSettings().getVerifyDeviceWrites());

    setFaults ([] (auto& f) { f.ignoredWrites = {}; });
    halvorn->resetCounters();
    uploadOntoSlot ("Bass", 26);
    ASSERT_TRUE (waitForEnd ("Uploaded"));
    EXPECT_EQ (app.status(), "Uploaded 1 preset to Halvorn: slot 26");
    EXPECT_EQ (halvorn->countReceived (0x12), 0) << "nothing read back";
}

// A port identifier handed out again can bring a Delva under the name a Halvorn's changes are kept
// under: those changes are not offered to it; one made to a Delva is.
TEST_F (DeviceSafetyTest, AChangeOfAnotherModelIsNeverOfferedForUndo)
{
    ports.remove (halvorn);
    auto delva = ports.addInstrument (SimulatedModel::delva());
    delva->fillWithPresets (10);
    open();
    const auto& current = harness->connection().getCurrentDevice();
    ASSERT_EQ (current.modelId, DelvaData::getDeviceInfo().modelId);

    const auto target = snapshotTargetFor (current.stableId);
    SnapshotStore store (target.root, target.stableId);
    const std::vector<std::vector<unsigned char>> kept{{0xf0, 0x01, 0xf7}};
    auto halvornChange = store.beginChange ("Upload", HalvornData::getDeviceInfo());
    ASSERT_TRUE (halvornChange.has_value());
    ASSERT_TRUE (
        store.keepPreset (*halvornChange, 3, "Halvorn Pad", kept, SnapshotStore::Written::emptySlot()));
    EXPECT_FALSE (editor().canUndoDeviceChange());

    auto delvaChange = store.beginChange ("Delete", DelvaData::getDeviceInfo());
    ASSERT_TRUE (delvaChange.has_value());
    ASSERT_TRUE (store.keepPreset (*delvaChange, 4, "Delva Pad", kept, SnapshotStore::Written::emptySlot()));
    EXPECT_TRUE (editor().canUndoDeviceChange());
}
