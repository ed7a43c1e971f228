/*
 * Deletes and renames presets in the instrument's slots. Each action asks a question on the
 * message thread, then hands a request to the transfer runner, whose completion callbacks clear
 * the pane selections and set the status line. Each question captures the instrument's stableId
 * when it is asked. Its answer acts only if that instrument is still current and no transfer is
 * running, so a reply that arrives after a reconnect starts nothing. A rename shows the new name
 * in the Device list at once and puts the old one back if the job cannot start or reports the name
 * unwritten. Both questions append the note from notSavedNote, when one is set.
 */
#include "app/transfers/DeviceEditOperations.h"

DeviceEditOperations::DeviceEditOperations (const TransferServices& services)
    : connection (services.connection)
    , transfers (services.transfers)
    , shell (services.shell)
    , dialogs (services.dialogs)
    , panes (services.panes)
{
}

// Changes only the shown name of the matching row and keeps its category. A slot missing from the
// list leaves the list unchanged, and nothing is sent to the instrument.
void DeviceEditOperations::showName (int slot, const juce::String& name)
{
    for (const auto& entry : panes.deviceModel.getSlots())
        if (entry.slot == slot)
            panes.deviceModel.updateSlot (slot, name, entry.category);
}

//==============================================================================
void DeviceEditOperations::doDelete()
{
    // While a transfer runs, the action returns silently, without a status message or a question.
    if (!transfers.canStartTransfer())
        return;

    const auto selected = panes.deviceModel.getSelectedSlots();
    // Only rows that are both selected and named count. Selecting filled slot 3 and empty slot 4
    // asks about one preset, and selecting only empty slots ends in the status hint below.
    juce::Array<int> slots;
    for (const auto& slot : panes.deviceModel.getSlots())
        if (slot.name.isNotEmpty() && selected.contains (slot.slot))
            slots.add (slot.slot);

    if (slots.isEmpty())
    {
        shell.setStatus ("Select device presets to delete");
        return;
    }

    const auto& device = connection.getCurrentDevice();
    // Captured so the answer can be compared with whatever instrument is current when it arrives.
    const auto startId = device.stableId;
    auto message = slots.size() == 1 ? "Delete the selected preset from " + device.name + "?"
                                     : "Delete " + juce::String (slots.size()) + " selected presets from " +
                                           device.name + "?";
    // The note hook is optional. An empty note leaves the message unchanged.
    if (notSavedNote)
        if (const auto note = notSavedNote (slots); note.isNotEmpty())
            message << "\n\n" << note;

    auto* alert = dialogs.makeAlert ("Delete requested", message);
    alert->addButton ("Delete", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialogs.show (alert,
                  [this, slots, startId] (int result)
                  {
                      // Checked again on the answer because the dialog is asynchronous: while it
                      // was open, the instrument may have changed or another transfer may have
                      // started.
                      if (result == 1 && startId == connection.getCurrentDevice().stableId &&
                          transfers.canStartTransfer())
                          startDeleteTransfer (slots);
                  });
}

void DeviceEditOperations::startDeleteTransfer (const juce::Array<int>& slots)
{
    // Read again here, so the snapshot target is the one for the instrument current when the job
    // is handed over.
    const auto startId = connection.getCurrentDevice().stableId;
    // When the instrument cannot be reached, its status line stays: nothing is being deleted.
    DeleteRequest request{slots, snapshotTargetFor (startId)};
    DeleteOutcome (*job) (JobContext&, const DeleteRequest&) = &runDeleteJob;
    // The status is set only when startTransfer accepts the job. Action states are refreshed
    // either way, so the buttons follow whether a delete is now running.
    if (transfers.startTransfer<DeleteRequest, DeleteOutcome> (
            job, std::move (request), {}, {"Delete", nullptr},
            [this] (const DeleteOutcome& outcome, const TransferEnd& end)
            { deleteCompleted (outcome, end); }))
        shell.setStatus ("Deleting " + countOfPresets (slots.size()) + "...");
    shell.updateActionStates();
}

void DeviceEditOperations::deleteCompleted (const DeleteOutcome& outcome, const TransferEnd& end)
{
    // The slots belong to the instrument the delete ran on; another one's list stays as it is.
    if (end.deviceId != connection.getCurrentDevice().stableId)
        return;

    // The delete's own instrument is still shown, so the selections from before it are dropped in
    // both panes.
    panes.deviceModel.clearSelection();
    panes.libraryModel.clearSelection();
    shell.setStatus (deleteStatusText (outcome, end.deviceName));
    shell.updateActionStates();
}

//==============================================================================
void DeviceEditOperations::confirmDeviceRename (int slot, const juce::String& typedName)
{
    if (!transfers.canStartTransfer())
        return;

    const auto& device = connection.getCurrentDevice();
    // Cut to the instrument's name length before the comparison, so the check below sees what
    // would actually be written.
    const auto newName = cutToNameLength (typedName, device.nameLength);

    juce::String oldName;
    for (const auto& entry : panes.deviceModel.getSlots())
        if (entry.slot == slot)
            oldName = entry.name;

    // Stored names may carry trailing spaces, so the old name is compared trimmed. A slot that is
    // empty or absent, or a name that is unchanged once cut, asks nothing.
    if (oldName.isEmpty() || newName == oldName.trimEnd())
        return;

    const auto startId = device.stableId;
    // Made directly rather than in the window's look: this question keeps the system look.
    auto message = "Rename \"" + oldName.trimEnd() + "\" to \"" + newName + "\"?";
    if (notSavedNote)
        if (const auto note = notSavedNote ({slot}); note.isNotEmpty())
            message << "\n\n" << note;
    auto* alert = new juce::AlertWindow ("Rename sound", message, juce::MessageBoxIconType::NoIcon,
                                         &dialogs.getOwner());
    alert->addButton ("Rename", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialogs.show (alert,
                  [this, slot, newName, oldName, startId] (int result)
                  {
                      if (result != 1)
                          return;
                      // Unlike a delete, a rename whose instrument changed while the question was
                      // open reports this in the status line instead of dropping it silently.
                      if (startId != connection.getCurrentDevice().stableId)
                      {
                          shell.setStatus ("Device changed - rename cancelled");
                          return;
                      }
                      if (!transfers.canStartTransfer())
                          return;

                      // Shown at once; the job's report, or its failure, settles the name.
                      showName (slot, newName);
                      startRenameTransfer (slot, newName, oldName);
                  });
}

void DeviceEditOperations::startRenameTransfer (int slot, const juce::String& newName,
                                                const juce::String& oldName)
{
    // The old name travels with the request so the outcome can hand it back to renameCompleted for
    // the roll-back.
    RenameRequest request;
    request.slot = slot;
    request.newName = newName;
    request.oldName = oldName;
    request.startStableId = connection.getCurrentDevice().stableId;
    request.snapshots = snapshotTargetFor (request.startStableId);

    if (transfers.startTransfer<RenameRequest, RenameOutcome> (
            &runRenameJob, std::move (request), {}, {"Rename", nullptr},
            [this] (const RenameOutcome& outcome, const TransferEnd& end)
            { renameCompleted (outcome, end); }))
    {
        shell.setStatus ("Renaming preset...");
    }
    else
    {
        // No job, so no completion would roll the shown name back: do it now.
        showName (slot, oldName);
    }
    shell.updateActionStates();
}

void DeviceEditOperations::renameCompleted (const RenameOutcome& outcome, const TransferEnd& end)
{
    // A completion for another instrument leaves the current list alone.
    if (end.deviceId != connection.getCurrentDevice().stableId)
        return;

    panes.deviceModel.clearSelection();
    panes.libraryModel.clearSelection();

    // The job reports whether the name reached the instrument. If it did not, the row goes back to
    // the old name shown before the question.
    if (!outcome.nameWritten)
        showName (outcome.slot, outcome.oldName);
    shell.setStatus (deviceRenameStatusText (outcome, end.deviceName));
    shell.updateActionStates();
}
