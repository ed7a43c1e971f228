// The editor's menus and dialogs, as a real editor shows them over the demo instruments.

#include "SnapshotRegistry.h"

#include "app/library/LibrarySelection.h"
#include "app/process/OpenedFiles.h"
#include "app/window/AboutText.h"
#include "app/window/PluginEditor.h"
#include "sim/DemoInstruments.h"

#include <cstdlib>

namespace
{
// Runs the message loop for the given number of milliseconds, so queued callbacks, timers and
// async menus get handled between the steps that follow.
void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// A processor and editor over the demo instruments, with $HOME pointed at a scratch folder so
// that the editor's default library folder is not made in the user's documents.
class EditorRig
{
public:
    using Populate = std::function<void (VirtualMidiPorts&)>;

    // Order matters here: HOME is redirected and the library written before the processor exists,
    // and the ports are filled before the processor is made. The connection is then driven by hand
    // until it settles or 80 ticks pass.
    explicit EditorRig (Populate populate)
    {
        // Only a HOME that is set gets remembered; otherwise savedHome stays empty.
        if (const char* previous = std::getenv ("HOME"))
            savedHome = previous;
        home.createDirectory();
        // The last argument 1 replaces any value HOME already has.
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        // The three presets go where the editor looks for its default library, inside the scratch
        // home.
        writeLibrary (home.getChildFile ("Documents").getChildFile ("Tessary"));

        // An empty Populate leaves the virtual ports bare, which the disconnected scenes rely on.
        if (populate)
            populate (ports);
        // This is read once; with no outputs the settling loop below is skipped entirely.
        const auto withInstruments = !ports.getAvailableOutputs().isEmpty();

        // The wrapper type is set only around this construction, so the processor is made as a
        // standalone and later plugin instances get Undefined again.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        processor = std::make_unique<TessaryAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        editor.reset (static_cast<TessaryAudioProcessorEditor*> (processor->createEditor()));
        // The editor's own timer is stopped so its callback runs only from the loop below, in step
        // with the port traffic.
        editor->stopTimer();

        // Connected, with the slot names in (bounded).
        for (int tick = 0; tick < 80 && withInstruments; ++tick)
        {
            // Each tick waits on the virtual ports, dispatches messages for 2 ms and runs one
            // timer pass. The 80-tick cap ends the loop even if the device never finishes.
            ports.waitUntilIdle();
            pump (2);
            editor->timerCallback();
            auto& c = editor->getConnection();
            // Settled means connected, with the slot names in and no firmware query outstanding; a
            // picture taken earlier would show a half-loaded state.
            if (c.getDeviceState() == DeviceState::connected && !c.isNamesPending() &&
                !c.isAwaitingFirmware())
                break;
        }
    }

    ~EditorRig()
    {
        // The editor is deleted before its processor, as JUCE requires, and both go before the
        // scratch folder is deleted.
        editor.reset();
        processor.reset();
        home.deleteRecursively();
        // HOME is put back only when a value was read at construction.
        if (savedHome.isNotEmpty())
            setenv ("HOME", savedHome.toRawUTF8(), 1);
    }

    TessaryAudioProcessorEditor& getEditor() { return *editor; }

private:
    // Writes each preset's sysex parts back to back into one .syx file named after the preset,
    // replacing any earlier file of that name.
    static void writeLibrary (const juce::File& folder)
    {
        folder.createDirectory();
        for (const auto* name : {"Warm Analog Pad", "Glass Bells", "Deep Sub Bass"})
        {
            juce::MemoryBlock bytes;
            for (const auto& part : SimulatedSysex::makePreset (SimulatedModel::halvorn(), name, 2, 2, 7))
                bytes.append (part.data(), part.size());
            folder.getChildFile (juce::String (name) + ".syx")
                .replaceWithData (bytes.getData(), bytes.getSize());
        }
    }

    // A fresh Uuid gives each rig its own scratch folder, so rigs built one after another do not
    // share files.
    juce::File home{juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getChildFile ("tessary-snapshot-" + juce::Uuid().toDashedString())};
    juce::String savedHome;
    // ports must be declared before installed, which is built from it and is destroyed before it.
    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
    std::unique_ptr<TessaryAudioProcessor> processor;
    std::unique_ptr<TessaryAudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE (EditorRig)
};

// Shows a window of its own (a menu, an alert) next to itself, takes its picture, closes it and
// then shows the picture at the picture's size.
class CapturedWindow : public juce::Component
{
public:
    using Open = std::function<void (juce::Component& anchor)>;
    using Find = std::function<juce::Component*()>;

