/*
 * Runs the Device History window. It lists the changes the snapshot store kept for one instrument
 * model, saves kept presets into the library folder, restores one kept preset to its slot through
 * the upload path, moves changes to the Bin and sets how many changes are kept. The window is made
 * on first open and destroyed on close. poll refreshes the listing after a transfer ends or when
 * the connection state changes. Callbacks that can outlive this object capture a weak token to
 * `alive`, which expires when the object is destroyed, and they return at once once it has.
 */
#include "app/transfers/HistoryOperations.h"

#include "core/history/HistorySave.h"
#include "core/jobs/UploadPlanner.h"
#include "core/library/PresetFiles.h"
#include "core/library/PresetImport.h"
#include "core/library/ReplacedFiles.h"
#include "core/models/DeviceCatalog.h"
#include "core/settings/AppSettings.h"
#include "ui/Theme.h"

namespace
{
// Joins the count with the noun: 1 gives "1 change kept" and 3 gives "3 changes kept".
juce::String changesKeptText (size_t count)
{
    return juce::String (static_cast<int> (count)) + (count == 1 ? " change kept" : " changes kept");
}
} // namespace

//==============================================================================
// A window of its own over the editor, so that kept presets can be dragged onto the panes. It
// draws no title bar of the system's: the content has its own title, and dragging its background
// moves the window.
class HistoryOperations::Dialog : public juce::DocumentWindow
{
public:
    // With no buttons, no native title bar and a title bar height of 0, the content fills the
    // whole window. The content is a member that the window does not own, and mouse events on it
    // are forwarded here for dragging. The window floats above others only when the editor's
    // top-level window does.
    Dialog (juce::Component& editor, std::function<void()> onClose)
        : juce::DocumentWindow ("Device History", Theme::bg, 0, true)
        , closing (std::move (onClose))
    {
        setLookAndFeel (&editor.getLookAndFeel());
        setUsingNativeTitleBar (false);
        setTitleBarHeight (0);
        content.addMouseListener (this, false);
        setContentNonOwned (&content, true);
        setResizable (false, false);
        centreAroundComponent (&editor, getWidth(), getHeight());
        setAlwaysOnTop (editor.getTopLevelComponent() != nullptr &&
                        editor.getTopLevelComponent()->isAlwaysOnTop());
    }

    // Detaches the member content before it is destroyed, so the DocumentWindow base never refers
    // to an already-destroyed component.
    ~Dialog() override { clearContentComponent(); }

    void closeButtonPressed() override
    {
        if (closing)
            closing();
    }

    // With nothing in the window focused, keys arrive here rather than at the content: Escape
    // closes, typing searches.
    bool keyPressed (const juce::KeyPress& key) override
    {
        if (key.isKeyCode (juce::KeyPress::escapeKey))
        {
            closeButtonPressed();
            return true;
        }
        // Other keys go to the content first, so typing reaches its search, and then to the
        // window's default handling.
        return content.keyPressed (key) || juce::DocumentWindow::keyPressed (key);
    }

    // The desktop gives the window the keyboard once it is on screen (and again when it comes
    // back to the front): the content takes it, so its lists and search get the keys.
    void focusGained (FocusChangeType) override { content.grabKeyboardFocus(); }

    void mouseDown (const juce::MouseEvent& e) override
    {
        // Only presses on the content's own background move the window, because the listener was
        // added without nested children. Presses on its lists and buttons behave as usual.
        if (e.eventComponent == &content)
            dragger.startDraggingComponent (this, e.getEventRelativeTo (this));
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (e.eventComponent == &content)
            dragger.dragComponent (this, e.getEventRelativeTo (this), nullptr);
    }

    HistoryWindow content;

private:
    std::function<void()> closing;
    juce::ComponentDragger dragger;
};

//==============================================================================
// One Save to Library: the presets still to save, the answers so far.
struct HistoryOperations::SaveRun
{
    juce::File folder;
    std::vector<std::pair<SnapshotStore::Change, SnapshotStore::Slot>> items;
    // Index into items of the next preset to settle. It advances after each save, including one
    // settled by an answered question.
    size_t next = 0;
    HistorySave::Counts counts;
    // Set when the overwrite question is cancelled. The presets after that one are left unsaved.
    bool cancelled = false;
};

HistoryOperations::HistoryOperations (AppSettings& settingsToUse, const TransferServices& services,
                                      UploadOperation& uploadToUse, LibraryController& libraryToUse)
    : settings (settingsToUse)
    , connection (services.connection)
    , transfers (services.transfers)
    , upload (uploadToUse)
    , library (libraryToUse)
    , panes (services.panes)
    , shell (services.shell)
    , dialogs (services.dialogs)
    , storeRoot (SnapshotStore::defaultRoot())
{
}

