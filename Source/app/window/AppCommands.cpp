/*
 * Describes the application menu as a table of rows, each with its text, its enabling rule and its
 * action, and turns the window's key presses into the same actions. Most operations are AppActions
 * hooks plugged in by other controllers; each is checked for presence before it runs, so an
 * unplugged hook gives a disabled row or an ignored key. A chosen row is run by rebuilding the
 * table, so its rule and hook are read at the moment of choice. The shared alive flag, cleared in
 * the destructor, stops an asynchronous menu callback from acting on a destroyed object.
 */
#include "app/window/AppCommands.h"

#include "app/window/AboutText.h"
#include "core/settings/AppSettings.h"

namespace
{
// Only http and https count; a scheme such as file or a bare path is refused.
bool isWebAddress (const juce::String& address)
{
    const auto scheme = juce::URL (address).getScheme();
    return scheme == "https" || scheme == "http";
}

// The framework hands an address to the first of these programs that runs, and reports success
// even when none is installed; without one, nothing would happen at all.
bool desktopCanOpenAddresses()
{
#if JUCE_LINUX || JUCE_BSD
    // When PATH is unset, "/usr/bin:/bin" is searched. Any one of the listed programs found in any
    // folder is enough; empty PATH entries are skipped.
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");
    for (const auto* program : {"xdg-open", "x-www-browser", "firefox", "chromium", "google-chrome"})
        for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
            if (folder.isNotEmpty() && juce::File (folder).getChildFile (program).existsAsFile())
                return true;
    return false;
#else
    // On other platforms the desktop is assumed able to open addresses.
    return true;
#endif
}
} // namespace

// By default an address counts as opened only when a desktop program exists and the launch reports
// success.
AppCommands::AppCommands (Parts partsToUse)
    : parts (std::move (partsToUse))
    , openAddress ([] (const juce::URL& url)
                   { return desktopCanOpenAddresses() && url.launchInDefaultBrowser(); })
{
}

// A menu callback holding a locked copy of the flag sees false if the chosen item destroyed this
// object, and then stops before touching parts or returning focus.
AppCommands::~AppCommands()
{
    *alive = false;
}

juce::KeyPress AppCommands::undoKey()
{
    // The command key on macOS, control elsewhere.
    return juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0);
}

juce::KeyPress AppCommands::redoKey()
{
    // keyPressed compares incoming keys against these four values, so changing one changes both
    // the shortcut and its handling.
    return juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);
}

juce::KeyPress AppCommands::downloadKey()
{
    return juce::KeyPress ('d', juce::ModifierKeys::commandModifier, 0);
}

juce::KeyPress AppCommands::uploadKey()
{
    return juce::KeyPress ('u', juce::ModifierKeys::commandModifier, 0);
}

