/*
 * Declares the editor: a JUCE component that is also a timer, a key listener, a drag-and-drop
 * container and a Shell, and that privately implements ConnectionView. Most public methods are
 * one-line forwards, so the controllers can reach each other's work through the editor alone. The
 * order of the members is deliberate. Widgets come first, then references to the models the panes
 * own, then controllers built with references to earlier members, so each dependency exists before
 * its user and is destroyed after it.
 */
#pragma once

#include "app/connection/ConnectionManager.h"
#include "app/connection/ConnectionView.h"
#include "app/connection/DeviceMenu.h"
#include "app/library/ImportExportOperations.h"
#include "app/library/LibraryController.h"
#include "app/library/LibraryFileOperations.h"
#include "app/library/SavedPresetRows.h"
#include "app/process/PluginProcessor.h"
#include "app/services/Dialogs.h"
#include "app/services/Shell.h"
#include "app/transfers/BackupOperation.h"
#include "app/transfers/CompareOperation.h"
#include "app/transfers/DeviceEditOperations.h"
#include "app/transfers/DownloadOperation.h"
#include "app/transfers/HistoryOperations.h"
#include "app/transfers/TransferRunner.h"
#include "app/transfers/UndoOperation.h"
#include "app/transfers/UploadOperation.h"
#include "app/window/AppCommands.h"
#include "app/window/StandaloneWindow.h"
#include "ui/BrandHeaderComponent.h"
#include "ui/Buttons.h"
#include "ui/CapacityMeter.h"
#include "ui/ConnectionPill.h"
#include "ui/PresetPane.h"
#include "ui/StatusBar.h"
#include "ui/TransferRail.h"

#include <optional>

