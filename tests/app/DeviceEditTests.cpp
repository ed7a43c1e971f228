// Deleting and renaming presets on the instrument, as a user does it.
#include "TransferTestSupport.h"

namespace
{
class DeviceEditTest : public TransferTest
{
protected:
    // Hands the name straight to the device pane's rename handler, as if the user had finished
    // editing that slot's name. This only starts the flow: a changed name brings up the "Rename
    // sound" question, and the instrument is written only after "Rename" is pressed.
    void commitRename (int slot, const juce::String& name)
    {
        editor().getDevicePane().onRenameCommitted (slot, name);
    }
};
} // namespace

TEST_F (DeviceEditTest, DeletesTheFilledSlotsOfTheSelection)
{
    auto& app = open();
    const auto third = halvorn->getPreset (3);

    // Slot 300 holds no preset, so only slots 2 and 4 count toward the question and the delete.
    selectSlots ({2, 4, 300});
    editor().getDevicePane().onDeleteRequested();
    ASSERT_TRUE (waitForAlert ("Delete requested"));
    // The count is of filled slots only: three selected, two filled, so "2".
    EXPECT_EQ (AppTest::alertMessage(), "Delete 2 selected presets from Halvorn?");
    EXPECT_EQ (AppTest::alertButtons(), juce::StringArray ({"Delete", "Cancel"}));
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Delete"));
    ASSERT_TRUE (waitForEnd ("Deleted"));
    EXPECT_EQ (app.status(), "Deleted 2 presets from Halvorn");
    // Both deleted slots are now empty on the instrument, while slot 3 between them keeps its
    // bytes exactly.
    EXPECT_FALSE (halvorn->getPreset (2).has_value());
    EXPECT_FALSE (halvorn->getPreset (4).has_value());
    EXPECT_EQ (halvorn->getPreset (3), third);
    // Device rows are zero-based, so row 1 is slot 2; its name is blank once the slot is empty.
    EXPECT_EQ (app.deviceRowNames()[1], "");
    // Two deletes leave 18, so the pane's count of used slots dropped by exactly the two presets
    // removed.
    EXPECT_EQ (editor().getDevicePane().getUsedSlots(), 18);

    // A selection of empty slots only asks nothing and starts no transfer; the status is set at
    // once, so it is checked without waiting.
    selectSlots ({300});
    editor().getDevicePane().onDeleteRequested();
    EXPECT_EQ (app.status(), "Select device presets to delete");
}

TEST_F (DeviceEditTest, ARefusedDeleteKeepsItsPresetAndAnUnplugIsReported)
{
    auto& app = open();
    // The simulated instrument refuses the delete of slot 6 alone, so slot 5 goes and slot 6
    // stays.
    setFaults ([] (auto& faults) { faults.refusedSlots = {6}; });
    const auto sixth = halvorn->getPreset (6);

    selectSlots ({5, 6});
    editor().getDevicePane().onDeleteRequested();
    ASSERT_TRUE (waitForAlert ("Delete requested"));
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Delete"));
    ASSERT_TRUE (waitForEnd ("Deleted"));
    // The status counts what the instrument carried out against what was asked: 1 of 2.
    EXPECT_EQ (app.status(), "Deleted 1 of 2");
    EXPECT_EQ (halvorn->getPreset (6), sixth);
    // Row 5 is slot 6; the refused preset still shows its name.
    EXPECT_NE (app.deviceRowNames()[5], "");

    // Gone after the first of three deletes.
    setFaults (
        [] (auto& faults)
        {
            faults.refusedSlots.clear();
            // The instrument disappears after answering one message, partway through the three
            // deletes.
            faults.vanishAfterMessages = 1;
        });
    selectSlots ({7, 8, 9});
    editor().getDevicePane().onDeleteRequested();
    ASSERT_TRUE (waitForAlert ("Delete requested"));
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Delete"));
    // The unplug is noticed on ticks, so the test ticks until the status changes rather than
    // waiting for a transfer end.
    ASSERT_TRUE (tickUntilStatusStarts ("Delete stopped"));
    // How many deletes went through before the unplug is not pinned; only the prefix and the total
    // of 3 are checked.
    EXPECT_TRUE (app.status().startsWith ("Delete stopped - Halvorn disconnected (deleted "));
    EXPECT_TRUE (app.status().endsWith (" of 3)"));
}

