/*
 * Backs up the connected instrument's slots through the transfer runner and offers to finish
 * backups that stopped. doBackUpDevice checks the device, the library folder and that some slot is
 * filled, makes a fresh folder and hands a request to run. run starts the job with a resume that
 * runs the rest, and completed either shows the folder in the Library pane or removes it when
 * nothing landed there. offerToFinish reads backup markers and asks about them, and finish fetches
 * only the slots still missing. run and offerToFinish share offeredFolders, so a folder is offered
 * at most once a run.
 */
#include "app/transfers/BackupOperation.h"

#include "core/jobs/BackupMarker.h"
#include "core/jobs/SlotWriter.h"
#include "core/platform/FolderFiles.h"

BackupOperation::BackupOperation (const TransferServices& services, LibraryController& libraryToUse,
                                  Clock clock)
    : connection (services.connection)
    , transfers (services.transfers)
    , shell (services.shell)
    , library (libraryToUse)
    , libraryModel (services.panes.libraryModel)
    , now (std::move (clock))
{
}

juce::String BackupOperation::folderNameFor (const juce::String& deviceName, juce::Time when)
{
    // createLegalFileName strips characters a file name may not hold. The time has minute
    // precision, so two backups in one minute share a name, which doBackUpDevice resolves with a
    // sibling name.
    return juce::File::createLegalFileName (deviceName) + " " + when.formatted ("%Y-%m-%d %H-%M");
}

void BackupOperation::doBackUpDevice()
{
    if (connection.getDeviceState() != DeviceState::connected)
    {
        shell.setStatus ("Connect an instrument to back it up");
        return;
    }
    // No status is set here when another transfer blocks the start.
    if (!transfers.canStartTransfer())
        return;

    const auto libraryFolder = juce::File (libraryModel.getSelectedFolder());
    // An empty selection is refused before the directory test, and a folder removed since it was
    // chosen fails isDirectory.
    if (libraryModel.getSelectedFolder().isEmpty() || !libraryFolder.isDirectory())
    {
        shell.setStatus ("Choose an available library folder before backing up");
        return;
    }

    const auto& device = connection.getCurrentDevice();
    const auto slots = connection.getDevice().getData().getSlotList();
    // all_of is true on an empty list, so an instrument listing no slots is refused as well.
    if (std::all_of (slots.begin(), slots.end(), [] (const DeviceSlot& slot) { return slot.isEmpty(); }))
    {
        shell.setStatus (device.name + " holds no presets to back up");
        return;
    }

    // A folder of that name may exist (two backups in one minute): the backup always gets a new one.
    const auto folder = FolderFiles::nonexistentSibling (
        FolderFiles::childFile (libraryFolder, folderNameFor (device.name, now())));
    // On failure nothing has started and there is no folder to clean up.
    if (!folder.createDirectory())
    {
        shell.setStatus ("Couldn't create " + folder.getFullPathName());
        return;
    }

    // The stable id goes with the request so that a marker left by this backup can be matched to
    // this unit in offerToFinish.
    run (makeBackupRequest (slots, folder, true, device.name, device.stableId));
}

void BackupOperation::run (const BackupRequest& request)
{
    // A backup of this run is resumed by the transfer's own offer, not by the one made at the start.
    offeredFolders.addIfNotAlreadyThere (request.folder.getFullPathName());
    TransferEvents events;
    events.kind = "backup";
    events.presetSaved = [this] (const juce::File&, const juce::String& name) { presetSaved (name); };
    // The resume action runs the outcome's remaining request through run again, where
    // addIfNotAlreadyThere keeps offeredFolders free of duplicates.
    const auto started = transfers.startTransfer<BackupRequest, BackupOutcome> (
        &runBackupJob, request, std::move (events),
        {"Backup", [this] (const BackupOutcome& outcome) { run (outcome.rest); }},
        [this] (const BackupOutcome& outcome, const TransferEnd& end) { completed (outcome, end); });
    // A job that didn't start leaves the folder made for it empty, so it is removed. A resumed
    // folder that already holds presets is kept by removeIfEmpty.
    if (!started)
        removeIfEmpty (request.folder);
    // Called whether or not the job started, so the actions reflect the runner's state either way.
    shell.updateActionStates();
}

void BackupOperation::presetSaved (const juce::String& name)
{
    // The row itself is added by the editor's batched library row updates.
    shell.setStatus ("Backed up " + name);
}

void BackupOperation::completed (const BackupOutcome& outcome, const TransferEnd&)
{
    const auto& rest = outcome.rest;
    // The folder is kept and shown when at least one preset was saved or the backup can still be
    // resumed. Otherwise it is removed, but only when it is empty.
    if (outcome.saved > 0 || outcome.resumable())
        showFolder (rest.folder);
    else
        removeIfEmpty (rest.folder);

    shell.setStatus (backupStatusText (outcome));
    shell.updateActionStates();
}

void BackupOperation::removeIfEmpty (const juce::File& folder)
{
    // Made for this backup and left empty: nothing to show or keep, not even the note that it is
    // unfinished.
    const auto marker = BackupMarker::fileIn (folder);
    // The folder counts as empty when its only child is the marker. Only a marker gives 1 == 1 and
    // it is deleted; a marker plus one preset gives 2 != 1 and it stays; no children gives 0 == 0
    // and it is deleted.
    if (folder.isDirectory() &&
        folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == (marker.existsAsFile() ? 1 : 0))
    {
        marker.deleteFile();
        folder.deleteFile();
    }
}

