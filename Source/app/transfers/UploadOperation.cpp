/*
 * Runs an upload of library presets to the connected instrument, from selection to the final
 * status. doUpload takes the selected library presets. If any is damaged, askAboutDamaged asks the
 * user first; planUpload then lays the presets out over the device's slots, checkOverwrite asks
 * before any filled slot is replaced, and runUpload hands the job to the transfer runner, whose
 * end reaches completed. Each dialog callback compares the device's stable id captured before the
 * question, so a device switched meanwhile cancels the upload. The leftOut text is passed along
 * the whole chain so the final status can repeat it.
 */
#include "app/transfers/UploadOperation.h"
#include "core/library/LibraryOrder.h"

#include "app/library/LibrarySelection.h"

#include "core/jobs/DeviceChangeRecorder.h"
#include "core/jobs/UploadPlanner.h"

UploadOperation::UploadOperation (const TransferServices& services)
    : connection (services.connection)
    , transfers (services.transfers)
    , shell (services.shell)
    , dialogs (services.dialogs)
    , panes (services.panes)
{
}

void UploadOperation::doUpload()
{
    // Returns without setting any status when the runner says no transfer can start.
    if (!transfers.canStartTransfer())
        return;

    const auto ids = panes.libraryModel.getSelectedIds();
    if (ids.isEmpty())
    {
        shell.setStatus ("Select library presets to upload");
        return;
    }

    // Library order, not the order of clicking.
    const auto presets = LibrarySelection::presetsWithIds (panes.libraryModel, ids);

    // Any damaged preset leads to the question; otherwise planning starts at once with an empty
    // leftOut, so the final status gets no suffix.
    if (std::any_of (presets.begin(), presets.end(),
                     [] (const LibraryPreset& preset) { return preset.damaged; }))
        askAboutDamaged (presets);
    else
        planUpload (presets, {});
}

