// Importing preset and bank files into the library folder (chosen or dropped from the file
// manager) and exporting library presets as one bank file, as a user does it.
#include "LibraryTestSupport.h"

#include "core/library/PresetImport.h"
#include "core/models/DelvaModel.h"

namespace
{
using Files = std::map<juce::String, DumpFixtures::Bytes>;

// Fixture that drives the Library pane's import and export the way a user does, and learns that
// the work finished by waiting on the status line rather than on any return value.
class ImportExportTest : public LibraryTest
{
protected:
    // The two routes into the same import; every import case below runs through both and must end
    // the same way.
    enum class Way
    {
        chosen,
        dropped
    };

    // Imports these files the way a user would: through the chooser or by dropping them.
    void import (const juce::Array<juce::File>& files, Way way)
    {
        if (way == Way::chosen)
        {
            // The queued files answer the chooser that doImportPresets opens, so they have to be
            // queued before the call; with nothing queued the chooser counts as cancelled.
            harness->queueChosenFiles (files);
            editor().doImportPresets();
            // A chosen import ends here so that it is not also sent as a drop.
            return;
        }

        juce::StringArray paths;
        for (const auto& file : files)
            paths.add (file.getFullPathName());
        // A real drag asks the pane first, so the drop is only sent once the pane has said yes;
        // being an ASSERT in a void helper, a failure ends this helper, not the calling test.
        ASSERT_TRUE (pane().isInterestedInFileDrag (paths));
        // Any point inside the pane will do; the position plays no part in what is imported.
        pane().filesDropped (paths, 20, 20);
    }

    bool waitForImport()
    {
        // Waits for either outcome, because an import that only met duplicates or incompatible
        // files reports "No new files" instead of "Imported".
        return waitUntil (
            [&]
            {
                const auto status = harness->status();
                return status.startsWith ("Imported ") || status.startsWith ("No new files");
            });
    }

    // The presets a bank file holds, read back as an import would read them.
    static PresetBatch presetsIn (const juce::File& bank)
    {
        // Parses the bank with the same extraction an import uses, so names, slot numbers and
        // message bytes are checked as the app itself would see them.
        return MidiSysex::extractPresets (model(), DumpFixtures::toBlock (read (bank)));
    }

    static Bytes joined (const PresetBatch::Preset& preset)
    {
        // Concatenates one preset's messages back into raw bytes, so it can be compared with the
        // library file it came from.
        Bytes bytes;
        for (const auto& message : preset.messages)
            DumpFixtures::append (bytes, message);
        return bytes;
    }

    // Selects the files, asks for the export and answers the chooser with `chosen`.
    void exportSelection (const juce::StringArray& fileNames, const juce::File& chosen)
    {
        // Selection first, then the chooser's answer, then the request; when slot numbers are
        // found, the question comes before the chooser and the queued answer waits for it.
        select (fileNames);
        harness->queueChosenFiles ({chosen});
        pane().onExportRequested();
    }

    bool waitForExport()
    {
        // Only the prefix is fixed; the rest of the status names the target and any skipped
        // presets.
        return waitUntil ([&] { return harness->status().startsWith ("Exported "); });
    }
};

DumpFixtures::Bytes withSlot (int slot, const DumpFixtures::Bytes& dump)
{
    // Puts a slot-info message in front of the dump, so a bank made of these carries slot numbers,
    // which the import writes as a three-digit file-name prefix.
    return DumpFixtures::joined ({DumpFixtures::makeSlotInfo (HalvornData::getDeviceInfo(), slot), dump});
}
} // namespace

