#pragma once

#include "app/connection/ConnectionManager.h"
#include "app/library/LibraryController.h"
#include "app/services/Dialogs.h"
#include "app/services/Shell.h"
#include "app/transfers/DownloadOperation.h"
#include "app/transfers/TransferRunner.h"
#include "core/jobs/DeviceMarks.h"

#include <optional>

// "Compare Device with Library": reads every filled slot as a transfer and marks each Device row
// saved, saved under another name or not in the library. The message-thread half: the question,
// the completion, the resume, and the marks, which the device writes, downloads and backups keep
// up to date until the instrument changes.
class CompareOperation
{
public:
    CompareOperation (const TransferServices& services, LibraryController& library);

    // Connected with every slot name loaded, and no transfer running.
    bool canCompare() const;
    void doCompare();
    void run (const CompareRequest& request);

    const DeviceMarks& getMarks() const { return marks; }

    // Selects the filled Device rows whose sound no library file holds.
    void selectUnsaved();

    // The connection's changes: another instrument, or none, takes the marks away.
    void deviceShown (const DeviceInfo& device);
    void deviceStateChanged (DeviceState state);
    // The slot list was shown again: a slot whose name is no longer the one read loses its mark.
    void slotsShown (const juce::Array<DeviceSlot>& slots);

    // A download or a backup wrote this preset file.
    void presetSaved (const juce::File& file);

    // A device write changed these slots of the instrument `stableId`.
    void slotsChanged (const juce::String& stableId, const juce::Array<SlotChange>& changes);
    // For a question about replacing these slots: the ones marked not in the library, named.
    juce::String notSavedNote (const juce::Array<int>& slots) const;

private:
    void askAndRun();
    void completed (const CompareOutcome& outcome, const TransferEnd& end);
    void showMarks();
    bool marksAreOf (const juce::String& stableId);

    ConnectionManager& connection;
    TransferRunner& transfers;
    Shell& shell;
    Dialogs& dialogs;
    LibraryController& library;
    TransferPanes panes;
    DeviceMarks marks;
    std::optional<CompareRequest> stoppedRest; // what a comparison stopped by the user has left

    JUCE_DECLARE_NON_COPYABLE (CompareOperation)
};