// The window is destroyed here, explicitly, while the members its action callbacks use still
// exist.
HistoryOperations::~HistoryOperations()
{
    *alive = false;
    dialog.reset();
}

HistoryWindow* HistoryOperations::getWindow() const
{
    return dialog != nullptr ? &dialog->content : nullptr;
}

// Chooses the model the window opens on. It takes the connected instrument if its slots are known,
// else the last instrument in the settings, else the first catalog model. Each choice is mapped to
// the catalog entry with the same manufacturer and model ids, and falls back to the device itself
// when no entry matches.
DeviceInfo HistoryOperations::startingModel() const
{
    // The model's own description: the instrument's name may be one the user gave it.
    auto modelOf = [] (const DeviceInfo& device)
    {
        for (const auto& entry : DeviceCatalog::getModels())
            if (entry.info.modelId == device.modelId && entry.info.manufacturerId == device.manufacturerId)
                return entry.info;
        return device;
    };
    if (connection.getDeviceState() != DeviceState::disconnected &&
        connection.getCurrentDevice().numSlots > 0)
        return modelOf (connection.getCurrentDevice());
    if (settings.lastDevice.has_value())
        return modelOf (*settings.lastDevice);
    return DeviceCatalog::getModels().front().info;
}

// Restore is offered only while connected, with no transfer running, and when the connected
// instrument is the model the window shows.
bool HistoryOperations::canRestore() const
{
    const auto& current = connection.getCurrentDevice();
    return connection.getDeviceState() == DeviceState::connected && !transfers.transferRunning() &&
           current.modelId == model.modelId && current.manufacturerId == model.manufacturerId;
}

void HistoryOperations::openHistory()
{
    // The window and its callbacks are made once. Opening again while the window exists only
    // re-chooses the model, refreshes and brings it to the front.
    if (dialog == nullptr)
    {
        dialog = std::make_unique<Dialog> (dialogs.getOwner(), [this] { closeHistory(); });
        auto& window = dialog->content;
        window.actions.saveToLibrary = [this] (const auto& kept) { saveToLibrary (kept); };
        window.actions.restoreToSlot = [this] (const auto& kept) { restoreToSlot (kept); };
        window.actions.deleteChange = [this] (const auto& change) { deleteChange (change); };
        window.actions.retentionChosen = [this] (int keep) { setRetention (keep); };
        window.actions.modelChosen = [this] (const DeviceInfo& chosen) { showModel (chosen); };
        window.actions.close = [this] { closeHistory(); };
        // The setting is the window's; the store follows it, so that every program prunes alike.
        SnapshotStore::setRetention (storeRoot, settings.getSnapshotRetention());
    }

    // The model is chosen again on each open, so a window left on another model comes back to the
    // connected or last instrument.
    model = startingModel();
    refresh();
    dialog->content.setRetention (settings.getSnapshotRetention());
    // Damaged entries in the listing are reported instead of the count of changes kept.
    const auto damaged = dialog->content.getListing().damaged;
    shell.setStatus (damaged > 0 ? DeviceHistory::damagedText (damaged)
                                 : "Device History of " + model.name + ": " +
                                       changesKeptText (dialog->content.getListing().changes.size()));
    dialog->setVisible (true);
    dialog->toFront (true);
    dialog->content.grabKeyboardFocus();
    // Seeds poll's tracking. A transfer already running counts as changing the store, so its end
    // triggers a refresh, and the current connection state is the baseline.
    storeChanging = transfers.transferRunning();
    lastState = connection.getDeviceState();
}

void HistoryOperations::closeHistory()
{
    dialog.reset();
}

void HistoryOperations::showModel (const DeviceInfo& chosen)
{
    model = chosen;
    refresh();
}

void HistoryOperations::refresh()
{
    if (dialog == nullptr)
        return;
    auto listing = DeviceHistory::listChanges (storeRoot, model);
    auto info = "Kept on disk: " + DeviceHistory::sizeText (DeviceHistory::sizeOnDisk (storeRoot));
    if (listing.damaged > 0)
        info << "  -  " << DeviceHistory::damagedText (listing.damaged);
    // The window keeps the listing. The change indexes used by saveToLibrary and restoreToSlot
    // refer to this listing through getListing.
    dialog->content.show (model, std::move (listing), canRestore());
    dialog->content.setStoreInfo (info);
    // Without a compositor, what a closed question covered is not always drawn again.
    dialog->repaint();
}