//==============================================================================
TEST_F (ImportExportTest, ImportCountsWhatItWroteAndWhatItLeft)
{
    const auto pad = dump ("Pad");
    // Same preset name as pad but different bytes, so a second Pad.syx is a clash to rename, not a
    // duplicate.
    const auto otherPad = dump ("Pad", 7);
    // A preset of the other model, which the import keeps on disk but lists only while that model
    // is connected.
    const auto delva =
        DumpFixtures::concat (DumpFixtures::makeDump (DelvaData::getDeviceInfo(), "Delva Pad"));

    // Each case gives the library before the import, the files imported from elsewhere, the
    // expected status, the files the library gains and the rows the pane then shows.
    const struct
    {
        const char* what;
        Files before;
        Files chosen; // written elsewhere, then imported
        const char* status;
        Files added;
        juce::StringArray rows;
    } cases[] = {
        {"the same content",
         {{"Pad.syx", pad}},
         {{"Pad.syx", pad}},
         "No new files imported into Tessary (1 duplicates removed)",
         {},
         {"Pad.syx"}},
        {"another Pad.syx",
         {{"Pad.syx", pad}},
         {{"Pad.syx", otherPad}},
         "Imported 1 file into Tessary (1 renamed)",
         {{"Pad(2).syx", otherPad}},
         {"Pad(2).syx", "Pad.syx"}},
        {"a bank with slot info for two of three",
         {},
         {{"Bank.syx", DumpFixtures::joined (
                           {withSlot (3, dump ("Alpha")), withSlot (17, dump ("Beta/2")), dump ("Gamma")})}},
         "Imported 3 files into Tessary",
         {{"003_Alpha.syx", dump ("Alpha")},
          {"017_Beta2.syx", dump ("Beta/2")},
          {"Gamma.syx", dump ("Gamma")}},
         {"003_Alpha.syx", "017_Beta2.syx", "Gamma.syx"}},
        {"a preset of the other model",
         {},
         {{"Delva.syx", delva}},
         "Imported 1 Delva preset into Tessary - listed when a Delva is connected",
         {{"Delva.syx", delva}},
         {}},
        {"a file of neither model",
         {{"Pad.syx", pad}},
         {{"Noise.syx", {0xf0, 0x7e, 0x01, 0xf7, 0x12}}},
         "No new files imported into Tessary (1 incompatible)",
         {},
         {"Pad.syx"}},
    };

    // Both routes share one table, so a drop and a chooser must report and write exactly the same.
    for (const auto way : {Way::chosen, Way::dropped})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (way == Way::chosen ? "chosen: " : "dropped: ") + c.what);
            // The library and the outside folder are emptied for each case, so nothing from an
            // earlier case is counted as a duplicate or a clash.
            library().deleteRecursively();
            elsewhere().deleteRecursively();
            ASSERT_TRUE (library().createDirectory() && elsewhere().createDirectory());
            for (const auto& [name, bytes] : c.before)
                write (library().getChildFile (name), bytes);
            juce::Array<juce::File> chosen;
            for (const auto& [name, bytes] : c.chosen)
                chosen.add (write (elsewhere().getChildFile (name), bytes));
            // Opened after the files are in place, so the first listing already holds the case's
            // before files.
            auto& app = open();

            import (chosen, way);
            ASSERT_TRUE (waitForImport());

            EXPECT_EQ (app.status(), c.status);
            auto expected = c.before;
            // std::map::insert never replaces an existing key, so a case can only add to what was
            // there; for "another Pad.syx", Pad.syx still has to hold pad and Pad(2).syx holds
            // otherPad.
            expected.insert (c.added.begin(), c.added.end());
            EXPECT_EQ (contentsOf (library()), expected);
            // For the bank case, slot 3 gives "003_Alpha.syx", slot 17 with the name "Beta/2"
            // gives "017_Beta2.syx", and Gamma without slot info keeps its bare name.
            EXPECT_EQ (rowFiles(), c.rows);
        }
    }
}