    // open shows the window beside the anchor it is given; find returns that window once it
    // exists, or null.
    CapturedWindow (Open openToUse, Find findToUse)
        : open (std::move (openToUse))
        , find (std::move (findToUse))
    {
    }

    // The steps run in order: take focus, open, wait for the window, let it finish appearing, take
    // the snapshot, then close every menu and alert so the next scene starts without them.
    void capture()
    {
        // A menu closes at once when no window of this process is active.
        setWantsKeyboardFocus (true);
        toFront (true);
        grabKeyboardFocus();
        pump (50);

        open (*this);

        // Waits at most 2 s. If the window never appears, the picture stays invalid, the size is
        // left as it was and paint draws nothing.
        const auto end = juce::Time::getMillisecondCounter() + 2000;
        while (find() == nullptr && juce::Time::getMillisecondCounter() < end)
            pump (10);

        pump (150); // a menu fades in
        if (auto* window = find())
        {
            picture = window->createComponentSnapshot (window->getLocalBounds());
            // The component grows by the margin on each side, so a 200 x 100 menu gives 224 x 124.
            setSize (picture.getWidth() + 2 * margin, picture.getHeight() + 2 * margin);
        }

        juce::PopupMenu::dismissAllActiveMenus();
        // Loops until no modal AlertWindow remains, so stacked alerts are all closed; code 0 is
        // also the Cancel result used by the undo scene.
        while (auto* alert = findAlert())
            alert->exitModalState (0);
        pump (50);
    }

    void paint (juce::Graphics& g) override
    {
        if (picture.isValid())
            g.drawImageAt (picture, margin, margin);
    }

    // Picks the first visible desktop component whose runtime type name contains MenuWindow,
    // matching by that name rather than by type.
    static juce::Component* findMenuWindow()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i);
                c != nullptr && c->isVisible() && juce::String (typeid (*c).name()).contains ("MenuWindow"))
                return c;
        return nullptr;
    }

    // Returns the first modal component that is an AlertWindow and passes over any other modal
    // components.
    static juce::AlertWindow* findAlert()
    {
        auto* modal = juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modal->getNumModalComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (i)))
                return alert;
        return nullptr;
    }

private:
    static constexpr int margin = 12;
    Open open;
    Find find;
    juce::Image picture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CapturedWindow)
};

using Describe = std::function<MenuModel (TessaryAudioProcessorEditor&)>;
using Prepare = std::function<void (TessaryAudioProcessorEditor&)>;

// demo fills the ports with the demo instruments; nothing is an empty function, so its rig finds
// no instrument.
const EditorRig::Populate demo = [] (VirtualMidiPorts& ports) { DemoInstruments::populate (ports); };
const EditorRig::Populate nothing = {};
// The demo instruments and a MIDI interface whose name carries no model.
const EditorRig::Populate demoAndInterface = [] (VirtualMidiPorts& ports)
{
    DemoInstruments::populate (ports);
    // These two ports carry instruments under names that do not mention their model.
    ports.addInstrument (SimulatedModel::delva(), "USB MIDI Interface");
    ports.addInstrument (SimulatedModel::halvorn(), "MIDI Hub Port 2");
};

// Returns a factory. Each call builds a new rig, runs before on its settled editor, and wraps a
// CapturedWindow that shows the described menu.
std::function<SnapshotScene()> menuScene (EditorRig::Populate populate, Describe describe,
                                          Prepare before = {})
{
    return [=]
    {
        // Shared ownership lets scene.owned and the open lambda both hold the rig, so it lives as
        // long as the scene does.
        auto rig = std::make_shared<EditorRig> (populate);
        if (before)
            before (rig->getEditor());

        SnapshotScene scene;
        scene.owned.push_back (rig);
        scene.onScreen = true;
        scene.naturalSize = juce::Point<int> (360, 480);
        scene.component = std::make_unique<CapturedWindow> (
            [rig, describe] (juce::Component& anchor)
            {
                auto& editor = rig->getEditor();
                // The menu is described and built only when capture opens it, so whatever before
                // changed shows in it.
                auto menu = buildPopupMenu (describe (editor), editor.getLookAndFeel());
                menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&anchor));
            },
            CapturedWindow::findMenuWindow);
        // The cast holds because component was made as a CapturedWindow just above.
        scene.prepare = [] (juce::Component& c) { static_cast<CapturedWindow&> (c).capture(); };
        return scene;
    };
}

