#pragma once

#include "app/connection/ConnectionManager.h"
#include "app/services/Dialogs.h"
#include "app/services/Shell.h"
#include "app/transfers/TransferRunner.h"
#include "core/jobs/UndoJob.h"

#include <memory>
#include <optional>

// Taking back the last change Tessary made to the connected instrument, one change at a time,
// from what the jobs kept in the snapshot store before they wrote.
class UndoOperation
{
public:
    explicit UndoOperation (const TransferServices& services);
    ~UndoOperation();

    // Connected, and the store holds a change of this instrument.
    bool canUndoDeviceChange() const;
    // Reads the store off the message thread (it may hold many changes of hundreds of slots) and
    // asks about the change it finds. Undo after Undo steps back through the changes.
    void undoLastDeviceChange();
    // Connected, and the last Undo can be taken back (nothing but Undo and Redo since).
    bool canRedoDeviceChange() const;
    // Takes back the last Undo, after a question, as undoLastDeviceChange does.
    void redoLastDeviceChange();
    void runUndo (const SnapshotStore::Change& change, const std::vector<SnapshotStore::Slot>& slots);

    // Told about each finished write; their questions name the presets the library lacks.

private:
    enum class Direction
    {
        undo,
        redo
    };
    static juce::String labelOf (Direction direction)
    {
        return direction == Direction::undo ? "Undo" : "Redo";
    }
    void lookUp (Direction direction);
    void changeFound (Direction direction, const DeviceInfo& device,
                      const std::optional<SnapshotStore::Change>& latest);
    void completed (const UndoOutcome& outcome, const TransferEnd& end, const juce::String& label);
    SnapshotStore storeForCurrentDevice() const;

    ConnectionManager& connection;
    TransferRunner& transfers;
    Shell& shell;
    Dialogs& dialogs;
    TransferPanes panes;
    bool lookingUp = false;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    // Last, so that it is destroyed first: it waits for a read of the store in progress.
    juce::ThreadPool lookups{1};

    JUCE_DECLARE_NON_COPYABLE (UndoOperation)
};