TEST_F (ImportExportTest, DropsAreTakenOnlyByTheLibraryPaneAndOnlyForPresetFiles)
{
    const auto pad = write (elsewhere() / "Pad.syx", dump ("Pad"));
    const auto notes = elsewhere() / "notes.txt";
    ASSERT_TRUE (notes.replaceWithText ("not a preset"));
    auto& app = open();

    const juce::StringArray both (pad.getFullPathName(), notes.getFullPathName());
    // A drag is taken when at least one of its files is a preset file; a drag of the text file
    // alone is refused.
    EXPECT_TRUE (pane().isInterestedInFileDrag (both));
    EXPECT_FALSE (pane().isInterestedInFileDrag (juce::StringArray (notes.getFullPathName())));
    // The Device pane takes no file drags at all.
    EXPECT_FALSE (editor().getDevicePane().isInterestedInFileDrag (both));

    pane().filesDropped (both, 20, 20);
    ASSERT_TRUE (waitForImport());
    EXPECT_EQ (app.status(), "Imported 1 file into Tessary") << "the text file is not offered to the import";
    EXPECT_EQ (rowFiles(), juce::StringArray ("Pad.syx"));
    // A drop never opens the chooser, so the remembered chooser folder stays empty.
    EXPECT_TRUE (app.processor().getSettings().lastFileChooserFolder.isEmpty()) << "no chooser was involved";
}

TEST_F (ImportExportTest, ImportAsksForFilesAndNeedsAnAvailableFolder)
{
    const auto pad = write (elsewhere() / "Pad.syx", dump ("Pad"));
    auto& app = open();

    // Nothing is queued, so this chooser counts as cancelled; only its request is recorded and
    // checked.
    editor().doImportPresets();
    app.pump (20);
    ASSERT_EQ (app.chooserRequests().size(), 1u);
    const auto& request = app.chooserRequests()[0];
    EXPECT_EQ (request.title, "Import presets into Tessary");
    // An import chooser starts at the home folder while no earlier chooser folder is remembered.
    EXPECT_EQ (request.start, home.get());
    EXPECT_EQ (request.patterns, "*.syx");
    EXPECT_EQ (request.flags, juce::FileBrowserComponent::openMode |
                                  juce::FileBrowserComponent::canSelectFiles |
                                  juce::FileBrowserComponent::canSelectMultipleItems);
    EXPECT_TRUE (contentsOf (library()).empty()) << "a cancelled chooser imports nothing";

    // The folder goes away while the chooser is open.
    app.queueChosenFiles ({pad});
    editor().doImportPresets();
    // The library folder goes away after the chooser was asked for but before its answer is
    // handled.
    ASSERT_TRUE (library().deleteRecursively());
    ASSERT_TRUE (waitUntil ([&] { return app.status() == PresetImport::kNoImportFolderText; }));
    // The folder of the chosen file is still remembered, although nothing could be imported.
    EXPECT_EQ (app.processor().getSettings().lastFileChooserFolder, elsewhere().getFullPathName());

    // The status is reset so the next check proves that doImportPresets sets the message itself,
    // without opening another chooser.
    editor().setStatus ("Ready");
    editor().doImportPresets();
    EXPECT_EQ (app.status(), PresetImport::kNoImportFolderText);
    pane().filesDropped (juce::StringArray (pad.getFullPathName()), 20, 20);
    EXPECT_EQ (app.status(), PresetImport::kNoImportFolderText);
    // Two requests: the cancelled one and the one during which the folder went away; neither the
    // later import nor the drop asked again.
    EXPECT_EQ (app.chooserRequests().size(), 2u);
}