// The main window's content: builds the widgets, lays them out and wires their callbacks. The
// behaviour behind the callbacks lives in controllers that the editor owns (connection, device
// menu, application commands, library folders, transfers, the standalone window); they reach the
// window only through the Shell and view interfaces it implements and the Dialogs object it owns.
class TessaryAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::DragAndDropContainer,
                                    public juce::Timer,
                                    public juce::KeyListener,
                                    public Shell,
                                    private ConnectionView
{
public:
    // What undoing the last removal of a library folder needs.
    using FolderRemovalUndo = LibraryController::FolderRemovalUndo;

    // These are the three side-by-side columns from getWorkspaceLayout; resized places the panes
    // and rail in them, and paint draws the rail mark.
    struct WorkspaceLayout
    {
        juce::Rectangle<int> library;
        juce::Rectangle<int> rail;
        juce::Rectangle<int> device;
    };

    explicit TessaryAudioProcessorEditor (TessaryAudioProcessor& owner);
    ~TessaryAudioProcessorEditor() override;

    WorkspaceLayout getWorkspaceLayout() const;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    using juce::AudioProcessorEditor::keyPressed;
    // This KeyListener callback receives keys from the editor itself and, when standalone, from
    // its top-level window.
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;

    // Shell
    void updateActionStates() override;
    bool isStandalone() const override;
    void setStatus (const juce::String& text) override;
    juce::String getStatus() const override;

    void selectionChanged();
    void refreshSelectionHint();
    juce::AlertWindow* makeAlert (const juce::String& title, const juce::String& message);

    // Stops a running transfer and waits for its thread to end.
    void stopTransfer();

    // Transfers.
    void doDownload()
    {
        // The download starts only from the callback, after the library controller has dealt with
        // the download folder.
        library.chooseDownloadFolderThen ([this] { download.doDownload(); });
    }
    void doUpload() { upload.doUpload(); }
    void doDelete() { deviceEdits.doDelete(); }
    void undoLastDeviceChange() { undo.undoLastDeviceChange(); }
    bool canUndoDeviceChange() const { return undo.canUndoDeviceChange(); }
    void doBackUpDevice() { backup.doBackUpDevice(); }
    // Connection: the device menu, its dialogs and the manual commands.
    void showDeviceDropdown() { deviceMenu.showDeviceDropdown(); }
    void showMidiDevicePicker() { deviceMenu.showMidiDevicePicker(); }
    void showRenameDevice (juce::String startText) { deviceMenu.showRenameDevice (startText); }
    void showNameTaken (juce::String name) { deviceMenu.showNameTaken (name); }
    void showDeviceInUse (const juce::String& name) { deviceMenu.showDeviceInUse (name); }
    void startDeviceProbe (const MidiPortPair& pair) { connection.getManual().startDeviceProbe (pair); }
    void disconnectDevice() { connection.getManual().disconnectDevice(); }
    void reconnectDevice() { connection.getManual().reconnectDevice(); }
    void toggleConnection() { connection.toggleConnection(); }

    // Connection: the steps of the automatic connection, the device shown and the probe, each
    // handed to the part of the connection that does the work.
    void updateConnection (bool force) { connection.updateConnection (force); }
    void refreshPresentDevices() { connection.getPresent().refresh(); }
    void rememberPresentDevices() { connection.getPresent().remember(); }
    void reportPresenceChanges() { connection.reportPresenceChanges(); }
    // This is a static helper of PresentDevices and does not use this editor's connection.
    void resolveStableIds (std::vector<DeviceModel>& devices) { PresentDevices::resolveStableIds (devices); }
    void applyDeviceLabels (std::vector<DeviceModel>& devices)
    {
        connection.getPresent().applyDeviceLabels (devices);
    }
    const DeviceModel* findDeviceFor (const DeviceInfo& info) const
    {
        return connection.getPresent().find (info);
    }
    void switchToDevice (const DeviceModel& model) { connection.switchToDevice (model); }
    void applyDeviceState (DeviceState state) { connection.getCurrent().setState (state); }
    void applyDeviceAppearance() { connection.getCurrent().applyDeviceAppearance(); }
    void refreshDeviceLabel() { connection.getCurrent().refreshDeviceLabel(); }
    void openDeviceConnection() { connection.openDeviceConnection(); }
    bool isWaitingForAssignedDevice() const { return connection.isWaitingForAssignedDevice(); }
    void tryDeviceModel() { connection.getManual().tryDeviceModel(); }
    void updateDeviceProbe() { connection.updateDeviceProbe(); }
    void failDeviceProbe (const juce::String& message) { connection.getManual().failDeviceProbe (message); }
    void finishDeviceProbe() { connection.getManual().finishDeviceProbe(); }
    bool connectToDevice (const DeviceModel& model) { return connection.getManual().connectToDevice (model); }

    // The standalone window.
    void resetWindowBounds() { standaloneWindow.resetWindowBounds(); }

    // Library folders.
    void rebuildLibraryFromFolder (const juce::String& path) { library.rebuildLibraryFromFolder (path); }
    void addUserFolder (const juce::String& path) { library.addUserFolder (path); }
    void removeLibraryFolder (const juce::String& path) { library.removeLibraryFolder (path); }
    void undoLibraryFolderRemoval() { library.undoLibraryFolderRemoval(); }
    void chooseLibraryFolder() { library.chooseLibraryFolder(); }

    // Library files.
    void doLibraryDelete() { libraryFiles.doLibraryDelete(); }

    // Import and bank export (also the application menu's commands).
    void doImportPresets() { importExport.doImportPresets(); }
    void doExportPresets() { importExport.doExportPresets(); }

    // Closing the window while a transfer runs: asks whether to stop it and, once the job has
    // ended (so a backup leaves its folder marked), calls `quit`. False when nothing runs and the
    // window may close at once.
    bool askBeforeQuit (std::function<void()> quit);

    // The transfer runner's operations, by the names the transfers use.
    bool canStartTransfer() { return transfers.canStartTransfer(); }
    // The job runs with the thread that carries it, so it can check that thread while it works.
    void startTransfer (std::function<void (juce::Thread&)> job)
    {
        transfers.startTransfer (std::move (job));
    }
    void postProgress (int done, int total) { transfers.postProgress (done, total); }
    void postStatus (const juce::String& text) { transfers.postStatus (text); }
    void prepareResume (const juce::String& label, int count, std::function<void()> action)
    {
        transfers.prepareResume (label, count, std::move (action));
    }
    void offerResume() { transfers.offerResume(); }
    // Upload, download, delete and rename, step by step.
    void checkOverwrite (const juce::Array<LibraryPreset>& presets, const juce::Array<int>& slots,
                         const juce::Array<int>& emptySlots)
    {
        upload.checkOverwrite (presets, slots, emptySlots);
    }
    void runUpload (const juce::Array<LibraryPreset>& presets, const juce::Array<int>& slots)
    {
        upload.runUpload (presets, slots);
    }
    bool sendPresetFromFile (const juce::File& file, int slot, juce::Thread& thread)
    {
        return transfers.sendPresetFromFile (file, slot, thread);
    }
    void runDownload (const juce::Array<juce::String>& names, const juce::Array<int>& slots,
                      const juce::File& folder, bool addPrefix)
    {
        download.runDownload (names, slots, folder, addPrefix);
    }
    // The question of the download that is waiting for it.
    void showOverwriteWarning (const juce::String& fileName, int remainingIncludingThis)
    {
        download.showOverwriteWarning (transfers.getPrompts().openTicket(), fileName, remainingIncludingThis);
    }
    void startDeleteTransfer (const juce::Array<int>& slots) { deviceEdits.startDeleteTransfer (slots); }
    void confirmDeviceRename (int slot, const juce::String& newName)
    {
        deviceEdits.confirmDeviceRename (slot, newName);
    }
    void startRenameTransfer (int slot, const juce::String& newName, const juce::String& oldName)
    {
        deviceEdits.startRenameTransfer (slot, newName, oldName);
    }
    bool renamePresetOnDevice (int slot, const juce::String& newName, juce::Thread& thread)
    {
        return transfers.renamePresetOnDevice (slot, newName, thread);
    }
    // Library files, import and export.
    void doLibraryRename (int id, const juce::String& newName) { libraryFiles.doLibraryRename (id, newName); }
    void finishLibraryRename (int id, const juce::File& oldFile, const juce::File& newFile,
                              const juce::String& newName)
    {
        libraryFiles.finishLibraryRename (id, oldFile, newFile, newName);
    }
    void doLibrarySaveAs (int id) { libraryFiles.doLibrarySaveAs (id); }
    void exportPresets (const juce::Array<LibraryPreset>& presets, bool preserveSlots)
    {
        importExport.exportPresets (presets, preserveSlots);
    }
    // The standalone window and the application menu.
    void configureStandaloneWindow() { standaloneWindow.configureStandaloneWindow(); }
    void toggleMaximised() { standaloneWindow.toggleMaximised(); }
    void showAppDropdown() { appCommands.showAppDropdown(); }

    TessaryAudioProcessor& getProcessor() { return processor; }
    ConnectionManager& getConnection() { return connection; }
    TransferRunner& getTransfers() { return transfers; }
    DownloadOperation& getDownload() { return download; }
    UploadOperation& getUpload() { return upload; }
    DeviceEditOperations& getDeviceEdits() { return deviceEdits; }
    BackupOperation& getBackup() { return backup; }
    CompareOperation& getCompare() { return compare; }
    HistoryOperations& getHistory() { return history; }
    LibraryController& getLibrary() { return library; }
    LibraryFileOperations& getLibraryFiles() { return libraryFiles; }
    ImportExportOperations& getImportExport() { return importExport; }
    Dialogs& getDialogs() { return dialogs; }
    DeviceMenu& getDeviceMenu() { return deviceMenu; }
    AppCommands& getAppCommands() { return appCommands; }
    StandaloneWindow& getStandaloneWindow() { return standaloneWindow; }
    PresetPane& getLibraryPane() { return libraryPane; }
    PresetPane& getDevicePane() { return devicePane; }
    ConnectionPill& getConnectionPill() { return connectionPill; }
    MenuIconButton& getMenuButton() { return menuButton; }
    TransferRail& getTransferRail() { return transferRail; }
    CapacityMeter& getCapacityMeter() { return capacityMeter; }
    StatusBar& getStatusBar() { return statusBar; }
    BrandHeaderComponent& getBrandHeader() { return brandHeader; }
    WindowButton& getWindowButton (WindowButton::Type type);
    const LibraryFolders& getLibraryFolders() const { return library.getFolders(); }

private:
    // This polls until the transfer has ended and then calls quit; askBeforeQuit reaches it only
    // after the user confirms.
    void quitOnceStopped (std::function<void()> quit);
    // ConnectionView
    void showDeviceState (DeviceState state) override;
    void showDevice (const DeviceInfo& device) override;
    void showAccent (juce::Colour accent) override;
    void showFirmware (const juce::String& version) override;
    void showSlots (const juce::Array<DeviceSlot>& slots) override;
    void showConnecting (bool connecting) override;
    void showWaiting (const juce::String& title, const juce::String& detail) override;

    void wireCallbacks();
    // The instrument acknowledged a store or showed a renamed preset: its row follows at once.
    void showSlotsChanged (const juce::String& stableId, const juce::Array<SlotChange>& changes);
    void listenToWindowKeys();
    void layOutHeaderIfPillChanged();

    TessaryAudioProcessor& processor;
    // This is valid because processor is declared, and so initialised, before it.
    AppSettings& settings{processor.getSettings()};
    // This is captured by the constructor's posted resize, so that call can tell whether the
    // editor still exists.
    juce::Component::SafePointer<TessaryAudioProcessorEditor> safeThis;
    juce::Component::SafePointer<juce::Component> keyWindow; // the top-level window we hear keys of
    BrandHeaderComponent brandHeader;
    ConnectionPill connectionPill;
    MenuIconButton menuButton;
    PresetPane libraryPane{PresetPane::Kind::library};
    PresetPane devicePane{PresetPane::Kind::device};
    // What the window reads and refreshes; the panes draw them.
    LibraryPaneModel& libraryModel{*libraryPane.getLibraryModel()};
    DevicePaneModel& deviceModel{*devicePane.getDeviceModel()};
    TransferRail transferRail;
    CapacityMeter capacityMeter;
    StatusBar statusBar;
    WindowButton minimiseButton{WindowButton::Type::minimise};
    WindowButton maximiseButton{WindowButton::Type::maximise};
    WindowButton closeButton{WindowButton::Type::close};
    // Tooltips appear after 700 ms over any child of this editor.
    juce::TooltipWindow tooltips{this, 700};

    // Controllers come after the widgets they use, so they are destroyed first.
    Dialogs dialogs{*this};
    // The editor is passed twice, presumably as the Shell and as the ConnectionView the manager
    // reports to.
    ConnectionManager connection{settings, processor, *this, *this};
    // The lambda reads the current device each time it is called, not once at construction.
    LibraryController library{settings, libraryModel, *this, dialogs,
                              [this] { return connection.getCurrentDevice(); }};
    // The runner's progress text goes straight into the status bar.
    TransferRunner transfers{connection, *this, dialogs,
                             [this] (const juce::String& text) { statusBar.setProgress (text); }};
    LibraryRowUpdates libraryRows{libraryModel, [this] { return connection.getCurrentDevice(); }};
    // This bundles the dependencies shared by the transfer operations below, so it must be
    // declared before all of them.
    TransferServices transferServices{connection, transfers, *this, dialogs, {libraryModel, deviceModel}};
    DownloadOperation download{settings, transferServices};
    UploadOperation upload{transferServices};
    DeviceEditOperations deviceEdits{transferServices};
    LibraryFileOperations libraryFiles{settings, connection, library, libraryModel, *this, dialogs};
    ImportExportOperations importExport{
        settings, connection, library, libraryModel, *this, dialogs, processor.lastBankExportFolder};
    UndoOperation undo{transferServices};
    // History needs the upload operation and the library controller, both declared above.
    HistoryOperations history{settings, transferServices, upload, library};
    DeviceMenu deviceMenu{settings, processor, connection, *this, dialogs, *this, connectionPill};
    AppCommands appCommands{{settings, processor.getTessaryLookAndFeel(), connection, library, libraryPane,
                             devicePane, *this, dialogs, *this, menuButton, [this] { selectionChanged(); }}};
    // This is declared before windowDragger below, which binds to one of its members.
    StandaloneWindow standaloneWindow{*this, [this] { return isStandalone(); }};

public:
    // The library folder list and the undo of the last folder removal, as the library
    // controller keeps them; read-only here.
    const LibraryFolders& libraryFolders{library.getFolders()};
    const std::optional<FolderRemovalUndo>& folderRemovalUndo{library.getFolderRemovalUndo()};
    // Moves the standalone window while its header is dragged.
    juce::ComponentDragger& windowDragger{standaloneWindow.windowDragger};

private:
    // These come last, so they are built last and destroyed first. The constructor body wires
    // lambdas that use them, which is safe because the body runs only after every member exists.
    BackupOperation backup{transferServices, library};
    CompareOperation compare{transferServices, library};

    // Copying is disabled, and JUCE's leak detector counts live instances in debug builds.
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessaryAudioProcessorEditor)
};
