#include "app/transfers/BackupOperation.h"

#include "core/library/FolderFiles.h"

BackupOperation::BackupOperation (ConnectionManager& connectionToUse, TransferRunner& transfersToUse,
                                  Shell& shellToUse, LibraryController& libraryToUse, PresetPane& pane,
                                  Clock clock)
    : connection (connectionToUse)
    , transfers (transfersToUse)
    , shell (shellToUse)
    , library (libraryToUse)
    , libraryModel (*pane.getLibraryModel())
    , now (std::move (clock))
{
}

juce::String BackupOperation::folderNameFor (const juce::String& deviceName, juce::Time when)
{
    return juce::File::createLegalFileName (deviceName) + " " + when.formatted ("%Y-%m-%d %H-%M");
}

void BackupOperation::doBackUpDevice()
{
    if (connection.getDeviceState() != DeviceState::connected)
    {
        shell.setStatus ("Connect an instrument to back it up");
        return;
    }
    if (!transfers.canStartTransfer())
        return;

    const auto libraryFolder = juce::File (libraryModel.getSelectedFolder());
    if (libraryModel.getSelectedFolder().isEmpty() || !libraryFolder.isDirectory())
    {
        shell.setStatus ("Choose an available library folder before backing up");
        return;
    }

    const auto& device = connection.getCurrentDevice();
    const auto slots = connection.getDevice().getData().getSlotList();
    if (std::all_of (slots.begin(), slots.end(), [] (const DeviceSlot& slot) { return slot.isEmpty(); }))
    {
        shell.setStatus (device.name + " holds no presets to back up");
        return;
    }

    // A folder of that name may exist (two backups in one minute): the backup always gets a new one.
    const auto folder = FolderFiles::nonexistentSibling (
        FolderFiles::childFile (libraryFolder, folderNameFor (device.name, now())));
    if (!folder.createDirectory())
    {
        shell.setStatus ("Couldn't create " + folder.getFullPathName());
        return;
    }

    run (makeBackupRequest (slots, folder, true, device.name, device.stableId));
}

void BackupOperation::run (const BackupRequest& request)
{
    TransferEvents events;
    events.presetSaved = [this] (const juce::File&, const juce::String& name) { presetSaved (name); };
    const auto started = transfers.startTransfer<BackupRequest, BackupOutcome> (
        &runBackupJob, request, std::move (events),
        [this] (const BackupOutcome& outcome, const TransferEnd& end) { completed (outcome, end); });
    if (!started)
        removeIfEmpty (request.folder);
    shell.updateActionStates();
}

void BackupOperation::presetSaved (const juce::String& name)
{
    // The row itself is added by the editor's batched library row updates.
    shell.setStatus ("Backed up " + name);
}

void BackupOperation::completed (const BackupOutcome& outcome, const TransferEnd& end)
{
    const auto& rest = outcome.rest;
    if (!transfers.settle ("Backup", end, [this, rest] { run (rest); }))
        return;

    if (outcome.saved > 0 || outcome.resumable())
        showFolder (rest.folder);
    else
        removeIfEmpty (rest.folder);

    shell.setStatus (backupStatusText (outcome));
    shell.updateActionStates();
}

void BackupOperation::removeIfEmpty (const juce::File& folder)
{
    // Made for this backup and left empty: nothing to show or keep.
    if (folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        folder.deleteFile();
}

void BackupOperation::showFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    if (libraryModel.getSelectedFolder() == path)
        return;
    library.addUserFolder (path);
    library.rebuildLibraryFromFolder (path);
}
