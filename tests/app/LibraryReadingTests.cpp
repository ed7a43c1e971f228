// A library folder too large to read on the message thread: read on a thread of its own, at
// start-up and when the pane turns to it, with the window usable meanwhile.
#include "TransferTestSupport.h"

#include "app/library/LibraryFolderReading.h"
#include "core/library/PresetFiles.h"

#include <atomic>
#include <memory>

namespace
{
// Twenty files beyond `largeFolderFiles`, so the library counts as a large folder and its read
// goes off the message thread.
constexpr int kLargeFolder = LibraryFolderReading::largeFolderFiles + 20;

class LibraryReadingTest : public TransferTest
{
protected:
    // A read held open by a failed check must not hold up the window's end.
    void TearDown() override
    {
        gate->signal();
        harness.reset();
    }

    // Preset files of the Halvorn, `count` of them, named "Big 0001.syx" and on.
    static void writePresets (const juce::File& folder, int count)
    {
        // Each name is padded to four digits, so "Big 0007" sorts before "Big 0012" and the file
        // names keep numeric order.
        ASSERT_TRUE (folder.createDirectory());
        const auto model = SimulatedModel::halvorn();
        for (int n = 0; n < count; ++n)
        {
            const auto name = "Big " + juce::String (n).paddedLeft ('0', 4);
            juce::MemoryBlock bytes;
            for (const auto& part :
                 SimulatedSysex::makePreset (model, name, n % 5, 2, static_cast<uint32_t> (n)))
                bytes.append (part.data(), part.size());
            ASSERT_TRUE (
                folder.getChildFile (name + ".syx").replaceWithData (bytes.getData(), bytes.getSize()));
        }
    }

    PresetPane& pane() { return editor().getLibraryPane(); }
    LibraryController& controller() { return editor().getLibrary(); }

    // The rows' files in the order shown, against the folder's own scan.
    juce::StringArray rowFiles()
    {
        juce::StringArray files;
        for (const auto& preset : pane().getLibrary())
            files.add (preset.file.getFileName());
        return files;
    }

    juce::StringArray scannedFiles (const juce::File& folder)
    {
        juce::StringArray files;
        // The scan runs here on the calling thread, for the current device. This is the order and
        // content the rows must match.
        for (const auto& preset : MidiSysex::scanLibrary (harness->connection().getCurrentDevice(), folder))
            files.add (preset.file.getFileName());
        return files;
    }

    bool waitUntilRead()
    {
        // The message loop is pumped while waiting, for up to 20 seconds, so a result handed back
        // to the message thread can arrive.
        return harness->pumpUntil ([this] { return !controller().isReading(); }, 20000);
    }

    // Reads off the message thread hold until released; each read is the folder's real scan, taken
    // before or after the wait, and those held count when they have returned.
    void holdReads (bool scanFirst)
    {
        // Reads asked for on the message thread run straight through and are never held. With
        // `scanFirst` set, a held read scans the folder and then waits, so files written during
        // the hold are missed. Without it, the read scans after the wait, so such files are seen.
        controller().getReading().setReader (
            [gate = gate, returned = returned, scanFirst] (const DeviceInfo& model, const juce::File& folder,
                                                           const MidiSysex::OnPresetBytes& onPreset)
            {
                if (juce::MessageManager::getInstance()->isThisTheMessageThread())
                    return MidiSysex::scanLibrary (model, folder, onPreset);

                juce::Array<LibraryPreset> presets;
                if (scanFirst)
                    presets = MidiSysex::scanLibrary (model, folder, onPreset);
                // The 20-second limit ends the wait even if the gate is never signalled.
                gate->wait (20000);
                if (!scanFirst)
                    presets = MidiSysex::scanLibrary (model, folder, onPreset);
                ++*returned;
                return presets;
            });
    }

    // Made manual-reset, so once signalled it stays open for every later read until reset. Both
    // values are shared pointers, so the reader lambda keeps them alive.
    std::shared_ptr<juce::WaitableEvent> gate = std::make_shared<juce::WaitableEvent> (true);
    std::shared_ptr<std::atomic<int>> returned = std::make_shared<std::atomic<int>> (0);
    // A folder outside the library, which a test turns to once the window is open.
    juce::File large = home.get().getChildFile ("Large");
};
} // namespace

TEST_F (LibraryReadingTest, ALargeLibraryIsReadAfterTheWindowOpensAndListedAsAScanListsIt)
{
    writePresets (library(), kLargeFolder);
    auto& app = open();

    // Opening does not wait for the read, so the test waits until the controller is no longer
    // reading.
    ASSERT_TRUE (waitUntilRead());
    EXPECT_EQ (rowFiles(), scannedFiles (library()));
    EXPECT_EQ (pane().getModel().getCountLine(), juce::String (kLargeFolder) + " presets for this Device");
    EXPECT_FALSE (app.status().containsIgnoreCase ("reading library")) << app.status();
}