//==============================================================================
MenuModel AppCommands::describeAppMenu()
{
    const auto& connection = parts.connection;
    // The state is read once, so every row of one table is built from the same snapshot.
    const auto state = connection.getDeviceState();
    const auto connected = state == DeviceState::connected;
    const auto disconnected = state == DeviceState::disconnected;
    const auto waiting = connection.isWaitingForAssignedDevice();

    // Waiting for an assigned device takes precedence: waiting while disconnected shows "Choose
    // Device...", not "Reconnect Device".
    const auto connectionText = waiting        ? "Choose Device..."
                                : disconnected ? "Reconnect Device"
                                               : "Disconnect Device";
    const auto canUndo = hooks.canUndoDeviceChange && hooks.canUndoDeviceChange();
    const auto canRedo = hooks.canRedoDeviceChange && hooks.canRedoDeviceChange();
    // Presence only; rows that also need a can-predicate combine both.
    const auto plugged = [] (const std::function<void()>& hook) { return hook != nullptr; };
    // A hook is looked up when the row is chosen: whatever is plugged in then runs.
    const auto showingDuplicates = hooks.isShowingDuplicates && hooks.isShowingDuplicates();
    // The row stores a pointer to the member, not the function, so a hook replaced after the table
    // is built still runs.
    const auto runHook = [this] (std::function<void()> AppActions::*hook)
    { return [this, hook] { run (hooks.*hook); }; };

    std::vector<MenuEntry> pauseChoices;
    // Each pause is ticked when it equals the stored setting: messagePause20 reads "20 ms" and is
    // ticked when the setting is 20; the 0 ms choice reads "None".
    for (const auto id : {noMessagePause, messagePause10, messagePause20, messagePause50})
    {
        const auto ms = pauseOfItem (id);
        pauseChoices.push_back (MenuEntry::tick (
            id, ms == 0 ? juce::String ("None") : juce::String (ms) + " ms",
            parts.settings.getPauseBetweenMessagesMs() == ms, true, [this, ms] { setMessagePause (ms); }));
    }

    // The connection row is disabled while probing, and while names are pending unless the device
    // is disconnected.
    return {
        MenuEntry::item (connectionItem, connectionText,
                         !connection.isProbing() && (disconnected || !connection.isNamesPending()),
                         [this] { parts.connection.toggleConnection(); }),
        MenuEntry::item (refreshDevice, "Refresh Device", !disconnected, [this] { refreshDeviceList(); }),
        MenuEntry::item (selectAllOnDevice, "Select All on Device", connected,
                         [this] { selectAllOnTheDevice(); }),
        MenuEntry::line(),
        MenuEntry::item (refreshLibrary, "Refresh Library", true, [this] { refreshLibraryFolder(); }),
        MenuEntry::item (importPresets, "Import Presets into Library...", plugged (hooks.doImportPresets),
                         runHook (&AppActions::doImportPresets)),
        // An export makes one bank of several presets.
        MenuEntry::item (exportPresets, "Export Selected from Library...",
                         parts.libraryPane.getModel().numSelected() > 1 && plugged (hooks.doExportPresets),
                         runHook (&AppActions::doExportPresets)),
        MenuEntry::item (findDuplicates, "Find Duplicates", plugged (hooks.findDuplicates),
                         runHook (&AppActions::findDuplicates)),
        MenuEntry::item (selectAllButOne, "Select All But One in Each Group",
                         showingDuplicates && plugged (hooks.selectAllButOne),
                         runHook (&AppActions::selectAllButOne)),
        MenuEntry::item (showAllPresets, "Show All Presets",
                         showingDuplicates && plugged (hooks.showAllPresets),
                         runHook (&AppActions::showAllPresets)),
        MenuEntry::line(),
        MenuEntry::item (clearSelection, "Clear Selection", true, [this] { clearSelections(); }),
        MenuEntry::line(),
        MenuEntry::item (website, "Brannoc Website", true,
                         [this] { openWebAddress (parts.settings.getMakerWebsiteAddress()); }),
        MenuEntry::item (manual, "Open Manual", true,
                         [this] { openWebAddress (parts.settings.getManualAddress()); }),
        MenuEntry::line(),
        MenuEntry::item (about, "About Tessary", true,
                         [this]
                         { parts.dialogs.showInfoWindow (parts.owner, "About Tessary", aboutText()); }),
        // The transfers, the device safety net and the line's settings, after the menu's first
        // commands. The transfers are enabled exactly when the rail's buttons are.
        MenuEntry::line(),
        MenuEntry::item (downloadSelected, "Download Selected", canRun (hooks.doDownload, hooks.canDownload),
                         runHook (&AppActions::doDownload)),
        MenuEntry::item (uploadSelected, "Upload Selected", canRun (hooks.doUpload, hooks.canUpload),
                         runHook (&AppActions::doUpload)),
        // Its shortcut is not shown: a row with shortcut text would be drawn in another style.
        MenuEntry::item (undoDeviceChange, "Undo Last Device Change",
                         plugged (hooks.undoLastDeviceChange) && canUndo,
                         [this] { undoDeviceChangeIfAny(); }),
        MenuEntry::item (redoDeviceChange, "Redo Last Device Change",
                         plugged (hooks.redoLastDeviceChange) && canRedo,
                         [this] { redoDeviceChangeIfAny(); }),
        MenuEntry::item (backUpDevice, "Back Up Device", connected && plugged (hooks.backUpDevice),
                         runHook (&AppActions::backUpDevice)),
        // Read-only without an instrument: the kept presets can still be saved to the library.
        MenuEntry::item (deviceHistory, "Device History...", plugged (hooks.openDeviceHistory),
                         runHook (&AppActions::openDeviceHistory)),
        MenuEntry::item (compareWithLibrary, "Compare Device with Library",
                         plugged (hooks.compareWithLibrary) && hooks.canCompareWithLibrary != nullptr &&
                             hooks.canCompareWithLibrary(),
                         runHook (&AppActions::compareWithLibrary)),
        MenuEntry::tick (verifyDeviceWrites, "Verify Device Writes", parts.settings.getVerifyDeviceWrites(),
                         true, [this] { switchDeviceWriteChecks(); }),
        MenuEntry::sub (messagePause, "Pause Between Messages", pauseChoices),
        MenuEntry::item (midiLog, "MIDI Log", true, [this] { openMidiLog(); }),
        // The files of the folder the status line counted as not presets.
        MenuEntry::item (unlistedFiles, "Files Not Listed in Library...",
                         canRun (hooks.showUnlistedFiles, hooks.hasUnlistedFiles),
                         runHook (&AppActions::showUnlistedFiles)),
    };
}