void UploadOperation::askAboutDamaged (const juce::Array<LibraryPreset>& presets)
{
    // Only the damaged part is named in the message; the sendable part is what "Leave Out" will
    // send.
    const auto split = TessaryData::splitDamaged (presets);
    juce::StringArray files;
    for (const auto& preset : split.damaged)
        files.add (preset.file.getFileName());

    // The wording switches on the count: three damaged files give "3 of the selected files are
    // damaged ... (a, b, c)", naming each file in the parentheses.
    const auto one = files.size() == 1;
    const auto message =
        one ? files[0] +
                  " is damaged: its checksum does not match its contents. Send it to the instrument anyway?"
            : juce::String (files.size()) +
                  " of the selected files are damaged: their checksums do not match their contents (" +
                  files.joinIntoString (", ") + "). Send them to the instrument anyway?";

    auto* alert = dialogs.makeAlert (one ? "Damaged preset file" : "Damaged preset files", message);
    // "Leave Out" is offered only when something would remain to send. When every preset is
    // damaged, the only choices are "Send Anyway" and Cancel, and Return has no button bound to
    // it.
    const auto canLeaveOut = !split.sendable.isEmpty();
    if (canLeaveOut)
        alert->addButton ("Leave Out", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Send Anyway", 2);
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // Captured now so that the callback, which runs after the dialog closes, can tell whether
    // another device was connected meanwhile.
    const auto startId = connection.getCurrentDevice().stableId;
    // This text goes into the final status only when the user picks "Leave Out"; "Send Anyway"
    // passes an empty string.
    const auto leftOut = TessaryData::damagedLeftOutText (files);
    dialogs.show (alert,
                  [this, presets, sendable = split.sendable, startId, leftOut] (int result)
                  {
                      // Result 1 is "Leave Out" and sends only the sendable presets; 2 sends every
                      // preset, damaged ones included. Any other result, such as Cancel's 0,
                      // cancels. canStartTransfer is asked again because the dialog was open for
                      // an unknown time.
                      if (result != 1 && result != 2)
                          shell.setStatus ("Upload cancelled");
                      else if (startId != connection.getCurrentDevice().stableId)
                          shell.setStatus ("Device changed - upload cancelled");
                      else if (transfers.canStartTransfer())
                          planUpload (result == 2 ? presets : sendable,
                                      result == 2 ? juce::String() : leftOut);
                  });
}

void UploadOperation::planUpload (const juce::Array<LibraryPreset>& presets, const juce::String& leftOut)
{
    const auto& device = connection.getCurrentDevice();
    const auto deviceSlots = panes.deviceModel.getSlots();
    const auto targets = panes.deviceModel.getSelectedSlots();
    // Slot prefixes are used for the whole batch as soon as one preset's file has one;
    // getSlotPrefix gives a negative value when there is none for this slot count.
    const auto usePrefixes =
        std::any_of (presets.begin(), presets.end(),
                     [&] (const LibraryPreset& preset)
                     { return TessaryData::getSlotPrefix (preset.file, device.numSlots) >= 0; });

    // With no device slots selected, the presets go wherever the free layout puts them; otherwise
    // they go into the selected slots.
    const auto batch =
        targets.isEmpty()
            ? TessaryData::buildFreeUpload (deviceSlots, presets, usePrefixes, device.numSlots)
            : TessaryData::buildTargetedUpload (deviceSlots, presets, targets, usePrefixes, device.numSlots);

    // Only when at least one of the batch's slots already holds a preset is the user asked;
    // otherwise the upload starts straight away.
    if (TessaryData::countFilled (deviceSlots, batch.slots, batch.presets.size()) > 0)
        checkOverwrite (batch.presets, batch.slots, batch.emptySlots, "Upload", leftOut);
    else
        runUpload (batch.presets, batch.slots, "Upload", leftOut);
}

void UploadOperation::checkOverwrite (const juce::Array<LibraryPreset>& presets,
                                      const juce::Array<int>& slots, const juce::Array<int>& emptySlots,
                                      const juce::String& operation, const juce::String& leftOut)
{
    const auto n = presets.size();
    // With no slots, first is 0 and firstName stays empty, since no device slot is numbered 0
    // unless the model has one.
    const auto first = slots.isEmpty() ? 0 : slots.getFirst();
    const auto& deviceSlots = panes.deviceModel.getSlots();
    juce::String firstName;
    // If several entries share the slot number, the last one's name wins.
    for (const auto& slot : deviceSlots)
        if (slot.slot == first)
            firstName = slot.name;
    const auto filled = TessaryData::countFilled (deviceSlots, slots, n);
    const auto startId = connection.getCurrentDevice().stableId;

    // One preset names the slot and its current occupant. Several give only a count: a filled
    // count of 1 reads "1 existing preset", 2 reads "2 existing presets".
    auto message = n == 1 ? "Slot " + juce::String (first) + " contains \"" + firstName + "\". Overwrite it?"
                          : "This upload will overwrite " + juce::String (filled) +
                                (filled == 1 ? " existing preset" : " existing presets");
    // The note is asked only about the slots the presets will actually fill: with 3 presets and 5
    // slots, the first 3.
    if (notSavedNote)
    {
        juce::Array<int> replaced;
        for (int i = 0; i < juce::jmin (n, slots.size()); ++i)
            replaced.add (slots[i]);
        if (const auto note = notSavedNote (replaced); note.isNotEmpty())
            message << "\n\n" << note;
    }

    auto* alert = dialogs.makeAlert ("Slot occupied", message);
    alert->addButton ("Overwrite", 1, juce::KeyPress (juce::KeyPress::returnKey));
    // "Use empty slots" is offered only for several presets; choosing it runs the upload with
    // emptySlots instead of slots.
    if (n > 1)
        alert->addButton ("Use empty slots", 2);
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    dialogs.show (alert,
                  [this, presets, slots, emptySlots, startId, operation, leftOut] (int result)
                  {
                      // Same checks as the damaged-file question, in the same order: the answer,
                      // then the device's identity, then whether a transfer may start.
                      if (result != 1 && result != 2)
                          shell.setStatus ("Upload cancelled");
                      else if (startId != connection.getCurrentDevice().stableId)
                          shell.setStatus ("Device changed - upload cancelled");
                      else if (transfers.canStartTransfer())
                          runUpload (presets, result == 1 ? slots : emptySlots, operation, leftOut);
                  });
}

namespace
{
// The events only carry the kind "upload"; the transfer runner receives them with the job.
TransferEvents uploadEvents()
{
    TransferEvents events;
    events.kind = "upload";
    return events;
}
} // namespace

void UploadOperation::runUpload (const juce::Array<LibraryPreset>& presets, const juce::Array<int>& slots,
                                 const juce::String& operation, const juce::String& leftOut)
{
    // An empty slot list, for example when "Use empty slots" found none, is reported as a full
    // device and nothing is sent.
    if (slots.isEmpty())
    {
        shell.setStatus ("Device is full - no free slots");
        return;
    }

    // Only as many presets as there are slots are counted: 4 presets for 3 slots give "Uploading 3
    // presets...". No presets returns silently.
    const auto count = juce::jmin (slots.size(), presets.size());
    if (count == 0)
        return;

    // Scrolls the device pane to the first target before the job starts.
    panes.deviceModel.selectAndRevealKey (slots.getFirst());

    UploadRequest request;
    request.presets = presets;
    request.slots = slots;
    // The request records which device it was built for, and the snapshot target is taken for that
    // same id.
    request.startStableId = connection.getCurrentDevice().stableId;
    request.model = connection.getCurrentDevice();
    request.snapshots = snapshotTargetFor (request.startStableId);
    request.operation = operation;

    // A kept preset sent back is read from its change, which stays in the store while the job or
    // its resume may read it.
    std::vector<std::shared_ptr<SnapshotStore::ReadingChange>> reading;
    // The local vector ends with this call; only the copy captured by the resume lambda keeps the
    // changes alive, so dropping that capture would release them while a resume could still read
    // them.
    if (operation == "Restore")
        for (const auto& preset : presets)
            reading.push_back (
                std::make_shared<SnapshotStore::ReadingChange> (preset.file.getParentDirectory()));

    // When the instrument cannot be reached, its status line stays: nothing is uploading.
    if (transfers.startTransfer<UploadRequest, UploadOutcome> (
            &runUploadJob, std::move (request), uploadEvents(),
            // The resume is kept as the same operation, so that a kept preset sent back stays a
            // restore; the changes it sends from stay in the store while it is kept.
            {"Upload", [this, operation, leftOut, reading] (const UploadOutcome& outcome)
             { runUpload (outcome.remainingPresets, outcome.remainingSlots, operation, leftOut); }},
            [this, leftOut] (const UploadOutcome& outcome, const TransferEnd& end)
            { completed (outcome, end, leftOut); }))
        shell.setStatus ("Uploading " + countOfPresets (count) + "...");
    // Runs whether or not the transfer started, so the action states match the runner's current
    // state.
    shell.updateActionStates();
}

void UploadOperation::completed (const UploadOutcome& outcome, const TransferEnd& end,
                                 const juce::String& leftOut)
{
    // Both selections are cleared whatever the outcome. A leftOut text is appended after " - " to
    // the outcome's status.
    panes.deviceModel.clearSelection();
    panes.libraryModel.clearSelection();
    const auto status = uploadStatusText (outcome, end.deviceName);
    shell.setStatus (leftOut.isEmpty() ? status : status + " - " + leftOut);
    shell.updateActionStates();
}
