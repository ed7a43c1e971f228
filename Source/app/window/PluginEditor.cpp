/*
 * Builds the main window: the constructor picks the starting instrument, wires every widget and
 * controller callback, restores the saved size and starts the connection and a 250 ms timer. The
 * timer drives the connection, the transfer runner and the history. The ConnectionView methods
 * push connection changes into the pill, the device pane, the comparison and the status bar.
 * updateActionStates recomputes which transfers are possible from the connection state, the
 * selections and the free slots. Quitting during a transfer asks first, then polls until the job
 * has ended before calling the quit function.
 */
#include "app/window/PluginEditor.h"
#include "core/threads/ThreadChecks.h"

#include "core/models/DeviceCatalog.h"
#include "ui/FileNameText.h"

namespace
{
// These sizes are shared by resized, paint and getWorkspaceLayout, so the painted header and rail
// marks line up with the child bounds.
constexpr int headerHeight = 60;
constexpr int statusBarHeight = 28;
constexpr int margin = 14;
constexpr int railWidth = 78;
} // namespace

TessaryAudioProcessorEditor::TessaryAudioProcessorEditor (TessaryAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner)
    , processor (owner)
    , safeThis (this)
{
    setLookAndFeel (&processor.getTessaryLookAndFeel());

    // The last used instrument, or the first model of the catalogue.
    const auto models = DeviceCatalog::getModels();
    // This is the fallback when nothing was saved or the saved model id matches no catalogue
    // entry.
    auto initial = models.front();
    if (settings.lastDevice.has_value())
    {
        for (const auto& model : models)
        {
            if (model.info.modelId == settings.lastDevice->modelId)
            {
                initial = model;
                // The model's details are replaced by the saved DeviceInfo, so what was stored
                // about that instrument carries over.
                initial.info = *settings.lastDevice;
                break;
            }
        }
    }
    // The callbacks are positional in a braced list, so their order must match what setCallbacks
    // expects; each lambda forwards a connection event to the controller that handles it.
    connection.setCallbacks (
        {[this] { transfers.stopTransfer(); }, [this] { library.rescanForModel(); },
         [this] (const juce::String& stableId)
         {
             transfers.namesLoaded (stableId);
             backup.offerToFinish (stableId, dialogs);
         },
         [this] (const juce::String& name) { showDeviceInUse (name); }, [this] { showDeviceDropdown(); },
         [this] (const std::vector<DeviceModel>& present) { deviceMenu.presentDevicesChanged (present); },
         [this] { library.rescanForModel(); }});
    // The device is chosen here but not connected; connection.start() runs only after the widgets
    // and callbacks exist.
    connection.switchToDevice (initial);

    for (auto* child :
         std::initializer_list<juce::Component*>{&brandHeader, &connectionPill, &menuButton, &libraryPane,
                                                 &devicePane, &transferRail, &capacityMeter, &statusBar})
        addAndMakeVisible (child);
    // The children were added after setLookAndFeel, so they are told about it again to pick up the
    // processor's look and feel.
    sendLookAndFeelChange();

    library.restoreFolders();
    // This must run after the children exist, because it assigns their onClick and other handlers.
    wireCallbacks();
    transferRail.setSlotPrefix (settings.addSlotNumPrefix);

    for (auto* button : {&minimiseButton, &maximiseButton, &closeButton})
    {
        addChildComponent (button);
        // The window buttons exist in every build but show only when the editor runs standalone.
        button->setVisible (isStandalone());
    }

    for (auto* child : getChildren())
        child->addMouseListener (this, true);
    addKeyListener (this);
    setWantsKeyboardFocus (true);
    // Tab goes round the window's own controls, from the last one straight back to the first.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    // Read before the resize limits apply: every layout writes the size back to the processor.
    const auto savedWidth = settings.editorWidth;
    const auto savedHeight = settings.editorHeight;
    setResizable (true, true);
    setResizeLimits (750, 500, 5120, 2880);
    setSize (savedWidth, savedHeight);
    if (isStandalone())
    {
        // The wrapper sizes its window after creating the editor; apply the saved size again.
        juce::MessageManager::callAsync (
            [safe = safeThis, savedWidth, savedHeight]
            {
                // The editor may be deleted before this posted call runs; the SafePointer is then
                // null and nothing happens.
                if (safe != nullptr)
                    safe->setSize (savedWidth, savedHeight);
            });
    }

    // The connection starts only once every callback it may fire has somewhere to go.
    connection.start();
    // Sets the rail buttons, meter and counts for the initial state before the first timer tick.
    updateActionStates();

    startTimer (250);
}

