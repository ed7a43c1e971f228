#pragma once

#include "app/connection/ConnectionManager.h"
#include "app/services/Dialogs.h"
#include "app/services/Shell.h"
#include "app/transfers/TransferRunner.h"
#include "core/jobs/DeleteJob.h"
#include "core/jobs/RenameJob.h"

// Deleting and renaming presets on the instrument: the questions, the optimistic name and its
// roll-back, and the completions. The jobs run in the core on the transfer thread.
class DeviceEditOperations
{
public:
    explicit DeviceEditOperations (const TransferServices& services);

    void doDelete();
    void startDeleteTransfer (const juce::Array<int>& slots);

    void confirmDeviceRename (int slot, const juce::String& newName);
    void startRenameTransfer (int slot, const juce::String& newName, const juce::String& oldName);

    // Told about each finished write; their questions name the presets the library lacks.
    void setNotSavedNote (NotSavedNote note) { notSavedNote = std::move (note); }

private:
    void deleteCompleted (const DeleteOutcome& outcome, const TransferEnd& end);
    void renameCompleted (const RenameOutcome& outcome, const TransferEnd& end);
    // The name the Device list shows for a slot while its rename runs, or once it failed.
    void showName (int slot, const juce::String& name);

    ConnectionManager& connection;
    TransferRunner& transfers;
    Shell& shell;
    Dialogs& dialogs;
    TransferPanes panes;
    NotSavedNote notSavedNote;

    JUCE_DECLARE_NON_COPYABLE (DeviceEditOperations)
};