TEST_F (LibraryReadingTest, WhileAFolderIsReadThePaneListsNothingAndCountsWhatWasRead)
{
    writePresets (large, kLargeFolder);
    open();
    holdReads (true);

    editor().rebuildLibraryFromFolder (large.getFullPathName());
    ASSERT_TRUE (controller().isReading());
    // While the read is held the pane lists nothing, yet it already shows the new folder as
    // selected.
    EXPECT_TRUE (pane().getLibrary().isEmpty());
    EXPECT_EQ (pane().getSelectedFolder(), large.getFullPathName());
    EXPECT_TRUE (harness->status().startsWith ("Reading library... ")) << harness->status();

    // The scan has run; its count shows before the list is handed over.
    const auto counted = "Reading library... " + juce::String (kLargeFolder) + " presets";
    // The scan has run before the wait, so its count shows while the list is still held back.
    ASSERT_TRUE (harness->pumpUntil ([&] { return pane().getModel().getCountLine() == counted; }, 5000));
    EXPECT_EQ (harness->status(), counted);

    gate->signal();
    ASSERT_TRUE (waitUntilRead());
    EXPECT_EQ (rowFiles(), scannedFiles (large));
    // Once the list is in, the "Reading library..." status gives way to the new location.
    EXPECT_EQ (harness->status(), "Library location set to " + large.getFullPathName());
}

TEST_F (LibraryReadingTest, ADownloadDuringTheReadAddsEachPresetOnceWhetherTheScanSawItOrNot)
{
    for (const auto scanFirst : {true, false})
    {
        // Both orders are tried, so the downloaded files are added once whether the held scan
        // missed them or found them.
        SCOPED_TRACE (scanFirst ? "saved after the scan" : "saved before the scan");
        large.deleteRecursively();
        writePresets (large, kLargeFolder);
        open().processor().getSettings().addSlotNumPrefix = true;
        holdReads (scanFirst);
        // The last pass left the manual-reset gate signalled, so it is closed again before the
        // read.
        gate->reset();

        editor().rebuildLibraryFromFolder (large.getFullPathName());
        ASSERT_TRUE (controller().isReading());
        if (scanFirst)
        {
            ASSERT_TRUE (harness->pumpUntil (
                [this]
                {
                    return pane().getModel().getCountLine() ==
                           "Reading library... " + juce::String (kLargeFolder) + " presets";
                },
                5000));
        }
        // Three presets are downloaded into the folder being read. With `scanFirst`, the scan has
        // already passed; otherwise it has not run yet.
        selectSlots ({1, 2, 3});
        editor().getTransferRail().onDownload();
        // The count follows the report while the read goes on.
        ASSERT_TRUE (harness->pumpUntil (
            [this] {
                return harness->status().startsWith ("Downloaded 3 presets to library - reading library... ");
            },
            8000))
            << harness->status();
        EXPECT_TRUE (controller().isReading());

        gate->signal();
        ASSERT_TRUE (waitUntilRead());
        EXPECT_EQ (rowFiles(), scannedFiles (large));
        // The folder's presets plus the three downloads, each listed once.
        EXPECT_EQ (pane().getLibrary().size(), kLargeFolder + 3);
        // With the read done, the report drops its reading tail.
        EXPECT_EQ (harness->status(), "Downloaded 3 presets to library");
    }
}

TEST_F (LibraryReadingTest, TurningToAnotherFolderDuringTheReadShowsThatFolderOnly)
{
    writePresets (large, kLargeFolder);
    AppTest::writePreset (library(), SimulatedModel::halvorn(), "Small One");
    open();
    holdReads (true);

    editor().rebuildLibraryFromFolder (large.getFullPathName());
    ASSERT_TRUE (controller().isReading());
    // The library folder holds one preset and is read at once on the message thread, which the
    // held reader lets through, so reading ends here.
    editor().rebuildLibraryFromFolder (library().getFullPathName());
    EXPECT_FALSE (controller().isReading());
    EXPECT_EQ (rowFiles(), juce::StringArray ({"Small One.syx"}));
    EXPECT_EQ (harness->status(), "Library location set to " + library().getFullPathName());

    // The large folder's read ends and is dropped.
    gate->signal();
    ASSERT_TRUE (
        harness->pumpUntil ([this] { return *returned == 1 && controller().getReading().isIdle(); }, 10000));
    // One more pump lets anything the dropped read posted be handled before the rows are checked.
    harness->pump();
    EXPECT_EQ (rowFiles(), juce::StringArray ({"Small One.syx"}));
    EXPECT_EQ (pane().getSelectedFolder(), library().getFullPathName());
}

TEST_F (LibraryReadingTest, AnImportDuringTheReadIsListedWithTheFolder)
{
    writePresets (large, kLargeFolder);
    AppTest::writePreset (home.get().getChildFile ("Outside"), SimulatedModel::halvorn(), "Imported");
    open();
    holdReads (true);

    editor().rebuildLibraryFromFolder (large.getFullPathName());
    ASSERT_TRUE (controller().isReading());
    editor().getImportExport().importDroppedFiles (
        {home.get().getChildFile ("Outside").getChildFile ("Imported.syx").getFullPathName()});
    // The import copies the file into the folder at once, although the folder is still being read.
    EXPECT_TRUE (large.getChildFile ("Imported.syx").existsAsFile());
    const auto importStatus = harness->status();
    EXPECT_TRUE (importStatus.startsWith ("Imported 1")) << importStatus;

    gate->signal();
    ASSERT_TRUE (waitUntilRead());
    EXPECT_EQ (rowFiles(), scannedFiles (large));
    // The folder's presets plus the imported one, listed once even though the held scan ran before
    // the import.
    EXPECT_EQ (pane().getLibrary().size(), kLargeFolder + 1);
    EXPECT_EQ (harness->status(), importStatus) << "the import's report stays";
}