void AppCommands::showAppDropdown()
{
    // The menu uses the owner's look-and-feel; the deletion check on the owner keeps the menu from
    // running its result after the owner is gone.
    auto menu = buildPopupMenu (describeAppMenu(), parts.owner.getLookAndFeel());
    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (&parts.menuButton).withDeletionCheck (parts.owner),
        [this, token = std::weak_ptr<bool> (alive), previous = parts.dialogs.focusInWindow()] (int chosen)
        {
            // Stops when the object was destroyed or its destructor has cleared the flag.
            const auto still = token.lock();
            if (still == nullptr || !*still)
                return;
            appMenuItemChosen (chosen);
            // Checked again because the chosen item may itself have destroyed this object.
            if (*still)
                parts.dialogs.returnFocus (previous);
        });
}

void AppCommands::appMenuItemChosen (int itemId)
{
    // A fresh table is built here and passed with the id to runMenuEntry, so a row disabled since
    // the menu opened is judged by its current rule.
    runMenuEntry (describeAppMenu(), itemId);
}

void AppCommands::refreshDeviceList()
{
    // The status is set right after asking for the reload, without waiting for its result.
    parts.connection.reloadDevice();
    parts.shell.setStatus ("Device preset list refreshed");
}

void AppCommands::undoDeviceChangeIfAny()
{
    runOrSayNothingTo ("undo", hooks.undoLastDeviceChange, hooks.canUndoDeviceChange);
}

void AppCommands::redoDeviceChangeIfAny()
{
    runOrSayNothingTo ("redo", hooks.redoLastDeviceChange, hooks.canRedoDeviceChange);
}

void AppCommands::runOrSayNothingTo (const juce::String& verb, const std::function<void()>& hook,
                                     const std::function<bool()>& allowed)
{
    // A missing predicate counts as not allowed. The message names the device when one is
    // connected, for example "Nothing to undo on" followed by its name, and says no instrument is
    // connected otherwise.
    if (allowed && allowed())
        run (hook);
    else if (parts.connection.getDeviceState() == DeviceState::connected)
        parts.shell.setStatus ("Nothing to " + verb + " on " + parts.connection.getCurrentDevice().name);
    else
        parts.shell.setStatus ("Nothing to " + verb + " - no instrument connected");
}

void AppCommands::selectAllOnTheDevice()
{
    // The selectionChanged callback lets the rest of the window react to the new device selection.
    parts.devicePane.getDeviceModel()->selectAllFilled();
    parts.selectionChanged();
}

void AppCommands::clearSelections()
{
    // Unlike clearBothSelections, this updates the action states and reports on the status line,
    // with no selectionChanged call.
    parts.libraryPane.getModel().clearSelection();
    parts.devicePane.getModel().clearSelection();
    parts.shell.updateActionStates();
    parts.shell.setStatus ("Selection cleared");
}

void AppCommands::switchDeviceWriteChecks()
{
    // The setting is read back after the toggle, so the message describes the new state.
    parts.settings.setVerifyDeviceWrites (!parts.settings.getVerifyDeviceWrites());
    parts.shell.setStatus (parts.settings.getVerifyDeviceWrites()
                               ? "Device writes are read back and checked"
                               : "Device writes are no longer read back - an acknowledgement counts");
}

int AppCommands::pauseOfItem (int itemId)
{
    // Any id outside the three timed pauses, noMessagePause included, maps to 0.
    switch (itemId)
    {
        case messagePause10:
            return 10;
        case messagePause20:
            return 20;
        case messagePause50:
            return 50;
        default:
            return 0;
    }
}

