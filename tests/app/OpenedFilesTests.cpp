// Files the program is opened with ("Tessary FILE.syx ...", "Open With" in a file manager): taken
// from the command line, offered for import in the window, and imported only when the user says so.
#include "LibraryTestSupport.h"

#include "app/process/OpenedFiles.h"
#include "core/library/PresetImport.h"

// Arguments that start with a dash are dropped as options unless they follow "--", and empty
// arguments are dropped. Relative paths are resolved against cwd with "." and ".." collapsed, so
// "../Bass.syx" from /home/someone/Presets becomes /home/someone/Bass.syx.
TEST (OpenedFilesCommandLine, EveryArgumentThatIsNoOptionIsAFile)
{
    const juce::File cwd ("/home/someone/Presets");
    const struct
    {
        juce::StringArray arguments;
        juce::StringArray files;
    } cases[] = {
        {{}, {}},
        {{"--demo"}, {}},
        {{"--demo", "Pad.syx"}, {"/home/someone/Presets/Pad.syx"}},
        {{"/tmp/a b.syx", "--demo", "../Bass.syx"}, {"/tmp/a b.syx", "/home/someone/Bass.syx"}},
        {{"--", "-odd.syx", "--demo"}, {"/home/someone/Presets/-odd.syx", "/home/someone/Presets/--demo"}},
        {{"-x", "", "sub/./Lead.syx"}, {"/home/someone/Presets/sub/Lead.syx"}},
    };

    // The joined arguments go into the failure message so the failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ (OpenedFiles::fromCommandLine (c.arguments, cwd), c.files)
            << c.arguments.joinIntoString (" ");
}

namespace
{
// The fixture hands paths to OpenedFiles::offerForImport the way the program does, wired to the
// open window's library model, editor and dialogs.
class OpenedFilesTest : public LibraryTest
{
protected:
    // What the program does with the files it is opened with, in this window.
    void offer (const juce::Array<juce::File>& files)
    {
        juce::StringArray paths;
        for (const auto& file : files)
            paths.add (file.getFullPathName());
        offerPaths (paths);
    }

    void offerPaths (const juce::StringArray& paths)
    {
        auto& importExport = editor().getImportExport();
        // The importer passed in forwards the paths the user accepts to importDroppedFiles, the
        // same routine used for files dropped on the window.
        OpenedFiles::offerForImport ({*pane().getLibraryModel(), editor(), editor().getDialogs(),
                                      [&importExport] (const juce::StringArray& chosen)
                                      { importExport.importDroppedFiles (chosen); }},
                                     paths);
    }
};
} // namespace

// The question comes before any copying, and Cancel leaves the library empty. Import copies both
// files, and the rows list Bass.syx before Pad.syx although Pad was offered first.
TEST_F (OpenedFilesTest, ImportedOnlyWhenTheUserSaysSo)
{
    const auto pad = write (elsewhere() / "Pad.syx", dump ("Pad"));
    const auto bass = write (elsewhere() / "Bass.syx", dump ("Bass"));
    open();

    offer ({pad, bass});
    ASSERT_TRUE (waitForAlert ("Import 2 files into Tessary?"));
    // Checked while the alert is still open, so a copy made before the answer would show here.
    EXPECT_TRUE (contentsOf (library()).empty()) << "copied before the answer";
    answer ("Cancel");
    EXPECT_EQ (harness->status(), "Nothing imported");
    EXPECT_TRUE (contentsOf (library()).empty());

    offer ({pad, bass});
    ASSERT_TRUE (waitForAlert ("Import 2 files into Tessary?"));
    answer ("Import");
    ASSERT_TRUE (waitUntil ([&] { return harness->status() == "Imported 2 files into Tessary"; }))
        << harness->status();
    EXPECT_EQ (contentsOf (library()),
               (std::map<juce::String, Bytes>{{"Bass.syx", dump ("Bass")}, {"Pad.syx", dump ("Pad")}}));
    EXPECT_EQ (rowFiles(), (juce::StringArray{"Bass.syx", "Pad.syx"}));
}

// Files that do not exist are filtered out before any question. When none are left, the status
// names the single missing file, or gives a count when several are missing.
TEST_F (OpenedFilesTest, FilesThatAreNotThereAreLeftOut)
{
    const auto pad = write (elsewhere() / "Pad.syx", dump ("Pad"));
    open();

    // Nothing to ask about: the status says why.
    offer ({elsewhere() / "Gone.syx"});
    EXPECT_EQ (EditorHarness::findAlert(), nullptr);
    EXPECT_EQ (harness->status(), "Couldn't open Gone.syx: no such file");

    // The relative "Pad.syx" and the folder both count as missing together with Gone.syx, which
    // gives three.
    offerPaths ({"Pad.syx", elsewhere().getFullPathName(), (elsewhere() / "Gone.syx").getFullPathName()});
    EXPECT_EQ (EditorHarness::findAlert(), nullptr) << "a relative path or a folder was offered";
    EXPECT_EQ (harness->status(), "Couldn't open 3 files: no such file");

    // In a mix, only the file that exists is asked about and imported.
    offer ({elsewhere() / "Gone.syx", pad});
    ASSERT_TRUE (waitForAlert ("Import 1 file into Tessary?"));
    answer ("Import");
    ASSERT_TRUE (waitUntil ([&] { return harness->status() == "Imported 1 file into Tessary"; }))
        << harness->status();
    EXPECT_EQ (rowFiles(), juce::StringArray ("Pad.syx"));
}

// With the library folder deleted after opening, the offer shows no alert and the status shows
// PresetImport::kNoImportFolderText instead.
TEST_F (OpenedFilesTest, NoQuestionWithoutALibraryFolder)
{
    const auto pad = write (elsewhere() / "Pad.syx", dump ("Pad"));
    open();
    ASSERT_TRUE (library().deleteRecursively());

    offer ({pad});
    EXPECT_EQ (EditorHarness::findAlert(), nullptr);
    EXPECT_EQ (harness->status(), PresetImport::kNoImportFolderText);
}
