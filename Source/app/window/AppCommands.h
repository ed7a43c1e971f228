#pragma once

#include "app/connection/ConnectionManager.h"
#include "app/library/LibraryController.h"
#include "app/logs/MidiLogWindow.h"
#include "app/services/Dialogs.h"
#include "app/services/MenuModel.h"
#include "app/services/Shell.h"
#include "ui/PresetPane.h"

#include <functional>

class AppSettings;
class TessaryLookAndFeel;

// Operations of other controllers that the application menu, the keys and the panes' requests
// lead to. Each is plugged in by the controller that owns it; a menu item whose operation is not
// plugged in is disabled, and a key for it does nothing.
struct AppActions
{
    std::function<void()> doImportPresets; // "Import Presets into Library..."
    std::function<void()> doExportPresets; // "Export Selected from Library...", the Library pane's Export
    std::function<void()> doDelete;        // the selected device presets: Delete, Backspace, Device pane
    std::function<void()> doLibraryDelete; // the Library pane's delete request
    std::function<void()> undoLastDeviceChange; // "Undo Last Device Change", Ctrl+Z (Cmd+Z on macOS)
    std::function<bool()> canUndoDeviceChange;  // whether there is a device change to undo
    std::function<void()> redoLastDeviceChange; // "Redo Last Device Change", Ctrl+Shift+Z
    std::function<bool()> canRedoDeviceChange;  // whether the last Undo can be taken back
    std::function<void()> backUpDevice;         // "Back Up Device"
    std::function<void()> compareWithLibrary;   // "Compare Device with Library"
    std::function<bool()> canCompareWithLibrary;
    std::function<void()> openDeviceHistory; // "Device History..."
    std::function<void()> doDownload;        // "Download Selected", Ctrl+D, the rail's download button
    std::function<bool()> canDownload;       // whether the rail's download button is enabled
    std::function<void()> doUpload;          // "Upload Selected", Ctrl+U, the rail's upload button
    std::function<bool()> canUpload;         // whether the rail's upload button is enabled
    std::function<void()> showUnlistedFiles; // "Files Not Listed...": the folder's files that are not presets
    std::function<bool()> hasUnlistedFiles;
    std::function<void()> findDuplicates;  // "Find Duplicates" in the library
    std::function<void()> selectAllButOne; // "Select All But One in Each Group"
    std::function<void()> showAllPresets;  // "Show All Presets", Escape: out of the duplicate groups
    std::function<bool()> isShowingDuplicates;
};

// The header's application menu with every command, its enabling rule and its action, and the
// window's keys (Escape, Delete, Backspace, the undo, download and upload shortcuts). Message
// thread only.
class AppCommands
{
public:
    enum ItemId
    {
        connectionItem = 1,
        refreshDevice = 2,
        refreshLibrary = 3,
        selectAllOnDevice = 4,
        clearSelection = 5,
        about = 6,
        importPresets = 7,
        exportPresets = 8,
        website = 9,
        manual = 10,
        undoDeviceChange = 11,
        backUpDevice = 12,
        verifyDeviceWrites = 13,
        compareWithLibrary = 14,
        deviceHistory = 15,
        midiLog = 16,
        messagePause = 17, // the sub-menu of the pauses below
        noMessagePause = 18,
        messagePause10 = 19,
        messagePause20 = 20,
        messagePause50 = 21,
        downloadSelected = 22,
        uploadSelected = 23,
        redoDeviceChange = 24,
        unlistedFiles = 25,
        findDuplicates = 26,
        selectAllButOne = 27,
        showAllPresets = 28
    };

    // The pauses "Pause Between Messages" offers, by item.
    static int pauseOfItem (int itemId);

    // What the commands work on. `owner` is the window's content (look-and-feel, lifetime); the
    // menu drops from `menuButton`.
    struct Parts
    {
        AppSettings& settings;
        TessaryLookAndFeel& lookAndFeel;
        ConnectionManager& connection;
        LibraryController& library;
        PresetPane& libraryPane;
        PresetPane& devicePane;
        Shell& shell;
        Dialogs& dialogs;
        juce::Component& owner;
        juce::Component& menuButton;
        std::function<void()> selectionChanged;
    };

    // Opens an address on the desktop; false when nothing could open it.
    using AddressOpener = std::function<bool (const juce::URL&)>;

    explicit AppCommands (Parts parts);
    ~AppCommands();

    AppActions& actions() { return hooks; }

    // The application menu as a table: each row's id, text, whether it can be chosen and what
    // choosing it does.
    MenuModel describeAppMenu();
    void showAppDropdown();
    void appMenuItemChosen (int itemId);

    // True when the key was one of the window's own.
    bool keyPressed (const juce::KeyPress& key);

    // The panes' requests, passed on to whatever is plugged in.
    void deleteOnDevice();
    void deleteInLibrary();
    void exportFromLibrary();

    // How web addresses are opened; the default hands them to the desktop's browser.
    void setAddressOpener (AddressOpener opener) { openAddress = std::move (opener); }

    static juce::KeyPress undoKey();
    static juce::KeyPress redoKey();
    static juce::KeyPress downloadKey();
    static juce::KeyPress uploadKey();

    // The MIDI log's window, once the menu has opened it.
    MidiLogWindow* getMidiLogWindow() { return midiLogWindow.get(); }

private:
    void clearBothSelections();
    void refreshDeviceList();
    void undoDeviceChangeIfAny();
    void redoDeviceChangeIfAny();
    // Runs `hook` when `allowed` says so; otherwise the status line says there is nothing to do.
    void runOrSayNothingTo (const juce::String& verb, const std::function<void()>& hook,
                            const std::function<bool()>& allowed);
    void selectAllOnTheDevice();
    void clearSelections();
    void switchDeviceWriteChecks();
    void refreshLibraryFolder();
    void openWebAddress (const juce::String& address);
    static void run (const std::function<void()>& hook);
    static bool canRun (const std::function<void()>& hook, const std::function<bool()>& allowed);
    void openMidiLog();
    void setMessagePause (int ms);

    Parts parts;
    AppActions hooks;
    AddressOpener openAddress;
    std::unique_ptr<MidiLogWindow> midiLogWindow;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (AppCommands)
};