TessaryAudioProcessorEditor::~TessaryAudioProcessorEditor()
{
    // Open popup menus may call back into the editor, so they are dismissed before anything is
    // torn down.
    juce::PopupMenu::dismissAllActiveMenus();
    for (auto* child : getChildren())
        child->removeMouseListener (this);
    // Detaches the processor-owned look and feel, which outlives this editor, before the children
    // are destroyed.
    setLookAndFeel (nullptr);
    // No tick may reach the controllers while they are being shut down.
    stopTimer();
    // The transfer is stopped before the ports close, so no job writes to a closed device.
    transfers.stopTransfer();
    dialogs.closeAll();
    connection.getDevice().closePorts();
    // The device is released on the processor only when a probe is still in progress.
    if (connection.isProbing())
        processor.releaseDevice();
    removeKeyListener (this);
    // The top-level window holds a listener registration that would otherwise outlive the editor.
    if (auto* window = keyWindow.getComponent())
        window->removeKeyListener (this);
}

void TessaryAudioProcessorEditor::wireCallbacks()
{
    // The status bar's stop button ends the transfer and then overwrites whatever progress text
    // was showing.
    statusBar.onStop = [this]
    {
        stopTransfer();
        setStatus ("Stopped");
    };

    libraryPane.onSelectionChanged = [this] { selectionChanged(); };
    devicePane.onSelectionChanged = [this] { selectionChanged(); };

    libraryPane.onFolderSelected = [this] (const juce::String& path) { rebuildLibraryFromFolder (path); };
    libraryPane.onFolderRemoved = [this] (const juce::String& path) { removeLibraryFolder (path); };
    libraryPane.onUndoFolderRemoval = [this] { undoLibraryFolderRemoval(); };
    libraryPane.onAddFolder = [this] { chooseLibraryFolder(); };
    libraryPane.onAllFoldersSelected = [this] { library.showAllFolders(); };
    libraryPane.onFindDuplicatesRequested = [this] { library.getDuplicates().find(); };
    // When duplicate groups are shown, the library list scrolls back to its top so the first group
    // is visible.
    library.getDuplicates().onGroupsShown = [this]
    { libraryPane.getList().getViewport()->setViewPosition (0, 0); };
    libraryPane.onSelectAllButOneRequested = [this] { library.getDuplicates().selectAllButOne(); };
    libraryPane.onShowAllPresetsRequested = [this] { library.getDuplicates().showAll(); };
    libraryPane.onDeleteRequested = [this] { appCommands.deleteInLibrary(); };
    libraryPane.onExportRequested = [this] { appCommands.exportFromLibrary(); };
    devicePane.onDeleteRequested = [this] { appCommands.deleteOnDevice(); };

    connectionPill.onClick = [this] { showDeviceDropdown(); };
    menuButton.onClick = [this] { appCommands.showAppDropdown(); };

    libraryPane.onRenameCommitted = [this] (int id, const juce::String& newName)
    { libraryFiles.doLibraryRename (id, newName); };
    libraryPane.onSaveAsRequested = [this] (int id) { libraryFiles.doLibrarySaveAs (id); };
    // Both panes report characters dropped from a rename with the same status message.
    for (auto* pane : {&libraryPane, &devicePane})
        pane->onRenameCharactersDropped = [this] (const juce::String& dropped)
        { setStatus ("Preset names hold only plain letters, digits and symbols - left out: " + dropped); };
    libraryPane.onFilesDropped = [this] (const juce::StringArray& paths)
    { importExport.importDroppedFiles (paths); };

    minimiseButton.onClick = [this]
    {
        if (auto* peer = getPeer())
            peer->setMinimised (true);
    };
    maximiseButton.onClick = [this] { standaloneWindow.toggleMaximised(); };
    standaloneWindow.onMaximisedChanged = [this] (bool maximised)
    {
        maximiseButton.setShowsRestore (maximised);
        // The restore bounds are kept only while the window is maximised and are cleared when it
        // is restored.
        settings.setRestoreBounds (maximised ? std::optional (standaloneWindow.getRestoreBounds())
                                             : std::nullopt);
    };
    closeButton.onClick = [this]
    {
        if (standaloneWindow.onQuitRequested)
            standaloneWindow.onQuitRequested();
    };

    // Pending library row updates are applied once a folder read ends.
    library.getReading().onRead = [this] { libraryRows.flush(); };
    // Rows are flushed and the history is told the transfer ended before the runner completes the
    // transfer.
    transfers.setBeforeCompletion (
        [this]
        {
            libraryRows.flush();
            history.transferEnded();
        });
    // This is a lambda, so the setting is read whenever the runner asks, not fixed at wiring time.
    transfers.setVerifyWrites ([this] { return settings.getVerifyDeviceWrites(); });
    // One follower brings the library rows and comparison up to date for each saved preset file;
    // the other shows slot changes.
    transfers.setFollowers ({[this] (const juce::File& file)
                             {
                                 libraryRows.presetSaved (file);
                                 compare.presetSaved (file);
                             },
                             [this] (const juce::String& stableId, const juce::Array<SlotChange>& changes)
                             { showSlotsChanged (stableId, changes); }});

    transferRail.onDownload = [this] { doDownload(); };
    libraryPane.onPresetsDropped = [this] (const juce::String& description, int)
    {
        // A drag from the device pane means download; the drop position, the int argument, is
        // ignored for the library.
        if (description == "preset:device")
        {
            devicePane.restoreDragSelection();
            doDownload();
        }
        else if (description == HistoryWindow::dragDescription)
        {
            history.droppedOnLibrary();
        }
    };

    transferRail.onUpload = [this] { doUpload(); };
    // Return in a list sends its selection across, as the rail's button for that side does.
    libraryPane.onReturnPressed = [this]
    {
        if (transferRail.isUploadEnabled())
            doUpload();
    };
    devicePane.onReturnPressed = [this]
    {
        if (transferRail.isDownloadEnabled())
            doDownload();
    };
    devicePane.onPresetsDropped = [this] (const juce::String& description, int slot)
    {
        // A kept preset goes back to the slot it came from, wherever it is dropped.
        if (description == HistoryWindow::dragDescription)
            history.droppedOnDevice();
        if (description != "preset:library")
            return;
        libraryPane.restoreDragSelection();
        // A drop on a row aims at the run of rows from there; beside the rows the selection stays.
        if (slot >= 0)
            deviceModel.selectRunOfRows (slot, libraryModel.numSelected());
        doUpload();
    };
    devicePane.onRenameCommitted = [this] (int slot, const juce::String& newName)
    { deviceEdits.confirmDeviceRename (slot, newName); };

    auto& actions = appCommands.actions();
    actions.doDelete = [this] { doDelete(); };
    actions.doLibraryDelete = [this] { doLibraryDelete(); };
    actions.doImportPresets = [this] { doImportPresets(); };
    actions.doExportPresets = [this] { doExportPresets(); };
    actions.undoLastDeviceChange = [this] { undoLastDeviceChange(); };
    actions.canUndoDeviceChange = [this] { return canUndoDeviceChange(); };
    actions.redoLastDeviceChange = [this] { undo.redoLastDeviceChange(); };
    actions.canRedoDeviceChange = [this] { return undo.canRedoDeviceChange(); };
    actions.backUpDevice = [this] { doBackUpDevice(); };
    actions.compareWithLibrary = [this] { compare.doCompare(); };
    actions.canCompareWithLibrary = [this] { return compare.canCompare(); };
    // The menu and the shortcuts do what the rail's buttons do, when the buttons can be pressed.
    actions.doDownload = [this] { doDownload(); };
    actions.canDownload = [this] { return transferRail.isDownloadEnabled(); };
    actions.doUpload = [this] { doUpload(); };
    actions.canUpload = [this] { return transferRail.isUploadEnabled(); };
    actions.findDuplicates = [this] { library.getDuplicates().find(); };
    actions.selectAllButOne = [this] { library.getDuplicates().selectAllButOne(); };
    actions.showAllPresets = [this] { library.getDuplicates().showAll(); };
    actions.isShowingDuplicates = [this] { return library.getDuplicates().isShowingGroups(); };
    // The command is offered only when the last folder read left files out.
    actions.hasUnlistedFiles = [this] { return !library.getReading().getUnlistedFiles().empty(); };
    actions.showUnlistedFiles = [this]
    {
        const auto& unlisted = library.getReading().getUnlistedFiles();
        // For example, 45 unlisted files show 30 lines followed by "... and 15 more".
        constexpr size_t shownAtMost = 30;
        juce::String text = "These files in " + libraryModel.getSelectedFolder() + " are not listed:\n";
        for (size_t i = 0; i < unlisted.size() && i < shownAtMost; ++i)
            text << "\n"
                 << FileNameText::readable (unlisted[i].file.getFileName()) << " - " << unlisted[i].reason;
        if (unlisted.size() > shownAtMost)
            text << "\n... and " << static_cast<int> (unlisted.size() - shownAtMost) << " more";
        dialogs.inform ("Files Not Listed", text);
        // For example, 1 gives the singular sentence and 45 gives "45 files of this folder are not
        // listed".
        setStatus (unlisted.size() == 1 ? juce::String ("1 file of this folder is not listed")
                                        : juce::String (static_cast<int> (unlisted.size())) +
                                              " files of this folder are not listed");
    };

    devicePane.onSelectUnsavedRequested = [this] { compare.selectUnsaved(); };
    // Upload and device edits share one note builder, so both describe unsaved slots the same way.
    const auto notSavedNote = [this] (const juce::Array<int>& slots) { return compare.notSavedNote (slots); };
    upload.setNotSavedNote (notSavedNote);
    deviceEdits.setNotSavedNote (notSavedNote);
    actions.openDeviceHistory = [this] { history.openHistory(); };

    transferRail.onSlotPrefixChanged = [this] (bool on)
    {
        // Only the setting is stored here; the status line tells the user the file name pattern
        // that downloads will use.
        settings.addSlotNumPrefix = on;
        setStatus (on ? "Downloads will be saved as 123_Name.syx" : "Downloads will be saved as Name.syx");
    };
}

