// The editor's layout, action states, selection hint and library folder handling.
#include "support/EditorHarness.h"

#include <gtest/gtest.h>

namespace
{
// Each test gets its own temporary home and virtual MIDI ports; the port system is declared after
// the ports, so it is built from them and removed before them.
class EditorShellTest : public ::testing::Test
{
protected:
    TempHome home;
    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
};

// The rail's children in order: upload, download, then the "slot #" toggle.
juce::Array<juce::Button*> railButtons (TransferRail& rail)
{
    // Children that are not buttons are skipped by the dynamic_cast; the rest keep their child
    // order, which the tests rely on when they index 0, 1 and 2.
    juce::Array<juce::Button*> buttons;
    for (auto* child : rail.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            buttons.add (button);
    return buttons;
}

// Because ASSERT_* in a void helper only returns from the helper, a failed write stops the helper
// here, not the test.
void writePreset (const juce::File& folder, const juce::String& name, int category = 2)
{
    // The assertion holds when the folder already exists, so several presets can be written into
    // one folder.
    ASSERT_TRUE (folder.createDirectory());
    juce::MemoryBlock bytes;
    // The preset's sysex parts are joined into a single block, so each preset becomes one .syx
    // file named after it.
    for (const auto& part : SimulatedSysex::makePreset (SimulatedModel::halvorn(), name, category, 2, 3))
        bytes.append (part.data(), part.size());
    ASSERT_TRUE (folder.getChildFile (name + ".syx").replaceWithData (bytes.getData(), bytes.getSize()));
}
} // namespace

TEST_F (EditorShellTest, WorkspaceGivesTheDevicePaneTheOddPixel)
{
    EditorHarness app (ports);
    struct Case
    {
        int width, library, device;
    };
    // The sides keep 14 pixels each, the rail 78 and each gap 14: 750 - 4×14 - 78 = 616 splits as
    // 308/308; 751 leaves 617, and the odd pixel goes to the device pane (309); 1280 leaves 1146,
    // which splits as 573/573.
    for (const auto& c : {Case{750, 308, 308}, Case{751, 308, 309}, Case{1280, 573, 573}})
    {
        SCOPED_TRACE (c.width);
        app.editor().setSize (c.width, 600);
        const auto layout = app.editor().getWorkspaceLayout();
        EXPECT_EQ (layout.library.getWidth(), c.library);
        EXPECT_EQ (layout.device.getWidth(), c.device);
        EXPECT_EQ (layout.rail.getWidth(), 78);
        EXPECT_EQ (layout.library.getX(), 14);
        EXPECT_EQ (layout.rail.getX(), layout.library.getRight() + 14);
        EXPECT_EQ (layout.device.getRight(), c.width - 14);
        EXPECT_EQ (layout.library.getY(), 74);
        // The panes end 28 plus 14 pixels above the editor's 600-pixel bottom edge.
        EXPECT_EQ (layout.library.getBottom(), 600 - 28 - 14);
        EXPECT_EQ (app.editor().getDevicePane().getBounds(), layout.device);
        // Each resize is written to the settings as the editor width.
        EXPECT_EQ (app.processor().getSettings().editorWidth, c.width) << "the size is remembered";
    }
}

TEST_F (EditorShellTest, HeaderDiffersBetweenTheStandaloneAppAndAHost)
{
    // The standalone header shows the window buttons, so the brand header starts at 89 and the
    // maximise button sits 54 after the 14-pixel margin.
    EditorHarness standalone (ports, EditorHarness::Host::standalone);
    EXPECT_TRUE (standalone.editor().getWindowButton (WindowButton::Type::close).isVisible());
    EXPECT_EQ (standalone.editor().getBrandHeader().getX(), 89);
    EXPECT_EQ (standalone.editor().getWindowButton (WindowButton::Type::maximise).getX(), 14 + 54);

    // Inside a host all three window buttons are hidden and the brand header moves to x 0.
    EditorHarness hosted (ports, EditorHarness::Host::plugin);
    for (auto type : {WindowButton::Type::minimise, WindowButton::Type::maximise, WindowButton::Type::close})
        EXPECT_FALSE (hosted.editor().getWindowButton (type).isVisible());
    EXPECT_EQ (hosted.editor().getBrandHeader().getX(), 0);

    auto& editor = hosted.editor();
    // The header's right side is laid out leftwards from a 14-pixel margin: the menu button, then
    // 10 pixels, then the connection pill at its preferred width.
    EXPECT_EQ (editor.getMenuButton().getRight(), editor.getWidth() - 14);
    EXPECT_EQ (editor.getConnectionPill().getRight(), editor.getMenuButton().getX() - 10);
    EXPECT_EQ (editor.getConnectionPill().getWidth(), editor.getConnectionPill().preferredWidth());
    const auto device = editor.getWorkspaceLayout().device;
    // The meter is 170 by 27 pixels, with its right edge 14 pixels inside the device pane (184 =
    // 170 + 14) and its top 13 pixels below the pane's top.
    EXPECT_EQ (editor.getCapacityMeter().getBounds(),
               juce::Rectangle<int> (device.getRight() - 184, device.getY() + 13, 170, 27));
}

TEST_F (EditorShellTest, StartsWithTheSavedSizeAndAValidFolder)
{
    writePreset (home.libraryFolder(), "Warm Pad");

    // The wrapper type is static JUCE state, so it is set only around this construction and reset
    // straight after, leaving later processors unaffected.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    TessaryAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    // The settings are changed before createEditor, so the editor reads them when it starts.
    processor.getSettings().editorWidth = 1000;
    processor.getSettings().editorHeight = 700;
    // An absolute path that does not exist and a relative path are both rejected; the default
    // falls back to the home library folder.
    processor.getSettings().defaultLibraryFolder = "/no/such/folder";
    processor.getSettings().userLibraryFolders = {"/no/such/folder", "relative/path"};

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 700);
    EXPECT_EQ (processor.getSettings().defaultLibraryFolder, home.libraryFolder().getFullPathName())
        << "an unknown folder falls back to the first listed one";
    EXPECT_TRUE (processor.getSettings().userLibraryFolders.isEmpty())
        << "the cleaned folder list is written back";