TEST_F (LibraryReadingTest, FilesThatAreNotPresetsOfTheInstrumentAreCountedOnceTheFolderIsRead)
{
    const auto other = home.get().getChildFile ("Other");
    const auto halvornPreset = [] (const juce::String& name)
    {
        juce::MemoryBlock bytes;
        for (const auto& part : SimulatedSysex::makePreset (SimulatedModel::halvorn(), name, 1, 2, 5))
            bytes.append (part.data(), part.size());
        return bytes;
    };
    juce::MemoryBlock delva;
    for (const auto& part : SimulatedSysex::makePreset (SimulatedModel::delva(), "Delva", 1, 2, 5))
        delva.append (part.data(), part.size());
    const auto whole = halvornPreset ("Whole");
    const unsigned char otherMaker[] = {0xf0, 0x43, 0x10, 0x4c, 0x00, 0x00, 0x7e, 0x00, 0xf7};

    // name, bytes; every .syx but "Whole" is not a Halvorn preset, the .txt is not looked at.
    const std::vector<std::pair<juce::String, juce::MemoryBlock>> files = {
        {"Whole.syx", whole},
        {"Empty.syx", {}},
        {"Truncated.syx", juce::MemoryBlock (whole.getData(), whole.getSize() / 2)},
        {"Text.syx", juce::MemoryBlock ("just some text\n", 15)},
        {"OtherMaker.syx", juce::MemoryBlock (otherMaker, sizeof (otherMaker))},
        {"Delva.syx", delva},
        {"notes.txt", juce::MemoryBlock ("not a preset file\n", 18)},
    };
    const struct
    {
        int firstFiles; // how many of the files above the folder holds
        juce::String note;
    } cases[] = {
        {1, ""},
        {2, " - 1 file in this folder is not a preset of this instrument"},
        {7, " - 5 files in this folder are not presets of this instrument"},
    };

    open();
    for (const auto& c : cases)
    {
        other.deleteRecursively();
        ASSERT_TRUE (other.createDirectory());
        for (int i = 0; i < c.firstFiles; ++i)
        {
            const auto& [name, bytes] = files[static_cast<size_t> (i)];
            const auto file = other.getChildFile (name);
            // replaceWithData removes a file for no bytes.
            ASSERT_TRUE (bytes.isEmpty() ? file.create().wasOk()
                                         : file.replaceWithData (bytes.getData(), bytes.getSize()));
        }

        // This folder is small, so it is read on the message thread and the status is final at
        // once.
        editor().rebuildLibraryFromFolder (other.getFullPathName());
        EXPECT_EQ (harness->status(), "Library location set to " + other.getFullPathName() + c.note)
            << c.firstFiles;
        EXPECT_EQ (rowFiles(), juce::StringArray ("Whole.syx"));
        // The menu item for unlisted files is enabled only when the folder has some.
        EXPECT_EQ (
            AppTest::isEnabled (editor().getAppCommands().describeAppMenu(), AppCommands::unlistedFiles),
            c.firstFiles > 1)
            << "the files can be listed when there are some";
    }

    // Listed on request, each with why, in name order.
    editor().getAppCommands().appMenuItemChosen (AppCommands::unlistedFiles);
    ASSERT_TRUE (harness->pumpUntil ([] { return EditorHarness::findAlert() != nullptr; }));
    EXPECT_EQ (AppTest::alertMessage(), "These files in " + other.getFullPathName() +
                                            " are not listed:\n"
                                            "\nDelva.syx - not a preset of Halvorn"
                                            "\nEmpty.syx - empty"
                                            "\nOtherMaker.syx - not a preset of Halvorn"
                                            "\nText.syx - not a preset of Halvorn"
                                            "\nTruncated.syx - not a preset of Halvorn");
    // The status gives the count of unlisted files, while the alert lists them.
    EXPECT_EQ (harness->status(), "5 files of this folder are not listed");
    EditorHarness::pressAlertButton ("OK");

    // A folder read off the message thread says it once it is in.
    writePresets (large, kLargeFolder);
    // One empty file among the large folder's presets should give the singular note.
    ASSERT_TRUE (large.getChildFile ("Empty.syx").create());
    editor().rebuildLibraryFromFolder (large.getFullPathName());
    // For a folder read off the message thread, the note appears only once the read has finished.
    ASSERT_TRUE (waitUntilRead());
    EXPECT_EQ (harness->status(), "Library location set to " + large.getFullPathName() +
                                      " - 1 file in this folder is not a preset of this instrument");
}