//==============================================================================
TessaryAudioProcessorEditor::WorkspaceLayout TessaryAudioProcessorEditor::getWorkspaceLayout() const
{
    // For example, width 1000 gives an inner area 972 wide; each pane is (972 - 106) / 2 = 433,
    // the rail 78, two margins 14 each. With an odd width the device pane gets the leftover pixel.
    auto area = getLocalBounds();
    area.removeFromTop (headerHeight);
    area.removeFromBottom (statusBarHeight);
    area = area.reduced (margin);

    const auto paneWidth = (area.getWidth() - (margin + railWidth + margin)) / 2;

    WorkspaceLayout layout;
    layout.library = area.removeFromLeft (paneWidth);
    area.removeFromLeft (margin);
    layout.rail = area.removeFromLeft (railWidth);
    area.removeFromLeft (margin);
    layout.device = area;
    return layout;
}

void TessaryAudioProcessorEditor::resized()
{
    // The window buttons sit at the left, the menu at the far right, then a 10 px gap and the
    // connection pill; the brand header takes what is left.
    const auto header = getLocalBounds().removeFromTop (headerHeight);
    auto headerInner = header.reduced (margin, 0);

    if (isStandalone())
    {
        // Centres the 21 px buttons, e.g. a header centre of 30 gives a top of 20.
        const auto top = header.getCentreY() - 10;
        closeButton.setBounds (headerInner.getX(), top, 21, 21);
        minimiseButton.setBounds (headerInner.getX() + 27, top, 21, 21);
        maximiseButton.setBounds (headerInner.getX() + 54, top, 21, 21);
        // Reserves 89 px, which is three buttons ending at 75 plus a 14 px gap.
        headerInner.removeFromLeft (89);
    }

    menuButton.setBounds (headerInner.removeFromRight (44).withSizeKeepingCentre (44, 44));
    headerInner.removeFromRight (10);

    const auto pillArea = headerInner.removeFromRight (connectionPill.preferredWidth());
    connectionPill.setBounds (pillArea.withSizeKeepingCentre (pillArea.getWidth(), 44));

    // The brand header runs to the right edge, under the pill and menu; it was added first, so
    // they draw above it.
    brandHeader.setBounds (header.withLeft (headerInner.getX() - margin));
    statusBar.setBounds (getLocalBounds().removeFromBottom (statusBarHeight));

    const auto layout = getWorkspaceLayout();
    libraryPane.setBounds (layout.library);
    transferRail.setBounds (layout.rail);
    devicePane.setBounds (layout.device);
    // The meter sits inside the top-right corner of the device pane, 14 px from its right edge.
    capacityMeter.setBounds (layout.device.getRight() - 184, layout.device.getY() + 13, 170, 27);

    // Every layout stores the current size in the settings, which is why the constructor reads the
    // saved size before calling setSize.
    settings.editorWidth = getWidth();
    settings.editorHeight = getHeight();
    // This also runs on every layout, so the standalone window can react to the new size.
    standaloneWindow.editorResized();
}

void TessaryAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (Theme::bg);

    g.setColour (Theme::topbar);
    g.fillRect (0, 0, getWidth(), headerHeight);
    g.setColour (Theme::line);
    g.fillRect (0, headerHeight - 1, getWidth(), 1);

    g.setColour (Theme::inset);
    // Draws a short 6 by 64 rounded mark in the centre of the rail column.
    g.fillRoundedRectangle (getWorkspaceLayout().rail.toFloat().withSizeKeepingCentre (6.0f, 64.0f), 3.0f);
}

void TessaryAudioProcessorEditor::timerCallback()
{
    connection.timerCallback();
    transfers.tick();
    history.poll();
}

bool TessaryAudioProcessorEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // The standalone window gets the key first; the application commands see it only if the window
    // did not use it.
    return standaloneWindow.keyPressed (key) || appCommands.keyPressed (key);
}

void TessaryAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    standaloneWindow.mouseDown (e);
}

void TessaryAudioProcessorEditor::mouseDrag (const juce::MouseEvent& e)
{
    standaloneWindow.mouseDrag (e);
}

void TessaryAudioProcessorEditor::mouseUp (const juce::MouseEvent& e)
{
    standaloneWindow.mouseUp (e);
}

void TessaryAudioProcessorEditor::parentHierarchyChanged()
{
    // Runs whenever the editor is placed in, or moved between, windows; the standalone setup and
    // key listening follow the new parent.
    standaloneWindow.configureStandaloneWindow();
    listenToWindowKeys();
}