void HistoryOperations::transferEnded()
{
    // Lets poll refresh even when a transfer started and ended between two polls and was never
    // seen running.
    storeChanging = true;
}

void HistoryOperations::poll()
{
    if (dialog == nullptr)
        return;
    // A transfer seen running, or one that reported its end, has changed the store once it ends.
    const auto running = transfers.transferRunning();
    const auto state = connection.getDeviceState();
    // Restore is disabled as soon as a transfer is first seen, before the refresh at its end
    // recomputes canRestore.
    if (running && !storeChanging)
        dialog->content.setCanRestore (false);
    storeChanging = storeChanging || running;
    // For example, a poll that sees a transfer running sets storeChanging, and the first poll
    // after it stops refreshes and clears the flag. A change of connection state refreshes at
    // once, because canRestore depends on it.
    if ((storeChanging && !running) || state != lastState)
    {
        storeChanging = false;
        lastState = state;
        refresh();
    }
}

//==============================================================================
void HistoryOperations::saveToLibrary (const std::vector<DeviceHistory::KeptPreset>& kept)
{
    const auto folder = panes.libraryModel.getSelectedFolder();
    if (folder.isEmpty() || !juce::File (folder).isDirectory())
    {
        shell.setStatus ("Choose an available library folder before saving kept presets");
        return;
    }
    if (kept.empty() || dialog == nullptr)
        return;

    // Shared, so the run outlives this call while an overwrite question is open and the answer can
    // carry it on.
    auto run = std::make_shared<SaveRun>();
    run->folder = juce::File (folder);
    const auto& changes = dialog->content.getListing().changes;
    // Kept presets refer to changes by index into the listing shown. An index past its end is
    // skipped.
    for (const auto& preset : kept)
        if (preset.change < changes.size())
            run->items.emplace_back (changes[preset.change], preset.slot);
    saveNext (run);
}

void HistoryOperations::saveNext (std::shared_ptr<SaveRun> run)
{
    // Saves one preset after another without waiting until a name clash. Then it returns, and the
    // question's answer counts that item, advances next and calls saveNext again, so presets are
    // saved in order with at most one question open at a time.
    while (run->next < run->items.size())
    {
        const auto& [change, slot] = run->items[run->next];
        const auto bytes = DeviceHistory::readKept (change, slot);
        // The target name is built from the slot and the slot-number prefix setting. save itself
        // reports a clash as nameTaken.
        const auto target = HistorySave::targetFor (run->folder, slot, settings.addSlotNumPrefix);
        const auto saved = HistorySave::save (bytes, target);
        if (saved == HistorySave::Saved::nameTaken)
        {
            // The usual question; the run goes on once it is answered.
            dialogs.askFileExists (
                ReplacedFiles::replaceQuestionText (target, model), false,
                [this, run, bytes, target, token = std::weak_ptr<bool> (alive)] (int result, bool)
                {
                    // If this object is gone, the answer is ignored and the run is left
                    // unfinished.
                    if (token.expired())
                        return;
                    // Answer 0 cancels the rest of the run. Answer 1 replaces the file and counts
                    // it as saved. Any other answer saves beside it under another name and counts
                    // it as renamed.
                    if (result == 0)
                    {
                        run->cancelled = true;
                        finishSave (*run);
                        return;
                    }
                    juce::File beside;
                    const auto done = result == 1 ? HistorySave::replace (bytes, target)
                                                  : HistorySave::saveBeside (bytes, target, beside);
                    if (done == HistorySave::Saved::written)
                        ++(result == 1 ? run->counts.saved : run->counts.renamed);
                    else if (done == HistorySave::Saved::alreadyThere)
                        ++run->counts.alreadyThere;
                    else
                        ++run->counts.failed;
                    ++run->next;
                    saveNext (run);
                });
            return;
        }

        if (saved == HistorySave::Saved::written)
            ++run->counts.saved;
        else if (saved == HistorySave::Saved::alreadyThere)
            ++run->counts.alreadyThere;
        else
            ++run->counts.failed;
        ++run->next;
    }
    finishSave (*run);
}

void HistoryOperations::finishSave (const SaveRun& run)
{
    // The library is rebuilt only when a file was written, either as saved or renamed. A run where
    // every preset was already there or failed leaves the library as it is.
    if (run.counts.saved + run.counts.renamed > 0)
        library.rebuildLibraryFromFolder (run.folder.getFullPathName());
    auto text = HistorySave::statusText (run.counts, PresetImport::importFolderLabel (run.folder));
    if (run.cancelled)
        text = "Save cancelled - " + text.substring (0, 1).toLowerCase() + text.substring (1);
    shell.setStatus (text);
}