//==============================================================================
TEST_F (ImportExportTest, ExportSkipsWhatIsNoLongerAValidPresetAndReadsBackTheSame)
{
    const auto a = write (library() / "A.syx", dump ("A"));
    const auto b = write (library() / "B.syx", dump ("B"));
    const auto c = write (library() / "C.syx", dump ("C"));
    auto& app = open();
    // B was listed as a valid preset and is now too short to be one, so the export has to read
    // each file again rather than trust the listing.
    write (b, {0xf0, 0x01, 0xf7}); // spoiled after it was listed

    exportSelection ({"A.syx", "B.syx", "C.syx"}, elsewhere() / "Bank");
    ASSERT_TRUE (waitForExport());

    // The chooser's answer had no extension; the export adds ".syx".
    const auto bank = elsewhere() / "Bank.syx";
    EXPECT_EQ (app.status(), "Exported 2 presets to " + bank.getFullPathName() + " (1 skipped)");
    EXPECT_EQ (EditorHarness::findAlert(), nullptr) << "no slot numbers, no question";
    ASSERT_EQ (app.chooserRequests().size(), 1u);
    const auto& request = app.chooserRequests()[0];
    EXPECT_EQ (request.title, "Export selected presets as a bank");
    EXPECT_EQ (request.start, library() / "Tessary.syx") << "named after the library folder";
    EXPECT_EQ (request.patterns, "*.syx");
    // No overwrite warning in the chooser's flags, because an existing file is asked about by the
    // app's own question.
    EXPECT_EQ (request.flags,
               juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles)
        << "a file already there is asked about in the window's own question";
    EXPECT_EQ (app.processor().getSettings().lastFileChooserFolder, elsewhere().getFullPathName());

    const auto batch = presetsIn (bank);
    ASSERT_EQ (batch.presets.size(), 2u);
    EXPECT_EQ (batch.presets[0].name, "A");
    EXPECT_EQ (batch.presets[1].name, "C");
    EXPECT_EQ (joined (batch.presets[0]), read (a));
    EXPECT_EQ (joined (batch.presets[1]), read (c));
    // The bank is exactly A followed by C, with nothing written between or around them.
    EXPECT_EQ (read (bank), DumpFixtures::joined ({read (a), read (c)}));
}

TEST_F (ImportExportTest, SlotNumbersGoIntoTheBankOnlyWhenPreserved)
{
    // The "005_" prefix gives A slot 5; B has no prefix, so it reads back with slot -1.
    const auto a = write (library() / "005_A.syx", dump ("A"));
    const auto b = write (library() / "B.syx", dump ("B"));

    const struct
    {
        bool preserve;
        std::vector<int> slots;
    } cases[] = {{true, {5, -1}}, {false, {-1, -1}}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preserve);
        auto& app = open();
        const auto bank = elsewhere() / (c.preserve ? "Kept.syx" : "Plain.syx");

        exportSelection ({"005_A.syx", "B.syx"}, bank);
        ASSERT_TRUE (waitForAlert ("Slot numbers found in selected preset files"));
        // The question has no message text, only its title, its buttons and the toggle.
        EXPECT_EQ (AppTest::alertMessage(), "");
        EXPECT_EQ (AppTest::alertButtons(), juce::StringArray ({"Export", "Cancel"}));
        auto* toggle = AppTest::alertToggle();
        ASSERT_NE (toggle, nullptr);
        EXPECT_EQ (toggle->getButtonText(), "Preserve associated slot numbers");
        const auto drawn = AppTest::alertDrawnTexts();
        // The toggle's label must be drawn once, not also as a separate text.
        EXPECT_EQ (std::count (drawn.begin(), drawn.end(), "Preserve associated slot numbers"), 1)
            << drawn.joinIntoString (" | ");
        EXPECT_TRUE (toggle->getToggleState()) << "ticked at first";
        EXPECT_TRUE (app.chooserRequests().empty()) << "the file is asked for after the question";
        // Set with notification so the question sees the change, as it would after a click.
        toggle->setToggleState (c.preserve, juce::sendNotification);
        answer ("Export");
        ASSERT_TRUE (waitForExport());

        EXPECT_EQ (app.status(), "Exported 2 presets to " + bank.getFullPathName());
        const auto batch = presetsIn (bank);
        ASSERT_EQ (batch.presets.size(), 2u);
        EXPECT_EQ (batch.presets[0].slot, c.slots[0]);
        EXPECT_EQ (batch.presets[1].slot, c.slots[1]);
        EXPECT_EQ (joined (batch.presets[0]), read (a));
        EXPECT_EQ (joined (batch.presets[1]), read (b));
        if (!c.preserve)
        {
            // Without slot numbers, the bank is exactly the two files concatenated.
            EXPECT_EQ (read (bank), DumpFixtures::joined ({read (a), read (b)})) << "no slot-info messages";
        }
    }

    // Cancelled: no chooser, no file.
    auto& app = open();
    // Cancelling the question ends the export before the chooser, so the queued answer is never
    // used.
    exportSelection ({"005_A.syx", "B.syx"}, elsewhere() / "Never.syx");
    ASSERT_TRUE (waitForAlert ("Slot numbers found in selected preset files"));
    answer ("Cancel");
    EXPECT_TRUE (app.chooserRequests().empty());
    EXPECT_FALSE ((elsewhere() / "Never.syx").exists());
}