void TessaryAudioProcessorEditor::listenToWindowKeys()
{
    // With the keyboard focus nowhere (after a window of ours closed, say), keys go to the
    // top-level window, not to us. In our own window they are still ours; a host's window is not.
    juce::Component* window = isStandalone() ? getTopLevelComponent() : nullptr;
    // When the editor is itself the top level, there is no separate window to listen to.
    if (window == this)
        window = nullptr;
    // Re-registering the same window would add a duplicate listener, so nothing changes.
    if (window == keyWindow.getComponent())
        return;

    if (auto* previous = keyWindow.getComponent())
        previous->removeKeyListener (this);
    keyWindow = window;
    if (window != nullptr)
        window->addKeyListener (this);
}

//==============================================================================
void TessaryAudioProcessorEditor::updateActionStates()
{
    // For example, 120 of 128 slots used leaves 8 free; upload needs a connection, a library
    // selection and at least one free slot.
    const auto connected = connection.getDeviceState() == DeviceState::connected;
    const auto used = deviceModel.getUsedSlots();
    const auto total = deviceModel.getTotalSlots();
    const auto free = total - used;

    transferRail.setUploadEnabled (connected && libraryModel.numSelected() > 0 && free > 0);
    // Download also needs a selected library folder to save into.
    transferRail.setDownloadEnabled (connected && deviceModel.numSelectedFilled() > 0 &&
                                     libraryModel.getSelectedFolder().isNotEmpty());
    capacityMeter.setValues (used, total);
    // The selected slots that hold a preset: what a download or delete would act on.
    statusBar.setCounts (libraryModel.numSelected(), deviceModel.numSelectedFilled(), free);
}

void TessaryAudioProcessorEditor::showSlotsChanged (const juce::String& stableId,
                                                    const juce::Array<SlotChange>& changes)
{
    // The device model and widgets are updated here, so this must run on the message thread.
    ThreadChecks::expectMessageThread ("TessaryAudioProcessorEditor::showSlotsChanged");
    // A job of an instrument no longer shown changed that one's slots, not these.
    if (!connection.hasDevice() || stableId != connection.getCurrentDevice().stableId)
        return;
    for (const auto& change : changes)
        deviceModel.updateSlot (change.slot, change.name, change.category);
    compare.slotsChanged (stableId, changes);
    updateActionStates();
    // Only slots that now hold a named preset are followed; emptied slots are not.
    for (const auto& change : changes)
        if (change.kind != SlotChange::Kind::emptied && change.name.isNotEmpty())
            devicePane.followDeviceSlot (change.slot);
}

void TessaryAudioProcessorEditor::selectionChanged()
{
    updateActionStates();
    refreshSelectionHint();
}

void TessaryAudioProcessorEditor::refreshSelectionHint()
{
    // While a transfer runs, the status line shows its progress, and the hint would overwrite it.
    if (transfers.transferRunning())
        return;

    const auto selected = libraryModel.numSelected() + deviceModel.numSelected();
    if (selected > 0)
        setStatus (juce::String (selected) + " selected - press Esc to clear");
    else if (statusBar.getStatus().endsWith ("press Esc to clear"))
        setStatus ("Ready");
}