    // The cast relies on this processor's createEditor returning a TessaryAudioProcessorEditor.
    auto& tessaryEditor = static_cast<TessaryAudioProcessorEditor&> (*editor);
    EXPECT_EQ (tessaryEditor.getLibraryPane().getLibrary().size(), 1);
    EXPECT_EQ (tessaryEditor.getLibraryPane().getLibrary()[0].name, "Warm Pad");
}

TEST_F (EditorShellTest, SelectionHintAndActionStates)
{
    for (const auto* name : {"A", "B", "C"})
        writePreset (home.libraryFolder(), name);
    auto halvorn = ports.addInstrument (SimulatedModel::halvorn());
    halvorn->fillWithPresets (10);
    EditorHarness app (ports);
    auto& editor = app.editor();
    auto& rail = editor.getTransferRail();
    ASSERT_TRUE (app.waitUntilReady());

    auto& library = editor.getLibraryPane();
    // Rows 0 to 2 inclusive make three selected, with no device slot selected and 350 free slots
    // shown for the ten filled ones.
    library.getList().selectRangeOfRows (0, 2);
    EXPECT_EQ (app.status(), "3 selected - press Esc to clear");
    EXPECT_EQ (editor.getStatusBar().getCountTexts(), juce::StringArray ({"LIB 3", "DEV 0", "350 FREE"}));

    library.clearSelection();
    EXPECT_EQ (app.status(), "Ready");

    // The hint only replaces the status while something is selected, so a set text survives a
    // refresh with no selection.
    editor.setStatus ("Downloaded 3 presets");
    editor.refreshSelectionHint();
    EXPECT_EQ (app.status(), "Downloaded 3 presets") << "other texts stay when nothing is selected";

    // Upload needs a library selection and a free slot; download a filled device slot.
    const auto buttons = railButtons (rail);
    ASSERT_EQ (buttons.size(), 3);
    auto* upload = buttons[0];
    auto* download = buttons[1];
    // Upload is disabled whenever no library row is selected, even though free slots exist.
    library.clearSelection();
    EXPECT_FALSE (upload->isEnabled());
    library.getList().selectRow (0);
    EXPECT_TRUE (upload->isEnabled());

    // Slot 300 lies outside the ten filled slots, so it is selected but counts as not filled.
    editor.getDevicePane().selectDeviceSlotRow (300);
    EXPECT_EQ (editor.getDevicePane().numSelectedFilled(), 0);
    EXPECT_FALSE (download->isEnabled()) << "an empty slot has nothing to download";
    editor.getDevicePane().selectDeviceSlotRow (1);
    EXPECT_EQ (editor.getStatusBar().getCountTexts()[1], "DEV 1");
    EXPECT_TRUE (download->isEnabled());

    ports.unplug (halvorn);
    // The tick lets the editor notice the unplugged instrument; without a device, both transfers
    // are disabled.
    app.tick();
    EXPECT_FALSE (upload->isEnabled());
    EXPECT_FALSE (download->isEnabled());
}