TEST_F (ImportExportTest, ExportNeedsTwoPresetsAndSuggestsTheFoldersName)
{
    const auto sounds = home.get().getChildFile ("My Sounds");
    ASSERT_TRUE (sounds.createDirectory());
    write (sounds / "A.syx", dump ("A"));
    write (sounds / "B.syx", dump ("B"));
    auto& app = open();
    editor().addUserFolder (sounds.getFullPathName());
    editor().rebuildLibraryFromFolder (sounds.getFullPathName());

    select ({"A.syx"});
    // One selected preset is not a bank: the export stops with a status and opens no chooser.
    editor().doExportPresets();
    EXPECT_EQ (app.status(), "Select at least two Library presets to export as a bank");
    EXPECT_TRUE (app.chooserRequests().empty());

    // An empty file as the answer cancels the chooser; only the suggested start is of interest
    // here.
    exportSelection ({"A.syx", "B.syx"}, juce::File());
    app.pump (20);
    app.processor().getSettings().lastFileChooserFolder = elsewhere().getFullPathName();
    exportSelection ({"A.syx", "B.syx"}, juce::File());
    app.pump (20);

    ASSERT_EQ (app.chooserRequests().size(), 2u);
    EXPECT_EQ (app.chooserRequests()[0].start, sounds / "My Sounds.syx");
    // The suggestion is the folder's own name plus ".syx", in that folder or, once a chooser
    // folder is remembered, in that one.
    EXPECT_EQ (app.chooserRequests()[1].start, elsewhere() / "My Sounds.syx");
}

TEST_F (ImportExportTest, TheNextExportStartsWhereTheLastBankWentAndABankInTheLibrarySaysItIsNotListed)
{
    write (library() / "A.syx", dump ("A"));
    write (library() / "B.syx", dump ("B"));
    auto& app = open();

    // Written into the folder on show: the status says where it went and that it is not listed.
    const auto inLibrary = library() / "Both.syx";
    exportSelection ({"A.syx", "B.syx"}, inLibrary);
    ASSERT_TRUE (waitForExport());
    // The bank lands in the library folder, but the pane does not list banks, so the status says
    // so.
    EXPECT_EQ (app.status(), "Exported 2 presets to " + inLibrary.getFullPathName() +
                                 " - a bank is not listed in the Library pane");

    const auto banks = elsewhere().getChildFile ("Banks");
    ASSERT_TRUE (banks.createDirectory());
    exportSelection ({"A.syx", "B.syx"}, banks / "Set");
    ASSERT_TRUE (waitForExport());
    // "Set" gets its ".syx", and the folder it went to becomes the start of the next export.
    EXPECT_EQ (app.status(), "Exported 2 presets to " + (banks / "Set.syx").getFullPathName());

    // Another chooser (an import) ends elsewhere; the next export still starts at the banks.
    app.processor().getSettings().lastFileChooserFolder = library().getFullPathName();
    exportSelection ({"A.syx", "B.syx"}, juce::File());
    app.pump (20);
    ASSERT_EQ (app.chooserRequests().size(), 3u);
    // The export start follows the last bank folder, not the chooser folder that another chooser
    // left behind.
    EXPECT_EQ (app.chooserRequests()[2].start.getParentDirectory(), banks);

    // Kept with the settings, for the next start.
    juce::MemoryBlock state;
    app.processor().getStateInformation (state);
    // Cleared before the state is read back, so the match proves the folder was restored from the
    // saved state.
    app.processor().lastBankExportFolder = {};
    app.processor().setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (app.processor().lastBankExportFolder, banks.getFullPathName());
}
