/*
 * Compares the connected instrument's presets with library folders through the transfer runner and
 * keeps the per-slot marks on the Device pane in step with later changes. doCompare either resumes
 * a stopped compare of the same unit or asks which folders to search, in an alert with an
 * every-folder toggle. run starts the job, and completed stores the marks and any unread rest in
 * stoppedRest. Device, state, slot and save notifications clear or adjust the marks, and each
 * change ends in showMarks, which rebuilds the pane's mark map. stoppedRest is dropped when the
 * device changes or disconnects, or when slots are written.
 */
#include "app/transfers/CompareOperation.h"
#include "core/threads/ThreadChecks.h"

#include "ui/Theme.h"

CompareOperation::CompareOperation (const TransferServices& services, LibraryController& libraryToUse)
    : connection (services.connection)
    , transfers (services.transfers)
    , shell (services.shell)
    , dialogs (services.dialogs)
    , library (libraryToUse)
    , panes (services.panes)
{
}

bool CompareOperation::canCompare() const
{
    // The compare works from the slot list, so it waits until every name has been read, and it
    // never overlaps a running transfer.
    return connection.getDeviceState() == DeviceState::connected && connection.areNamesComplete() &&
           !connection.transferRunning();
}

void CompareOperation::doCompare()
{
    if (!canCompare())
    {
        shell.setStatus ("Connect an instrument and wait for its preset list to compare it");
        return;
    }
    if (!transfers.canStartTransfer())
        return;

    // A stopped compare resumes only on the same unit. std::exchange clears stoppedRest first, so
    // the resume is tried once, and completed sets it again if this run is stopped too.
    if (stoppedRest.has_value() && stoppedRest->startStableId == connection.getCurrentDevice().stableId)
    {
        const auto rest = std::exchange (stoppedRest, std::nullopt);
        run (*rest);
        return;
    }

    const auto slots = connection.getDevice().getData().getSlotList();
    // Only a fresh compare checks for filled slots; a resume goes straight to the rest.
    if (std::all_of (slots.begin(), slots.end(), [] (const DeviceSlot& slot) { return slot.isEmpty(); }))
    {
        shell.setStatus (connection.getCurrentDevice().name + " holds no presets to compare");
        return;
    }
    askAndRun();
}