TEST_F (DeviceEditTest, ADeleteFinishingAfterADeviceSwitchLeavesTheOtherListAlone)
{
    // A second instrument of the same model, on its own port, with 4 presets that the stopped
    // delete must not touch.
    auto other = ports.addInstrument (SimulatedModel::halvorn(), "Halvorn-2");
    other->fillWithPresets (4);
    auto& app = open();

    // 300 ms per answer keeps the delete running long enough to switch devices under it.
    setFaults ([] (auto& faults) { faults.latencyMs = 300; });
    selectSlots ({1, 2});
    editor().getDevicePane().onDeleteRequested();
    ASSERT_TRUE (waitForAlert ("Delete requested"));
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Delete"));
    ASSERT_TRUE (editor().getTransfers().transferRunning());

    // The user picks the other instrument while the delete runs: stopped, then switched at once.
    ASSERT_TRUE (isCurrent (halvorn));
    // Stop, switch, open and status are called in the order the user's pick runs them, so the
    // switch happens while the stopped job may still finish late.
    const auto otherModel = presentDevice (other);
    editor().stopTransfer();
    app.connection().switchToDevice (otherModel);
    app.connection().openDeviceConnection();
    editor().setStatus ("Ready");
    ASSERT_TRUE (app.waitUntilReady());
    app.pump (100);
    // The pane lists the other instrument's 4 filled slots; a late completion that emptied slots 1
    // and 2 here would drop this to 2.
    EXPECT_EQ (editor().getDevicePane().getUsedSlots(), 4) << "no slot of the other instrument was emptied";
    // The stopped job's end must not overwrite the status set after the switch.
    EXPECT_EQ (app.status(), "Ready");
    EXPECT_TRUE (other->getPreset (1).has_value());
}

TEST_F (DeviceEditTest, RenameChangesOnlyTheNameOnTheInstrument)
{
    halvorn->setPreset (7, "Old Name", 5);
    auto& app = open();
    // A copy of the preset's parts, taken before any rename, for the byte comparison at the end.
    const auto before = *halvorn->getPreset (7);

    // Unchanged: nothing is asked.
    commitRename (7, "Old Name");
    // Gives any alert time to appear; none must.
    app.pump (20);
    EXPECT_EQ (EditorHarness::findAlert(), nullptr);

    // Thirty characters go in; the question already shows them cut to the first 24.
    commitRename (7, "A Name Of Thirty Characters!!!");
    ASSERT_TRUE (waitForAlert ("Rename sound"));
    EXPECT_EQ (AppTest::alertMessage(), "Rename \"Old Name\" to \"A Name Of Thirty Charact\"?");
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Rename"));
    // The row takes the new name as soon as Rename is pressed, before the instrument has answered.
    EXPECT_EQ (app.deviceRowNames()[6], "A Name Of Thirty Charact") << "shown at once";
    ASSERT_TRUE (waitForEnd ("Renamed"));
    EXPECT_EQ (app.status(), "Renamed slot 7 to A Name Of Thirty Charact");
    EXPECT_EQ (halvorn->getSlotName (7), "A Name Of Thirty Charact");

    // Everything but the name (and the checksum) is the same.
    const auto after = *halvorn->getPreset (7);
    // Renaming keeps the same number of parts.
    ASSERT_EQ (after.size(), before.size());
    // Parts from index 1 on must match byte for byte; part 0 is compared only by its length below.
    for (size_t i = 1; i < after.size(); ++i)
        EXPECT_EQ (after[i], before[i]) << "part " << i + 1;
    // Part 0 changes content but must keep its byte count.
    EXPECT_EQ (after[0].size(), before[0].size());
}

TEST_F (DeviceEditTest, AFailedRenameIsRolledBack)
{
    halvorn->setPreset (7, "Old Name", 5);
    auto& app = open();
    const auto before = *halvorn->getPreset (7);

    // The instrument refuses writes to slot 7, so the rename fails after the row was already
    // changed.
    setFaults ([] (auto& faults) { faults.refusedSlots = {7}; });
    commitRename (7, "New");
    ASSERT_TRUE (waitForAlert ("Rename sound"));
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Rename"));
    ASSERT_TRUE (waitForEnd ("Couldn't rename"));
    EXPECT_EQ (app.status(), "Couldn't rename preset on Halvorn");
    // Row 6 is slot 7; the name shown at once is put back when the instrument refuses.
    EXPECT_EQ (app.deviceRowNames()[6], "Old Name");
    EXPECT_EQ (*halvorn->getPreset (7), before);

    // Unplugged while renaming.
    setFaults (
        [] (auto& faults)
        {
            faults.refusedSlots.clear();
            // The instrument answers one message and then disappears mid-rename.
            faults.vanishAfterMessages = 1;
        });
    commitRename (7, "Newer");
    ASSERT_TRUE (waitForAlert ("Rename sound"));
    ASSERT_TRUE (EditorHarness::pressAlertButton ("Rename"));
    ASSERT_TRUE (tickUntilStatusStarts ("Rename stopped"));
    // A single-slot rename reports no count, unlike a stopped delete.
    EXPECT_EQ (app.status(), "Rename stopped - Halvorn disconnected");
    // Neither the refused rename nor the interrupted one changed a byte on the instrument.
    EXPECT_EQ (*halvorn->getPreset (7), before);
}