void BackupOperation::showFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    // A folder already selected needs neither adding nor rebuilding.
    if (libraryModel.getSelectedFolder() == path)
        return;
    library.addUserFolder (path);
    library.rebuildLibraryFromFolder (path);
}

void BackupOperation::offerToFinish (const juce::String& stableId, Dialogs& dialogs)
{
    // No offer is made while a transfer runs or a resume waits, so the question never competes
    // with it.
    if (transfers.transferRunning() || transfers.hasPendingResume())
        return;

    // The folders a backup may be in: each library folder (a finished backup's folder becomes one)
    // and the folders directly inside the one shown.
    std::vector<BackupMarker::Unfinished> candidates;
    const auto shown = juce::File (libraryModel.getSelectedFolder());
    for (const auto& path : library.getFolders().getFolders())
        if (auto unfinished = BackupMarker::read (juce::File (path)))
            candidates.push_back (std::move (*unfinished));
    if (libraryModel.getSelectedFolder().isNotEmpty() && shown.isDirectory())
        for (auto& unfinished : BackupMarker::findIn (shown))
            candidates.push_back (std::move (unfinished));

    for (const auto& unfinished : candidates)
    {
        const auto path = unfinished.folder.getFullPathName();
        // Markers of other instruments are skipped, and so are folders already backed up or
        // offered this run. The folder is recorded before the question, so a "Not Now" also counts
        // as offered.
        if (unfinished.stableId != stableId || offeredFolders.contains (path))
            continue;
        offeredFolders.add (path);

        const auto missing = unfinished.missingSlots.size();
        // The total is never below the missing count: a marker saying 3 in total with 5 missing
        // reads "5 of 5".
        const auto total = juce::jmax (missing, unfinished.total);
        // The same port may now hold another unit of the model: its presets must not fill this
        // backup's folder unasked.
        const auto differing = BackupMarker::slotsHoldingOtherPresets (
            unfinished, connection.getDevice().getData().getSlotList());
        // The same unit is assumed only when no missing slot holds a different preset now.
        const auto sameUnit = differing.isEmpty();
        juce::String message =
            "The backup of " + unfinished.deviceName + " in \"" + unfinished.folder.getFileName() +
            "\" did not finish: " + juce::String (missing) + " of " + juce::String (total) +
            (total == 1 ? " slot is" : " slots are") + " missing. Finish it now?";
        if (!sameUnit)
            message << "\nThe missing slots hold other presets now than when the backup stopped (slot"
                    << (differing.size() == 1 ? " " : "s ") << slotNumberList (differing)
                    << "): it may be another unit, or edited since. Finish only if it is the same "
                       "instrument.";
        auto* alert = dialogs.makeAlert ("Unfinished backup", message);
        // Escape always presses Not Now. When the unit may differ, Return goes to Not Now instead
        // of Finish Backup, through its second shortcut and through the focus given below.
        alert->addButton ("Finish Backup", 1,
                          sameUnit ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress());
        alert->addButton ("Not Now", 0, juce::KeyPress (juce::KeyPress::escapeKey),
                          sameUnit ? juce::KeyPress() : juce::KeyPress (juce::KeyPress::returnKey));
        dialogs.show (alert,
                      [this, unfinished, stableId] (int result)
                      {
                          if (result != 1)
                          {
                              shell.setStatus ("Backup left unfinished - " +
                                               BackupMarker::fileIn (unfinished.folder).getFullPathName() +
                                               " says what is missing");
                              return;
                          }
                          if (connection.getDeviceState() != DeviceState::connected ||
                              connection.getCurrentDevice().stableId != stableId)
                          {
                              shell.setStatus ("Connect " + unfinished.deviceName + " to finish its backup");
                              return;
                          }
                          if (transfers.canStartTransfer())
                              finish (unfinished);
                      });
        // Return answers the focused button: Not Now, when the instrument may not be the same one.
        if (!sameUnit)
            for (auto* child : alert->getChildren())
                if (auto* button = dynamic_cast<juce::Button*> (child);
                    button != nullptr && button->getButtonText() == "Not Now")
                    button->grabKeyboardFocus();
        // Only the first matching marker is asked about per call. Any others are left for a later
        // call, since their folders are not yet in offeredFolders.
        return;
    }
}

void BackupOperation::finish (const BackupMarker::Unfinished& unfinished)
{
    // The missing slots as the instrument names them now; one emptied since is left out.
    const auto slots = connection.getDevice().getData().getSlotList();
    // Slots are matched by number against the current list, so a missing number that the list no
    // longer has is dropped.
    juce::Array<DeviceSlot> missing;
    for (const auto& slot : slots)
        if (unfinished.missingSlots.contains (slot.slot))
            missing.add (slot);

    // The current device's id equals the marker's, because the alert's callback checked it before
    // calling finish.
    auto request = makeBackupRequest (missing, unfinished.folder, true, unfinished.deviceName,
                                      connection.getCurrentDevice().stableId);
    // Presets already in the folder: with 10 in total and 3 missing, 7. jmax turns a marker with
    // more missing than total into 0.
    request.savedBefore = juce::jmax (0, unfinished.total - unfinished.missingSlots.size());
    // With nothing left to fetch, deleting the marker stops the folder from being offered again,
    // and no transfer starts.
    if (request.slots.isEmpty())
    {
        // Nothing is left to fetch: the backup is as complete as the instrument allows.
        BackupMarker::fileIn (unfinished.folder).deleteFile();
        shell.setStatus ("Backup in " + unfinished.folder.getFullPathName() + " is complete");
        return;
    }
    // The folder is shown before the run so that its per-preset rows appear as they are saved.
    showFolder (unfinished.folder);
    run (request);
}