//==============================================================================
void HistoryOperations::restoreToSlot (const DeviceHistory::KeptPreset& kept)
{
    // A kept entry whose change index is past the listing's end is ignored.
    if (dialog == nullptr || kept.change >= dialog->content.getListing().changes.size())
        return;
    if (!canRestore())
    {
        shell.setStatus ("Connect a " + model.name + " to restore kept presets");
        return;
    }
    if (!transfers.canStartTransfer())
        return;

    const auto& device = connection.getCurrentDevice();
    const auto& change = dialog->content.getListing().changes[kept.change];
    const auto file = SnapshotStore::holding (change).keptPresetFile (change, kept.slot);
    // A slot equal to numSlots passes and one above it is refused, as is a kept file that is no
    // longer on disk.
    if (kept.slot.slot > device.numSlots || !file.existsAsFile())
    {
        shell.setStatus ("The kept preset of slot " + juce::String (kept.slot.slot) + " cannot be restored");
        return;
    }

    LibraryPreset preset;
    preset.file = file;
    preset.name = kept.slot.previousName;
    // The category is read from the kept file for this device. The name is the one the slot held
    // before the change.
    preset.category = MidiSysex::makeLibraryPreset (device, file).category;
    const juce::Array<LibraryPreset> presets{preset};
    const juce::Array<int> slots{kept.slot.slot};

    // The upload's own path: the overwrite question, the snapshot, the verified write.
    if (TessaryData::slotFilled (panes.deviceModel.getSlots(), kept.slot.slot))
        upload.checkOverwrite (presets, slots, {}, "Restore");
    else
        upload.runUpload (presets, slots, "Restore");
}

void HistoryOperations::deleteChange (const SnapshotStore::Change& change)
{
    // Counts the slots the change kept, for the message: 1 gives "1 slot" and 2 gives "2 slots".
    const auto kept = static_cast<int> (change.slots.size());
    auto* alert =
        dialogs.makeAlert ("Delete Change", "Move the " + DeviceHistory::operationText (change) + " of " +
                                                DeviceHistory::localTimeText (change) + " and the " +
                                                juce::String (kept) + (kept == 1 ? " slot" : " slots") +
                                                " it kept to the Bin? It can no longer be undone.");
    alert->addButton ("Move to Bin", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialogs.show (alert,
                  [this, change, token = std::weak_ptr<bool> (alive)] (int result)
                  {
                      if (token.expired() || result != 1)
                          return;
                      // The listing is refreshed whether or not the move worked, so the window
                      // follows what the store now holds.
                      if (DeviceHistory::moveChangeToBin (storeRoot, change))
                          shell.setStatus ("Moved the " + DeviceHistory::operationText (change) + " of " +
                                           DeviceHistory::localTimeText (change) + " to Bin");
                      else
                          shell.setStatus ("Couldn't move the change to Bin - it stays in Device History");
                      refresh();
                  });
}

void HistoryOperations::setRetention (int keep)
{
    settings.setSnapshotRetention (keep);
    // The setting is saved first and read back for the store, so the store gets the value the
    // settings hold. If the store rejects it, only the failure is reported. A value of 0 is
    // reported as keeping every change.
    if (!SnapshotStore::setRetention (storeRoot, settings.getSnapshotRetention()))
    {
        shell.setStatus ("Couldn't save how many changes to keep");
        return;
    }
    shell.setStatus (keep == 0 ? juce::String ("Device History keeps every change")
                               : "Device History keeps the last " + juce::String (keep) +
                                     " changes of each instrument");
}

void HistoryOperations::droppedOnLibrary()
{
    repaintAfterDrag();
    // A drop on the Library pane saves every selected kept preset. A drop on the Device pane
    // accepts exactly one, because each kept preset goes back to its own slot.
    if (auto* window = getWindow())
        saveToLibrary (window->selectedKept());
}

void HistoryOperations::droppedOnDevice()
{
    repaintAfterDrag();
    auto* window = getWindow();
    if (window == nullptr)
        return;
    const auto kept = window->selectedKept();
    if (kept.size() != 1)
    {
        shell.setStatus ("Drop one kept preset at a time onto the device: it goes back to its own slot");
        return;
    }
    restoreToSlot (kept.front());
}

void HistoryOperations::repaintAfterDrag()
{
    // Without a compositor, what the drag image covered is not always drawn again.
    if (auto* window = dialogs.getOwner().getTopLevelComponent())
        window->repaint();
    if (dialog != nullptr)
        dialog->repaint();
}
