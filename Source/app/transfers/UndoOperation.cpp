#include "app/transfers/UndoOperation.h"

#include "core/jobs/DeviceChangeRecorder.h"

UndoOperation::UndoOperation (ConnectionManager& connectionToUse, TransferRunner& transfersToUse,
                              Shell& shellToUse, Dialogs& dialogsToUse, TransferPanes panesToUse)
    : connection (connectionToUse)
    , transfers (transfersToUse)
    , shell (shellToUse)
    , dialogs (dialogsToUse)
    , panes (panesToUse)
{
}

SnapshotStore UndoOperation::storeForCurrentDevice() const
{
    const auto target = snapshotTargetFor (connection.getCurrentDevice().stableId);
    return {target.root, target.stableId};
}

bool UndoOperation::canUndoDeviceChange() const
{
    // Only changes made to this model are offered: a port identifier may have gone to another unit.
    return connection.getDeviceState() == DeviceState::connected &&
           storeForCurrentDevice().latestUndoableChange (connection.getCurrentDevice()).has_value();
}

UndoOperation::~UndoOperation()
{
    *alive = false;
}

void UndoOperation::undoLastDeviceChange()
{
    if (lookingUp || !transfers.canStartTransfer())
        return;

    const auto device = connection.getCurrentDevice();
    const auto target = snapshotTargetFor (device.stableId);
    lookingUp = true;
    lookups.addJob (
        [this, token = std::weak_ptr<bool> (alive), device, target]
        {
            auto latest = SnapshotStore (target.root, target.stableId).latestUndoableChange (device);
            juce::MessageManager::callAsync (
                [this, token, device, latest = std::move (latest)]
                {
                    if (const auto still = token.lock(); still != nullptr && *still)
                        changeFound (device, latest);
                });
        });
}

void UndoOperation::changeFound (const DeviceInfo& device, const std::optional<SnapshotStore::Change>& latest)
{
    lookingUp = false;
    if (device.stableId != connection.getCurrentDevice().stableId)
    {
        shell.setStatus ("Device changed - undo cancelled");
        return;
    }
    // A transfer may have started while the store was read.
    if (!transfers.canStartTransfer())
        return;

    if (!latest.has_value())
    {
        shell.setStatus ("Nothing to undo on " + device.name);
        return;
    }

    const auto change = *latest;
    const auto edited = slotsEditedSince (change, panes.deviceModel.getSlots());
    const auto startId = device.stableId;

    auto* alert = dialogs.makeAlert (
        "Undo Last Device Change",
        undoQuestion (device.name, static_cast<int> (change.slotsToUndo().size()), edited));
    alert->addButton ("Undo", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialogs.show (alert,
                  [this, change, startId] (int result)
                  {
                      if (result == 1 && startId == connection.getCurrentDevice().stableId &&
                          transfers.canStartTransfer())
                          runUndo (change, change.slotsToUndo());
                  });
}

void UndoOperation::runUndo (const SnapshotStore::Change& change,
                             const std::vector<SnapshotStore::Slot>& slots)
{
    UndoRequest request;
    request.change = change;
    request.slots = slots;
    request.model = connection.getCurrentDevice();
    request.startStableId = connection.getCurrentDevice().stableId;
    request.snapshots = snapshotTargetFor (request.startStableId);

    const auto count = static_cast<int> (slots.size());
    if (transfers.startTransfer<UndoRequest, UndoOutcome> (
            &runUndoJob, std::move (request), {},
            [this] (const UndoOutcome& outcome, const TransferEnd& end) { completed (outcome, end); }))
        shell.setStatus ("Restoring " + juce::String (count) + (count == 1 ? " slot..." : " slots..."));
    shell.updateActionStates();
}

void UndoOperation::completed (const UndoOutcome& outcome, const TransferEnd& end)
{
    // The job took each restored slot out of the change; what is left stays in the store.
    auto resume = [this, change = outcome.change, slots = outcome.remaining] { runUndo (change, slots); };
    if (!transfers.settle ("Undo", end, std::move (resume)))
        return;

    if (end.deviceId == connection.getCurrentDevice().stableId)
    {
        connection.getDevice().getData().clearSlots (outcome.clearedSlots);
        if (writeHooks.restored)
        {
            auto restored = outcome.restoredSlots;
            restored.addArray (outcome.clearedSlots);
            writeHooks.restored (outcome.startStableId, restored);
        }
        panes.deviceModel.setSlots (connection.getDevice().getData().getSlotList());
    }
    panes.device.clearSelection();
    panes.library.clearSelection();
    shell.setStatus (undoStatusText (outcome, end.deviceName));
    shell.updateActionStates();
}