// Works like menuScene, but show opens an alert on the settled editor and the window looked for is
// the first modal AlertWindow.
std::function<SnapshotScene()> dialogScene (EditorRig::Populate populate, Prepare show)
{
    return [=]
    {
        auto rig = std::make_shared<EditorRig> (populate);

        SnapshotScene scene;
        scene.owned.push_back (rig);
        scene.onScreen = true;
        scene.naturalSize = juce::Point<int> (480, 320);
        scene.component =
            std::make_unique<CapturedWindow> ([rig, show] (juce::Component&) { show (rig->getEditor()); },
                                              [] { return CapturedWindow::findAlert(); });
        scene.prepare = [] (juce::Component& c) { static_cast<CapturedWindow&> (c).capture(); };
        return scene;
    };
}

// Presets in a folder of the scratch home, for dialogs about files.
juce::File writePresets (const juce::String& folderName, std::initializer_list<const char*> names)
{
    // The ~ path follows HOME, which an EditorRig points at its scratch folder, so these files sit
    // inside it; an empty names list leaves an empty folder.
    const auto folder = juce::File ("~/Documents/Tessary").getChildFile (folderName);
    folder.createDirectory();
    for (const auto* name : names)
    {
        juce::MemoryBlock bytes;
        for (const auto& part : SimulatedSysex::makePreset (SimulatedModel::halvorn(), name, 2, 2, 7))
            bytes.append (part.data(), part.size());
        folder.getChildFile (juce::String (name) + ".syx").replaceWithData (bytes.getData(), bytes.getSize());
    }
    return folder;
}

// Replaces each of these app actions with a no-op and makes undo report itself available, so the
// menu can offer them without any of them doing anything.
void plugEveryAction (TessaryAudioProcessorEditor& editor)
{
    auto& actions = editor.getAppCommands().actions();
    actions.doImportPresets = [] {};
    actions.doExportPresets = [] {};
    actions.undoLastDeviceChange = [] {};
    actions.canUndoDeviceChange = [] { return true; };
    actions.backUpDevice = [] {};
}
} // namespace