TEST_F (EditorShellTest, SlotPrefixToggleIsSavedAndReported)
{
    EditorHarness app (ports);
    // Index 2 is the slot-number toggle, given the rail's child order; each click is followed by a
    // pump so its status text arrives before the checks.
    auto* toggle = railButtons (app.editor().getTransferRail())[2];
    toggle->triggerClick();
    app.pump (20);
    EXPECT_TRUE (app.processor().getSettings().addSlotNumPrefix);
    EXPECT_EQ (app.status(), "Downloads will be saved as 123_Name.syx");
    toggle->triggerClick();
    app.pump (20);
    EXPECT_FALSE (app.processor().getSettings().addSlotNumPrefix);
    EXPECT_EQ (app.status(), "Downloads will be saved as Name.syx");
}

TEST_F (EditorShellTest, FolderRemovalCanBeUndoneOnce)
{
    const auto sounds = home.get().getChildFile ("Sounds");
    const auto more = home.get().getChildFile ("More");
    ASSERT_TRUE (sounds.createDirectory() && more.createDirectory());
    // Only Sounds gets a preset, so the row names show which folder the library was read from.
    writePreset (sounds, "Sound One");

    EditorHarness app (ports);
    auto& editor = app.editor();
    editor.addUserFolder (sounds.getFullPathName());
    editor.addUserFolder (more.getFullPathName());
    // Rebuilding from a folder selects it, reports it in the status and saves it as the default
    // folder.
    editor.rebuildLibraryFromFolder (sounds.getFullPathName());
    EXPECT_EQ (app.status(), "Library location set to " + sounds.getFullPathName());
    EXPECT_EQ (app.libraryRowNames(), juce::StringArray ({"Sound One"}));
    EXPECT_EQ (app.processor().getSettings().defaultLibraryFolder, sounds.getFullPathName());

    // Removing a folder that is not in use leaves the shown rows unchanged.
    editor.removeLibraryFolder (more.getFullPathName());
    EXPECT_EQ (app.status(), "Removed from list: " + more.getFullPathName());
    EXPECT_EQ (app.libraryRowNames(), juce::StringArray ({"Sound One"})) << "the folder in use stays";

    // Removing the folder in use switches the selection to the home library folder and drops it
    // from the saved list.
    editor.removeLibraryFolder (sounds.getFullPathName());
    EXPECT_EQ (editor.getLibraryPane().getSelectedFolder(), home.libraryFolder().getFullPathName());
    EXPECT_FALSE (app.processor().getSettings().userLibraryFolders.contains (sounds.getFullPathName()));

    // Only the latest removal is kept, so Sounds returns while More stays removed.
    editor.undoLibraryFolderRemoval();
    EXPECT_EQ (app.status(), "Folder removal undone");
    EXPECT_EQ (editor.getLibraryPane().getSelectedFolder(), sounds.getFullPathName());
    EXPECT_TRUE (app.processor().getSettings().userLibraryFolders.contains (sounds.getFullPathName()));
    EXPECT_FALSE (app.processor().getSettings().userLibraryFolders.contains (more.getFullPathName()))
        << "only the last removal";

    // A missing folder is only reported; the selection stays on Sounds.
    editor.rebuildLibraryFromFolder ("/no/such/folder");
    EXPECT_EQ (app.status(), "Library folder unavailable: /no/such/folder");
    EXPECT_EQ (editor.getLibraryPane().getSelectedFolder(), sounds.getFullPathName());
}

