#pragma once

#include "app/connection/ConnectionManager.h"
#include "app/library/LibraryController.h"
#include "app/logs/HistoryWindow.h"
#include "app/services/Dialogs.h"
#include "app/services/Shell.h"
#include "app/transfers/TransferRunner.h"
#include "app/transfers/UploadOperation.h"

class AppSettings;

// The Device History window and what it does: lists what the snapshot store kept for a model,
// saves kept presets into the shown library folder, sends one back to its slot through the upload
// path (the overwrite question, a snapshot first, the verified write), moves a change to the Bin
// and sets how many changes are kept. Message thread only.
class HistoryOperations
{
public:
    HistoryOperations (AppSettings& settings, const TransferServices& services, UploadOperation& upload,
                       LibraryController& library);
    ~HistoryOperations();

    // Opens the window (or brings it to the front) on the connected instrument's model, or the
    // last one used when none is connected.
    void openHistory();
    void closeHistory();
    HistoryWindow* getWindow() const;

    // Reads the store again and shows it.
    void refresh();
    // Called with the editor's timer: refreshes when a transfer ends or the connection changes.
    void poll();
    // A transfer's job has returned: whatever it kept is in the store now.
    void transferEnded();

    void saveToLibrary (const std::vector<DeviceHistory::KeptPreset>& kept);
    void restoreToSlot (const DeviceHistory::KeptPreset& kept);
    void deleteChange (const SnapshotStore::Change& change);
    void setRetention (int keep);
    // A drag of kept presets out of the window ended on a pane.
    void droppedOnLibrary();
    void droppedOnDevice();

    // Where the snapshot store is; tests point it elsewhere.
    void setStoreRoot (const juce::File& root) { storeRoot = root; }

private:
    class Dialog;
    struct SaveRun;

    bool canRestore() const;
    DeviceInfo startingModel() const;
    void showModel (const DeviceInfo& model);
    void saveNext (std::shared_ptr<SaveRun> run);
    void finishSave (const SaveRun& run);
    void repaintAfterDrag();

    AppSettings& settings;
    ConnectionManager& connection;
    TransferRunner& transfers;
    UploadOperation& upload;
    LibraryController& library;
    TransferPanes panes;
    Shell& shell;
    Dialogs& dialogs;

    juce::File storeRoot;
    DeviceInfo model;
    std::unique_ptr<Dialog> dialog;
    bool storeChanging = false; // a transfer may be writing to the store: read it again when it ends
    DeviceState lastState = DeviceState::disconnected;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (HistoryOperations)
};
