#pragma once

#include "ConnectionManager.h"
#include "DeviceWriteHooks.h"
#include "Dialogs.h"
#include "Shell.h"
#include "TransferRunner.h"
#include "core/UndoJob.h"
#include "ui/PresetPane.h"

// Taking back the last change Tessary made to the connected instrument, one change at a time,
// from what the jobs kept in the snapshot store before they wrote.
class UndoOperation
{
public:
    UndoOperation (ConnectionManager& connection, TransferRunner& transfers, Shell& shell, Dialogs& dialogs,
                   TransferPanes panes);

    // Connected, and the store holds a change of this instrument.
    bool canUndoDeviceChange() const;
    void undoLastDeviceChange();
    void runUndo (const SnapshotStore::Change& change, const std::vector<SnapshotStore::Slot>& slots);

    // Told about each finished write; their questions name the presets the library lacks.
    void setWriteHooks (DeviceWriteHooks hooks) { writeHooks = std::move (hooks); }

private:
    void completed (const UndoOutcome& outcome);
    SnapshotStore storeForCurrentDevice() const;

    ConnectionManager& connection;
    TransferRunner& transfers;
    Shell& shell;
    Dialogs& dialogs;
    TransferPanes panes;
    DeviceWriteHooks writeHooks;

    JUCE_DECLARE_NON_COPYABLE (UndoOperation)
};