void CompareOperation::askAndRun()
{
    const auto& device = connection.getCurrentDevice();
    const juce::File current (panes.libraryModel.getSelectedFolder());
    auto* alert =
        dialogs.makeAlert ("Compare Device with Library", "Read every preset of " + device.name +
                                                              " and look for it in the library folder \"" +
                                                              current.getFileName() + "\"?");

    // Owned by the callback, which outlives the window's use of it.
    auto everyFolder = std::make_shared<juce::ToggleButton> ("Compare with every library folder");
    everyFolder->setName ({}); // the alert would print a custom component's name above it as a label
    everyFolder->setColour (juce::ToggleButton::textColourId, Theme::text);
    everyFolder->setSize (320, 28);
    alert->addCustomComponent (everyFolder.get());

    alert->addButton ("Compare", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The id is copied so that the callback can tell whether the instrument was swapped while the
    // alert was open.
    const auto startId = device.stableId;
    dialogs.show (alert,
                  [this, everyFolder, startId] (int result)
                  {
                      if (result != 1)
                          return;
                      if (startId != connection.getCurrentDevice().stableId)
                      {
                          shell.setStatus ("Device changed - compare cancelled");
                          return;
                      }
                      // The state may have changed while the alert waited, so it is checked again.
                      if (!canCompare() || !transfers.canStartTransfer())
                          return;

                      juce::Array<juce::File> folders;
                      // With the toggle on, every library folder is searched; otherwise only the
                      // selected one, and with none selected the list of folders stays empty.
                      if (everyFolder->getToggleState())
                          for (const auto& path : library.getFolders().getFolders())
                              folders.add (juce::File (path));
                      else if (panes.libraryModel.getSelectedFolder().isNotEmpty())
                          folders.add (juce::File (panes.libraryModel.getSelectedFolder()));

                      const auto& info = connection.getCurrentDevice();
                      run (makeCompareRequest (connection.getDevice().getData().getSlotList(), folders,
                                               info.name, info.stableId));
                  });
}

void CompareOperation::run (const CompareRequest& request)
{
    // No events are passed. The status is set only when the job started, but the action states are
    // refreshed either way.
    if (transfers.startTransfer<CompareRequest, CompareOutcome> (
            &runCompareJob, request, {},
            {"Compare", [this] (const CompareOutcome& outcome) { run (outcome.rest); }},
            [this] (const CompareOutcome& outcome, const TransferEnd& end) { completed (outcome, end); }))
        shell.setStatus ("Comparing " + request.deviceName + " with the library...");
    shell.updateActionStates();
}

void CompareOperation::completed (const CompareOutcome& outcome, const TransferEnd& end)
{
    const auto& rest = outcome.rest;
    // After Stop, the command goes on from here instead of reading everything again.
    stoppedRest.reset();
    // Only a stopped compare that left slots unread keeps its rest; a finished or failed one
    // clears it.
    if (outcome.stopped && outcome.remaining() > 0)
        stoppedRest = rest;

    const auto& current = connection.getCurrentDevice();
    // Marks apply only while the compared unit is still the current one. The status is reported in
    // either case.
    if (end.deviceId == current.stableId)
    {
        marks.setCompared (current, outcome);
        showMarks();
    }
    shell.setStatus (compareStatusText (outcome) +
                     (stoppedRest.has_value() ? " - compare again to read the rest" : ""));
    shell.updateActionStates();
}

void CompareOperation::selectUnsaved()
{
    panes.deviceModel.selectKeys (marks.slotsNotInLibrary());
    // The count is read back from the model, so only filled slots that were actually selected are
    // counted.
    const auto count = panes.deviceModel.numSelectedFilled();
    shell.setStatus (count == 0 ? juce::String ("Every compared preset is saved in the library")
                                : countOfPresets (count) + " not in the library selected");
    shell.updateActionStates();
}

void CompareOperation::deviceShown (const DeviceInfo& device)
{
    // A stopped rest belongs to one unit, and marks shown for another unit would be wrong, so both
    // go when a different device is shown.
    if (stoppedRest.has_value() && stoppedRest->startStableId != device.stableId)
        stoppedRest.reset();
    if (marks.isActive() && device.stableId != marks.getStableId())
    {
        marks.clear();
        showMarks();
    }
}

void CompareOperation::deviceStateChanged (DeviceState state)
{
    if (state != DeviceState::connected)
        stoppedRest.reset();
    if (state != DeviceState::connected && marks.isActive())
    {
        marks.clear();
        showMarks();
    }
}

void CompareOperation::slotsShown (const juce::Array<DeviceSlot>& slots)
{
    // A list being read again (a refresh starts from an empty one) says nothing about the slots yet.
    if (!marks.isActive() || !connection.areNamesComplete())
        return;
    // forgetChangedSlots tells whether any mark changed; the pane is redrawn only then.
    if (marks.forgetChangedSlots (slots))
        showMarks();
}

void CompareOperation::presetSaved (const juce::File& file)
{
    if (!marks.isActive())
        return;
    marks.fileSaved (file);
    showMarks();
}

bool CompareOperation::marksAreOf (const juce::String& stableId)
{
    // What was read before a write may no longer be what the slots hold.
    stoppedRest.reset();
    // Every write clears the stopped rest, even when the marks belong to another unit or none are
    // active.
    return marks.isActive() && stableId == marks.getStableId();
}

void CompareOperation::slotsChanged (const juce::String& stableId, const juce::Array<SlotChange>& changes)
{
    // Marks and the pane model are touched only on the message thread.
    ThreadChecks::expectMessageThread ("CompareOperation::slotsChanged");
    if (!marksAreOf (stableId))
        return;

    for (const auto& change : changes)
    {
        switch (change.kind)
        {
            case SlotChange::Kind::stored:
                marks.slotFilledFromFile (change.slot, change.file);
                break;
            case SlotChange::Kind::renamed:
                marks.slotRenamed (change.slot, change.name);
                break;
            case SlotChange::Kind::emptied:
                marks.slotEmptied (change.slot);
                break;
            case SlotChange::Kind::restored:
                marks.slotRestored (change.slot);
                break;
        }
    }
    showMarks();
}

juce::String CompareOperation::notSavedNote (const juce::Array<int>& slots) const
{
    if (!marks.isActive())
        return {};
    juce::StringArray names;
    // Only slots the pane lists and marks as not in the library are named, with trailing spaces
    // trimmed from their names.
    for (const auto& slot : panes.deviceModel.getSlots())
        if (slots.contains (slot.slot) && marks.markOf (slot.slot) == SoundIdentity::Mark::notInLibrary)
            names.add (slot.name.trimEnd());
    return notSavedText (names);
}

void CompareOperation::showMarks()
{
    // The map is rebuilt every time and leaves out slots marked none. While no marks are active,
    // the empty map clears the pane's marks.
    std::map<int, SoundIdentity::Mark> shown;
    if (marks.isActive())
        for (const auto& slot : panes.deviceModel.getSlots())
            if (const auto mark = marks.markOf (slot.slot); mark != SoundIdentity::Mark::none)
                shown[slot.slot] = mark;
    panes.deviceModel.setMarks (std::move (shown));
}