TEST_F (EditorShellTest, AlertsAreAnsweredByTheirButtons)
{
    EditorHarness app (ports);
    int result = -1;
    // The buttons return 1, 2 and 0; Return and Escape are bound to Overwrite and Cancel.
    auto* alert = app.editor().makeAlert ("Overwrite?", "Slot 12 already holds a preset");
    alert->addButton ("Overwrite", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Use empty slots", 2);
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // The third argument asks JUCE to delete the alert once it is dismissed, which the last check
    // depends on.
    alert->enterModalState (true, juce::ModalCallbackFunction::create ([&] (int chosen) { result = chosen; }),
                            true);

    ASSERT_EQ (EditorHarness::findAlert(), alert);
    // The alert shares the editor's look and feel rather than using its own.
    EXPECT_EQ (&alert->getLookAndFeel(), &app.editor().getLookAndFeel());
    // An unknown button is not pressed and the alert stays open, so the next press still finds it.
    EXPECT_FALSE (EditorHarness::pressAlertButton ("No such button"));
    EXPECT_TRUE (EditorHarness::pressAlertButton ("Use empty slots"));
    // The modal callback runs after the press is handled, so the result is waited for rather than
    // read at once.
    EXPECT_TRUE (app.pumpUntil ([&] { return result >= 0; }, 2000));
    EXPECT_EQ (result, 2);
    EXPECT_TRUE (app.pumpUntil ([] { return EditorHarness::findAlert() == nullptr; }, 2000))
        << "deleted when dismissed";
}

TEST_F (EditorShellTest, AFolderWithoutPresetsIsAddedAfterTheWarning)
{
    const auto empty = home.get().getChildFile ("Empty");
    ASSERT_TRUE (empty.createDirectory());

    EditorHarness app (ports);
    // The queued folder answers the chooser, and each request is recorded with its title.
    app.queueChosenFiles ({empty});
    app.editor().chooseLibraryFolder();
    ASSERT_EQ (app.chooserRequests().size(), 1u);
    EXPECT_EQ (app.chooserRequests()[0].title, "Choose library folder");

    ASSERT_TRUE (app.pumpUntil ([] { return EditorHarness::findAlert() != nullptr; }, 2000));
    EXPECT_EQ (EditorHarness::findAlert()->getName(), "No presets found");
    // The folder is added to the settings and selected before the "No presets found" warning is
    // answered.
    EXPECT_TRUE (app.processor().getSettings().userLibraryFolders.contains (empty.getFullPathName()))
        << "added while the warning shows";
    EXPECT_EQ (app.editor().getLibraryPane().getSelectedFolder(), empty.getFullPathName());
    EXPECT_EQ (app.status(), "Library location set to " + empty.getFullPathName());
    EXPECT_TRUE (EditorHarness::pressAlertButton ("OK"));

    // A cancelled chooser changes nothing.
    app.editor().chooseLibraryFolder();
    // Nothing is queued this time, so the chooser comes back empty; the selection stays as it was
    // and no alert appears.
    app.pump (20);
    EXPECT_EQ (app.editor().getLibraryPane().getSelectedFolder(), empty.getFullPathName());
    EXPECT_EQ (EditorHarness::findAlert(), nullptr);
}