juce::AlertWindow* TessaryAudioProcessorEditor::makeAlert (const juce::String& title,
                                                           const juce::String& message)
{
    return dialogs.makeAlert (title, message);
}

bool TessaryAudioProcessorEditor::isStandalone() const
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

void TessaryAudioProcessorEditor::setStatus (const juce::String& text)
{
    statusBar.setStatus (text);
}

juce::String TessaryAudioProcessorEditor::getStatus() const
{
    return statusBar.getStatus();
}

void TessaryAudioProcessorEditor::stopTransfer()
{
    transfers.stopTransfer();
}

WindowButton& TessaryAudioProcessorEditor::getWindowButton (WindowButton::Type type)
{
    // Any type other than minimise or maximise returns the close button.
    return type == WindowButton::Type::minimise   ? minimiseButton
           : type == WindowButton::Type::maximise ? maximiseButton
                                                  : closeButton;
}

//==============================================================================
void TessaryAudioProcessorEditor::showDeviceState (DeviceState state)
{
    connectionPill.setState (state);
    deviceModel.setState (state);
    compare.deviceStateChanged (state);
    statusBar.setDeviceState (state);
    // The meter shows only while connected; its counts mean nothing otherwise.
    capacityMeter.setVisible (state == DeviceState::connected);
    layOutHeaderIfPillChanged();
    repaint();
}

void TessaryAudioProcessorEditor::showDevice (const DeviceInfo& device)
{
    libraryModel.setCurrentDevice (device);
    deviceModel.setCurrentDevice (device);
    compare.deviceShown (device);
    connectionPill.setDevice (device);
    layOutHeaderIfPillChanged();
}

void TessaryAudioProcessorEditor::showAccent (juce::Colour accent)
{
    processor.getTessaryLookAndFeel().setDeviceAccent (accent);
    // Children are notified so they repaint with the new accent colour.
    sendLookAndFeelChange();
}

void TessaryAudioProcessorEditor::showFirmware (const juce::String& version)
{
    connectionPill.setFirmware (version);
    layOutHeaderIfPillChanged();
}

void TessaryAudioProcessorEditor::showSlots (const juce::Array<DeviceSlot>& slots)
{
    deviceModel.setSlots (slots);
    compare.slotsShown (slots);
}

void TessaryAudioProcessorEditor::showConnecting (bool connecting)
{
    deviceModel.setConnecting (connecting);
}

void TessaryAudioProcessorEditor::showWaiting (const juce::String& title, const juce::String& detail)
{
    deviceModel.setDisconnectedMessage (title, detail);
}

void TessaryAudioProcessorEditor::layOutHeaderIfPillChanged()
{
    // This lays out again only when the pill's text changed its preferred width and the editor
    // already has a size; before the first setSize the bounds are empty.
    if (connectionPill.getWidth() != connectionPill.preferredWidth() && !getLocalBounds().isEmpty())
        resized();
}

bool TessaryAudioProcessorEditor::askBeforeQuit (std::function<void()> quit)
{
    // False tells the caller nothing is running and it may quit directly.
    if (!transfers.transferRunning())
        return false;

    auto* alert = dialogs.makeAlert ("Quit", transfers.quitQuestion());
    alert->addButton ("Stop and Quit", 1);
    // Escape maps to 0, which keeps the transfer running.
    alert->addButton ("Keep Running", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialogs.show (alert,
                  [this, quit = std::move (quit)] (int result)
                  {
                      // Any result other than 1 cancels the quit.
                      if (result != 1)
                      {
                          setStatus ("Quit cancelled - the transfer goes on");
                          return;
                      }
                      transfers.stopTransfer();
                      quitOnceStopped (quit);
                  });
    return true;
}

void TessaryAudioProcessorEditor::quitOnceStopped (std::function<void()> quit)
{
    // The job ends at its next step; what it saved and the marker of an unfinished backup are on
    // disk before the window goes.
    if (!transfers.transferRunning())
    {
        quit();
        return;
    }
    // This checks again every 20 ms until the runner reports no transfer. If the editor is deleted
    // meanwhile, the SafePointer is null and the quit is dropped.
    juce::Timer::callAfterDelay (
        20,
        [safe = juce::Component::SafePointer<TessaryAudioProcessorEditor> (this), quit = std::move (quit)]
        {
            if (safe != nullptr)
                safe->quitOnceStopped (quit);
        });
}