void AppCommands::setMessagePause (int ms)
{
    parts.settings.setPauseBetweenMessagesMs (ms);
    // Stored first, then applied to the connection, which reads the setting.
    parts.connection.applyMessagePause();
    parts.shell.setStatus (ms == 0 ? juce::String ("Messages go to the device without a pause")
                                   : "Messages go to the device " + juce::String (ms) + " ms apart");
}

void AppCommands::openMidiLog()
{
    // The window is created once, on first use, and kept for later opens; its status messages go
    // to the shell's status line.
    if (midiLogWindow == nullptr)
    {
        midiLogWindow = std::make_unique<MidiLogWindow> (parts.lookAndFeel);
        midiLogWindow->getView().onStatus = [this] (const juce::String& text)
        { parts.shell.setStatus (text); };
    }
    midiLogWindow->open();
}

void AppCommands::refreshLibraryFolder()
{
    const auto folder = parts.libraryPane.getLibraryModel()->getSelectedFolder();
    const auto all = parts.library.isShowingAllFolders();
    parts.library.refreshShown();

    // A folder that has gone keeps its "unavailable" report rather than claiming a refresh.
    if (all || folder.isEmpty() || juce::File (folder).isDirectory())
        parts.shell.setStatus ("Library refreshed");
}

void AppCommands::openWebAddress (const juce::String& address)
{
    // Only web pages: the address is a setting, and anything else would be run by the desktop.
    if (!isWebAddress (address) || !openAddress)
        return;

    // When no browser opens, the status shows the address so the user can still reach it.
    if (openAddress (juce::URL (address)))
        parts.shell.setStatus ("Opening " + address);
    else
        parts.shell.setStatus ("Couldn't open a web browser - the address is " + address);
}

//==============================================================================
bool AppCommands::keyPressed (const juce::KeyPress& key)
{
    // An open rename owns the keyboard, wherever the focus has gone meanwhile.
    for (auto* pane : {&parts.libraryPane, &parts.devicePane})
        if (pane->keyPressedWhileRenaming (key))
            return true;

    if (key == undoKey())
    {
        // With no hook plugged in, the key is left to others; with one, the key is always taken,
        // and the status explains when there is nothing to undo.
        if (!hooks.undoLastDeviceChange)
            return false;
        undoDeviceChangeIfAny();
        return true;
    }

    if (key == redoKey())
    {
        if (!hooks.redoLastDeviceChange)
            return false;
        redoDeviceChangeIfAny();
        return true;
    }

    // Download and upload are taken only when their hook and predicate allow; otherwise false lets
    // the key pass on.
    for (const auto& [shortcut, hook, allowed] :
         {std::tuple (downloadKey(), hooks.doDownload, hooks.canDownload),
          std::tuple (uploadKey(), hooks.doUpload, hooks.canUpload)})
    {
        if (key != shortcut)
            continue;
        if (!canRun (hook, allowed))
            return false;
        hook();
        return true;
    }

    // Past here only bare keys are handled; Shift+Delete, for example, is not taken.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        // Out of the duplicate groups first: the list the user knows comes back, selection and all.
        if (hooks.isShowingDuplicates && hooks.isShowingDuplicates() && hooks.showAllPresets)
        {
            hooks.showAllPresets();
            return true;
        }
        clearBothSelections();
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::deleteKey) || key.isKeyCode (juce::KeyPress::backspaceKey))
    {
        // Delete and Backspace are always consumed, even when no delete hook is plugged in.
        deleteOnDevice();
        return true;
    }

    return false;
}

void AppCommands::clearBothSelections()
{
    parts.libraryPane.getModel().clearSelection();
    parts.devicePane.getModel().clearSelection();
    // Reports through selectionChanged instead of the status line.
    parts.selectionChanged();
}

void AppCommands::deleteOnDevice()
{
    run (hooks.doDelete);
}

void AppCommands::deleteInLibrary()
{
    run (hooks.doLibraryDelete);
}

void AppCommands::exportFromLibrary()
{
    run (hooks.doExportPresets);
}

bool AppCommands::canRun (const std::function<void()>& hook, const std::function<bool()>& allowed)
{
    // Both the hook and its predicate must be plugged in; a missing predicate disables the
    // command.
    return hook != nullptr && allowed != nullptr && allowed();
}

void AppCommands::run (const std::function<void()>& hook)
{
    if (hook)
        hook();
}
