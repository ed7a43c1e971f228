#pragma once

#include "app/connection/ConnectionManager.h"
#include "app/services/Dialogs.h"
#include "app/services/Shell.h"
#include "app/transfers/DeviceWriteHooks.h"
#include "app/transfers/TransferRunner.h"
#include "core/jobs/DeleteJob.h"
#include "core/jobs/RenameJob.h"
#include "ui/PresetPane.h"

// Deleting and renaming presets on the instrument: the questions, the optimistic name and its
// roll-back, and the completions. The jobs run in the core on the transfer thread.
class DeviceEditOperations
{
public:
    DeviceEditOperations (ConnectionManager& connection, TransferRunner& transfers, Shell& shell,
                          Dialogs& dialogs, TransferPanes panes);

    void doDelete();
    void startDeleteTransfer (const juce::Array<int>& slots);

    void confirmDeviceRename (int slot, const juce::String& newName);
    void startRenameTransfer (int slot, const juce::String& newName, const juce::String& oldName);

    // Told about each finished write; their questions name the presets the library lacks.
    void setWriteHooks (DeviceWriteHooks hooks) { writeHooks = std::move (hooks); }

private:
    void deleteCompleted (const DeleteOutcome& outcome, const TransferEnd& end);
    void renameCompleted (const RenameOutcome& outcome, const TransferEnd& end);
    void showSlotList();

    ConnectionManager& connection;
    TransferRunner& transfers;
    Shell& shell;
    Dialogs& dialogs;
    TransferPanes panes;
    DeviceWriteHooks writeHooks;

    JUCE_DECLARE_NON_COPYABLE (DeviceEditOperations)
};