// Each subject has a name, a description and a default size, followed by named scenes; every scene
// here builds its own rig each time it is taken.
void registerMenuSubjects (SnapshotRegistry& registry)
{
    const auto deviceMenu = [] (TessaryAudioProcessorEditor& e)
    { return e.getDeviceMenu().describeDeviceMenu(); };
    const auto appMenu = [] (TessaryAudioProcessorEditor& e) { return e.getAppCommands().describeAppMenu(); };

    registry.addSubject ("device-menu", "the connection pill's menu (needs a display)", {360, 480})
        .add ("connected", "both demo instruments, the Halvorn in use", menuScene (demo, deviceMenu))
        .add ("none", "no instrument present", menuScene (nothing, deviceMenu));

    registry.addSubject ("app-menu", "the menu button's application menu (needs a display)", {360, 480})
        .add ("connected", "connected; operations of other controllers not plugged in",
              menuScene (demo, appMenu))
        .add ("all-plugged", "connected, every operation plugged in, two library rows selected",
              menuScene (demo, appMenu,
                         [] (TessaryAudioProcessorEditor& e)
                         {
                             plugEveryAction (e);
                             // selectRangeOfRows (0, 1) selects rows 0 and 1 of the three presets
                             // the rig wrote.
                             e.getLibraryPane().getList().selectRangeOfRows (0, 1);
                         }))
        .add ("disconnected", "no instrument present", menuScene (nothing, appMenu));

    registry.addSubject ("window-menu", "the editor's context menu (needs a display)", {200, 80})
        .add ("reset", "\"Reset Window\"",
              menuScene (nothing, [] (TessaryAudioProcessorEditor& e)
                         { return e.getStandaloneWindow().describeContextMenu (&e); }));

    registry.addSubject ("dialogs", "every alert the window shows (needs a display)", {480, 320})
        .add ("about", "About Tessary",
              dialogScene (nothing, [] (TessaryAudioProcessorEditor& e)
                           { e.getAppCommands().appMenuItemChosen (AppCommands::about); }))
        .add ("rename", "Rename Device",
              dialogScene (demo, [] (TessaryAudioProcessorEditor& e) { e.showRenameDevice ({}); }))
        .add (
            "picker", "Choose another MIDI Device: two interfaces without a model name",
            dialogScene (demoAndInterface, [] (TessaryAudioProcessorEditor& e) { e.showMidiDevicePicker(); }))
        .add ("no-other", "Choose another MIDI Device with nothing else present: the notice",
              dialogScene (demo, [] (TessaryAudioProcessorEditor& e) { e.showMidiDevicePicker(); }))
        .add ("in-use", "Device in use",
              dialogScene (nothing, [] (TessaryAudioProcessorEditor& e) { e.showDeviceInUse ("Halvorn"); }))
        .add ("name-taken", "Name taken",
              dialogScene (nothing, [] (TessaryAudioProcessorEditor& e) { e.showNameTaken ("Studio"); }))
        .add ("overwrite-file", "a download meets an existing file, more files to go",
              dialogScene (demo, [] (TessaryAudioProcessorEditor& e)
                           { e.getDownload().showOverwriteWarning (0, "042_Warm Pad.syx", 3); }))
        .add ("slot-occupied", "an upload over filled slots",
              dialogScene (demo,
                           [] (TessaryAudioProcessorEditor& e)
                           {
                               // Two library presets with ids 1 and 2 are passed straight to the
                               // upload's overwrite check.
                               juce::Array<LibraryPreset> presets;
                               presets.add ({1, juce::File ("/tmp/A.syx"), "A", 0});
                               presets.add ({2, juce::File ("/tmp/B.syx"), "B", 0});
                               e.getUpload().checkOverwrite (presets, {1, 2}, {300, 301});
                           }))
        .add ("delete-library", "Delete requested: two library presets to the Bin",
              dialogScene (demo,
                           [] (TessaryAudioProcessorEditor& e)
                           {
                               // Two of the rig's three library presets are selected before the
                               // delete is requested.
                               e.getLibraryPane().getList().selectRangeOfRows (0, 1);
                               e.doLibraryDelete();
                           }))
        .add ("delete-device", "Delete requested: two slots of the connected Halvorn",
              dialogScene (demo,
                           [] (TessaryAudioProcessorEditor& e)
                           {
                               // Selects the first two slots of the connected device before asking
                               // to delete them.
                               e.getDevicePane().getList().selectRangeOfRows (0, 1);
                               e.doDelete();
                           }))
        .add ("no-presets", "a folder without .syx files chosen",
              dialogScene (nothing, [] (TessaryAudioProcessorEditor& e)
                           { e.getLibrary().folderChosen (writePresets ("Empty", {})); }))
        .add ("replace-file", "Save As onto a file that exists",
              dialogScene (nothing,
                           [] (TessaryAudioProcessorEditor& e)
                           {
                               // The file is written first so the question has an existing file to
                               // ask about; the empty callback means the answer does nothing.
                               const auto folder = writePresets ("Copies", {"Glass Bells"});
                               LibrarySelection::askBeforeReplacing (
                                   e.getDialogs(), folder.getChildFile ("Glass Bells.syx"), [] {});
                           }))
        .add ("export-slots", "a bank export of files named with slot numbers: the tick box",
              dialogScene (demo,
                           [] (TessaryAudioProcessorEditor& e)
                           {
                               // The library is rebuilt from the new folder so its two numbered
                               // files become rows 0 and 1 before the export.
                               const auto folder = writePresets ("Numbered", {"001_Init", "002_Bass"});
                               e.rebuildLibraryFromFolder (folder.getFullPathName());
                               e.getLibraryPane().getList().selectRangeOfRows (0, 1);
                               e.doExportPresets();
                           }))
        .add ("open-files", "files opened with Tessary, offered for import",
              dialogScene (nothing,
                           [] (TessaryAudioProcessorEditor& e)
                           {
                               // Two files are written into the scratch home and offered as if
                               // opened with the app; the empty callback drops whatever is
                               // imported.
                               const auto folder = writePresets ("Downloads", {"Sunrise", "Low Drone"});
                               OpenedFiles::offerForImport (
                                   {*e.getLibraryPane().getLibraryModel(), e, e.getDialogs(),
                                    [] (const juce::StringArray&) {}},
                                   {folder.getChildFile ("Sunrise.syx").getFullPathName(),
                                    folder.getChildFile ("Low Drone.syx").getFullPathName()});
                           }))
        .add ("undo", "Undo Last Device Change with a slot edited since",
              dialogScene (demo,
                           [] (TessaryAudioProcessorEditor& e)
                           {
                               // The change covers slots 12, 45 and 47; slot 12 is also the one
                               // passed as the third argument to undoQuestion.
                               SnapshotStore::Change change;
                               change.operation = "Upload";
                               for (const auto slot : {12, 45, 47})
                               {
                                   SnapshotStore::Slot kept;
                                   kept.slot = slot;
                                   change.slots.push_back (kept);
                               }
                               auto* alert = e.makeAlert ("Undo Last Device Change",
                                                          undoQuestion ("Undo", change, {12}));
                               // Return gives 1 and Escape gives 0; capture closes the alert with
                               // 0, the Cancel result.
                               alert->addButton ("Undo", 1, juce::KeyPress (juce::KeyPress::returnKey));
                               alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
                               e.getDialogs().show (alert);
                           }));
}
