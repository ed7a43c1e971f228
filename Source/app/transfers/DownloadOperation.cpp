/*
 * Downloads the selected filled Device slots into the library folder chosen in the Library pane,
 * as a transfer job whose events report each saved preset and ask before a file is overwritten.
 * doDownload checks the folder and the selection, then passes names, slots and folder to
 * runDownload. runDownload records the folder for the overwrite question and starts the job. A
 * stopped download resumes by calling runDownload again with the names and slots the outcome lists
 * as remaining.
 */
#include "app/transfers/DownloadOperation.h"

#include "core/library/ReplacedFiles.h"
#include "core/settings/AppSettings.h"
#include "ui/Theme.h"

DownloadOperation::DownloadOperation (AppSettings& settingsToUse, const TransferServices& services)
    : settings (settingsToUse)
    , connection (services.connection)
    , transfers (services.transfers)
    , shell (services.shell)
    , dialogs (services.dialogs)
    , panes (services.panes)
{
}

void DownloadOperation::doDownload()
{
    if (!transfers.canStartTransfer())
        return;

    const auto folder = panes.libraryModel.getSelectedFolder();
    // A folder that is selected but no longer a directory on disk is refused in the same way as no
    // selection.
    if (folder.isEmpty() || !juce::File (folder).isDirectory())
    {
        shell.setStatus ("Choose an available library folder before downloading");
        return;
    }

    const auto selected = panes.deviceModel.getSelectedSlots();
    juce::Array<juce::String> names;
    juce::Array<int> slots;
    for (const auto& slot : panes.deviceModel.getSlots())
    {
        if (slot.name.isNotEmpty() && selected.contains (slot.slot))
        {
            slots.add (slot.slot);
            // Names are added trimmed of trailing spaces, at the same index as their slot, so both
            // arrays stay paired.
            names.add (slot.name.trimEnd());
        }
    }

    if (slots.isEmpty())
    {
        shell.setStatus ("Select device presets to download");
        return;
    }

    runDownload (names, slots, juce::File (folder), settings.addSlotNumPrefix);
}

void DownloadOperation::runDownload (const juce::Array<juce::String>& names, const juce::Array<int>& slots,
                                     const juce::File& folder, bool addPrefix)
{
    DownloadRequest request;
    request.names = names;
    request.slots = slots;
    request.folder = folder;
    request.addPrefix = addPrefix;
    // Kept outside the request, which is moved into the job, so that showOverwriteWarning can
    // build the clashing file's full path.
    runningFolder = folder;
    request.startStableId = connection.getCurrentDevice().stableId;

    TransferEvents events;
    events.kind = "download";
    events.presetSaved = [this] (const juce::File&, const juce::String& name) { presetSaved (name); };
    events.askOverwrite = [this] (int ticket, const juce::String& fileName, int remaining)
    { showOverwriteWarning (ticket, fileName, remaining); };
    transfers.startTransfer<DownloadRequest, DownloadOutcome> (
        &runDownloadJob, std::move (request), std::move (events),
        {"Download",
         [this] (const DownloadOutcome& outcome) {
             // The resume carries only what the stopped run left and keeps that run's folder and
             // prefix choice instead of reading the current settings again.
             runDownload (outcome.remainingNames, outcome.remainingSlots, outcome.folder, outcome.addPrefix);
         }},
        [this] (const DownloadOutcome& outcome, const TransferEnd& end) { completed (outcome, end); });
    shell.updateActionStates();
}

void DownloadOperation::presetSaved (const juce::String& name)
{
    // The row itself is added by the editor's batched library row updates.
    shell.setStatus ("Downloaded " + name + " to library");
}

void DownloadOperation::showOverwriteWarning (int ticket, const juce::String& fileName,
                                              int remainingIncludingThis)
{
    auto& prompts = transfers.getPrompts();
    // With more than one file remaining, including this one, the question offers to apply the
    // answer to the rest. The ticket routes the answer back to the waiting job through the
    // runner's prompts.
    dialogs.askFileExists (ReplacedFiles::replaceQuestionText (runningFolder.getChildFile (fileName),
                                                               connection.getCurrentDevice()),
                           remainingIncludingThis > 1,
                           [&prompts, ticket] (int result, bool forTheRest)
                           { prompts.answer (ticket, result, forTheRest); });
}

void DownloadOperation::completed (const DownloadOutcome& outcome, const TransferEnd& end)
{
    panes.libraryModel.clearSelection();
    panes.deviceModel.clearSelection();
    shell.setStatus (downloadStatusText (outcome, end.deviceName));
    shell.updateActionStates();
}
