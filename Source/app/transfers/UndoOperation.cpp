/*
 * Undo and Redo of device changes. lookUp reads the instrument's snapshot store on a one-thread
 * pool, away from the message thread. changeFound checks that answer against the instrument now
 * current and asks the user, and runUndo starts the undo job through the transfer runner.
 * lookingUp refuses a second lookup until the first answer arrives, and the alive flag drops an
 * answer that arrives after the operation is destroyed. An interrupted job resumes through runUndo
 * with the slots it had left.
 */
#include "app/transfers/UndoOperation.h"

#include "core/jobs/DeviceChangeRecorder.h"

UndoOperation::UndoOperation (const TransferServices& services)
    : connection (services.connection)
    , transfers (services.transfers)
    , shell (services.shell)
    , dialogs (services.dialogs)
    , panes (services.panes)
{
}

SnapshotStore UndoOperation::storeForCurrentDevice() const
{
    // The store is found from the current instrument's stable id, as the jobs find it.
    const auto target = snapshotTargetFor (connection.getCurrentDevice().stableId);
    return {target.root, target.stableId};
}

// Unlike lookUp, these checks read the store on the calling thread.
bool UndoOperation::canUndoDeviceChange() const
{
    // Only changes made to this model are offered: a port identifier may have gone to another unit.
    return connection.getDeviceState() == DeviceState::connected &&
           storeForCurrentDevice().latestUndoableChange (connection.getCurrentDevice()).has_value();
}

bool UndoOperation::canRedoDeviceChange() const
{
    return connection.getDeviceState() == DeviceState::connected &&
           storeForCurrentDevice().latestRedoableChange (connection.getCurrentDevice()).has_value();
}

UndoOperation::~UndoOperation()
{
    *alive = false;
}

void UndoOperation::undoLastDeviceChange()
{
    lookUp (Direction::undo);
}

void UndoOperation::redoLastDeviceChange()
{
    lookUp (Direction::redo);
}

void UndoOperation::lookUp (Direction direction)
{
    // Only one lookup at a time, and only when a transfer could start now.
    if (lookingUp || !transfers.canStartTransfer())
        return;

    const auto device = connection.getCurrentDevice();
    const auto target = snapshotTargetFor (device.stableId);
    lookingUp = true;
    lookups.addJob (
        [this, token = std::weak_ptr<bool> (alive), device, target, direction]
        {
            const SnapshotStore store (target.root, target.stableId);
            auto latest = direction == Direction::undo ? store.latestUndoableChange (device)
                                                       : store.latestRedoableChange (device);
            juce::MessageManager::callAsync (
                [this, token, device, direction, latest = std::move (latest)]
                {
                    if (const auto still = token.lock(); still != nullptr && *still)
                        changeFound (direction, device, latest);
                });
        });
}

void UndoOperation::changeFound (Direction direction, const DeviceInfo& device,
                                 const std::optional<SnapshotStore::Change>& latest)
{
    // Cleared first, so every path below allows the next lookup.
    lookingUp = false;
    const auto label = labelOf (direction);
    // Example: another instrument chosen while the store was read gives "Device changed - undo
    // cancelled".
    if (device.stableId != connection.getCurrentDevice().stableId)
    {
        shell.setStatus ("Device changed - " + label.toLowerCase() + " cancelled");
        return;
    }
    // A transfer may have started while the store was read.
    if (!transfers.canStartTransfer())
        return;

    if (!latest.has_value())
    {
        shell.setStatus ("Nothing to " + label.toLowerCase() + " on " + device.name);
        return;
    }

    const auto change = *latest;
    // The slots edited since the change, judged against the device list shown now, go into the
    // question.
    const auto edited = slotsEditedSince (change, panes.deviceModel.getSlots());
    const auto startId = device.stableId;

    auto* alert = dialogs.makeAlert (label + " Last Device Change", undoQuestion (label, change, edited));
    alert->addButton (label, 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialogs.show (alert,
                  [this, change, startId] (int result)
                  {
                      // The same checks are made again when the user answers, since the question
                      // may stay open a while.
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
    // Taking back an Undo is a Redo: its writes are stepped back by the next Undo.
    request.operation = change.isUndo() ? "Redo" : "Undo";
    const auto label = request.operation;

    // The change stays in the store while the job, or its resume, reads it.
    auto reading = std::make_shared<SnapshotStore::ReadingChange> (change.folder);
    const auto count = static_cast<int> (slots.size());
    if (transfers.startTransfer<UndoRequest, UndoOutcome> (
            &runUndoJob, std::move (request), {},
            {label,
             [this, reading] (const UndoOutcome& outcome) { runUndo (outcome.change, outcome.remaining); }},
            [this, label] (const UndoOutcome& outcome, const TransferEnd& end)
            { completed (outcome, end, label); }))
        shell.setStatus ("Restoring " + juce::String (count) + (count == 1 ? " slot..." : " slots..."));
    shell.updateActionStates();
}

void UndoOperation::completed (const UndoOutcome& outcome, const TransferEnd& end, const juce::String& label)
{
    panes.deviceModel.clearSelection();
    panes.libraryModel.clearSelection();
    // The status is built from the outcome, the instrument named in the end record and the Undo or
    // Redo label.
    shell.setStatus (undoStatusText (outcome, end.deviceName, label));
    shell.updateActionStates();
}
