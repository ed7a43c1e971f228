/*
 * Runs transfer jobs on the device's transfer thread and brings what they report back to the
 * message thread through post, which drops every closure once the runner is destroyed. launch is
 * the shared path: it stops any running job, opens the ports, records which instrument the job
 * starts on, and posts the job's completion back behind beforeCompletion. During a job, reports go
 * through a PostingSink that holds that job's events. Outcomes pass through settle, which may keep
 * a resume that namesLoaded hands to offerResume once that instrument's slot names load.
 */
#include "app/transfers/TransferRunner.h"
#include "core/threads/ThreadChecks.h"

#include "core/jobs/DeviceChangeRecorder.h"
#include "core/jobs/RenameJob.h"
#include "core/jobs/UploadJob.h"

// Posts everything one job reports to the message thread, in order, to that job's events.
class TransferRunner::PostingSink final : public TransferSink
{
public:
    // The events sit behind a shared const pointer so that each posted closure keeps them alive
    // after the sink itself is gone.
    PostingSink (TransferRunner& runnerToUse, TransferEvents eventsToUse, juce::String ranOnId)
        : runner (runnerToUse)
        , events (std::make_shared<const TransferEvents> (std::move (eventsToUse)))
        , stableId (std::move (ranOnId))
    {
    }

    void postProgress (int done, int total) override
    {
        runner.post (
            [r = &runner, done, total]
            {
                // A total of zero or less clears the progress text instead of showing "0 out of 0
                // done"; the display may be unset, so it is checked when the closure runs.
                if (r->showProgress)
                    r->showProgress (total <= 0
                                         ? juce::String()
                                         : juce::String (done) + " out of " + juce::String (total) + " done");
            });
    }

    void postStatus (const juce::String& text) override
    {
        runner.post ([r = &runner, text] { r->shell.setStatus (text); });
    }

    void presetSaved (const juce::File& file, const juce::String& name) override
    {
        runner.post (
            [r = &runner, e = events, file, name]
            {
                // The followers are told first, then the job's own event; either may be unset.
                if (r->followers.fileSaved)
                    r->followers.fileSaved (file);
                if (e->presetSaved)
                    e->presetSaved (file, name);
            });
    }

    void slotsChanged (const juce::Array<SlotChange>& changes) override
    {
        runner.post (
            [r = &runner, id = stableId, changes]
            {
                // The id is the one the sink was made with, the instrument the job ran on, even if
                // another is current by now.
                if (r->followers.slotsChanged)
                    r->followers.slotsChanged (id, changes);
            });
    }

    void askOverwrite (int ticket, const juce::String& fileName, int remainingIncludingThis) override
    {
        runner.post (
            [r = &runner, e = events, ticket, fileName, remainingIncludingThis]
            {
                // A job that brought no overwrite question gets Cancel through the prompt channel,
                // so a question nobody shows still gets an answer.
                if (e->askOverwrite)
                    e->askOverwrite (ticket, fileName, remainingIncludingThis);
                else
                    r->prompts.cancel();
            });
    }

private:
    TransferRunner& runner;
    std::shared_ptr<const TransferEvents> events;
    const juce::String stableId;
};

TransferRunner::TransferRunner (ConnectionManager& connectionToUse, Shell& shellToUse, Dialogs& dialogsToUse,
                                ProgressDisplay progressDisplay)
    : connection (connectionToUse)
    , shell (shellToUse)
    , dialogs (dialogsToUse)
    , showProgress (std::move (progressDisplay))
{
}

TransferRunner::~TransferRunner()
{
    // The job is ended before the flag is cleared; after that, anything it posted that is still
    // queued is skipped by post.
    stopTransfer();
    *alive = false;
}

void TransferRunner::post (std::function<void()> onMessageThread)
{
    // Closures run on the message thread, where the runner is also destroyed: the flag cannot
    // change while one runs.
    juce::MessageManager::callAsync (
        [token = alive, onMessageThread = std::move (onMessageThread)]
        {
            if (*token)
                onMessageThread();
        });
}

bool TransferRunner::canStartTransfer()
{
    // Disconnected fails silently; each of the other refusals puts its reason on the status line.
    if (connection.getDeviceState() != DeviceState::connected)
        return false;

    if (connection.isNamesPending())
    {
        shell.setStatus ("Loading presets - please wait...");
        return false;
    }

    if (connection.transferRunning())
    {
        shell.setStatus ("Transfer in progress, please wait");
        return false;
    }

    // Slots missing from the list would be overwritten without a question or a snapshot, and
    // missed by a backup.
    if (!connection.areNamesComplete())
    {
        shell.setStatus ("Couldn't load presets - try Refresh Device");
        return false;
    }
    return true;
}

juce::String TransferRunner::quitQuestion() const
{
    // runningKind comes from the last launch's events.kind; an empty or unknown kind gives "A
    // transfer".
    const auto what = runningKind == "backup"     ? "A backup"
                      : runningKind == "upload"   ? "An upload"
                      : runningKind == "download" ? "A download"
                                                  : "A transfer";
    return juce::String (what) + " is running - stop it and quit?";
}

bool TransferRunner::launch (TransferEvents events, Launchable job)
{
    ThreadChecks::expectMessageThread ("TransferRunner::launch");
    // Any job still running is ended first, so only one runs on the device at a time.
    stopTransfer();

    auto& device = connection.getDevice();
    if (!device.ensurePortsOpen())
    {
        shell.setStatus ("Can't reach " + connection.getCurrentDevice().name + " - try replugging it");
        return false;
    }

    // Taken on the message thread at launch, so the end record names the instrument the job
    // started on even if another is chosen later.
    TransferEnd ranOn;
    ranOn.deviceId = connection.getCurrentDevice().stableId;
    ranOn.deviceName = connection.getCurrentDevice().name;
    // Read once here: a change to the setting applies only to jobs started later. With no setting,
    // writes are verified.
    const auto verify = verifyWrites == nullptr || verifyWrites();
    runningKind = events.kind;
    auto sink = std::make_shared<PostingSink> (*this, std::move (events), ranOn.deviceId);
    // The thread body reaches the runner through this; the destructor's stopTransfer ends the job
    // before the runner goes.
    device.startTransfer (
        [this, &device, verify, sink, ranOn, job = std::move (job)] (juce::Thread& thread)
        {
            JobContext context{device, *sink, prompts, thread, verify};
            job (context, ranOn,
                 [this] (std::function<void()> completion)
                 {
                     post (
                         [this, completion = std::move (completion)]
                         {
                             // The hook runs right before each completion, on the message thread.
                             if (beforeCompletion)
                                 beforeCompletion();
                             completion();
                         });
                 });
        });
    return true;
}

bool TransferRunner::startTransfer (std::function<void (juce::Thread&)> job)
{
    // Jobs started this way get empty events: their overwrite questions are answered Cancel and
    // quitQuestion says "A transfer".
    return launch ({}, [job = std::move (job)] (JobContext& context, const TransferEnd&, const Post&)
                   { job (context.thread); });
}

// Runs a whole upload job synchronously on the caller's transfer thread. The sink has no events,
// so an overwrite question is answered Cancel. The result is true only if the slot is among the
// uploaded ones.
bool TransferRunner::sendPresetFromFile (const juce::File& file, int slot, juce::Thread& thread)
{
    auto& device = connection.getDevice();
    PostingSink sink (*this, {}, device.getInfo().stableId);
    JobContext context{device, sink, prompts, thread, verifyWrites == nullptr || verifyWrites()};

    UploadRequest request;
    request.model = device.getInfo();
    request.presets.add (MidiSysex::makeLibraryPreset (request.model, file));
    request.slots.add (slot);
    request.startStableId = request.model.stableId;
    request.snapshots = snapshotTargetFor (request.startStableId);
    return runUploadJob (context, request).uploadedSlots.contains (slot);
}

bool TransferRunner::renamePresetOnDevice (int slot, const juce::String& newName, juce::Thread& thread)
{
    auto& device = connection.getDevice();
    PostingSink sink (*this, {}, device.getInfo().stableId);
    JobContext context{device, sink, prompts, thread, verifyWrites == nullptr || verifyWrites()};

    RenameRequest request;
    request.slot = slot;
    request.newName = newName;
    // From the instrument, not the list: a store just made in this job may not be listed yet.
    const auto held = device.requestSlotName (slot, thread);
    // A request that got no answer, or an empty slot, ends with false before anything is written.
    if (!held.has_value() || held->isEmpty())
        return false;
    request.oldName = held->name;
    request.startStableId = device.getInfo().stableId;
    request.snapshots = snapshotTargetFor (request.startStableId);
    return runRenameJob (context, request).nameWritten;
}

void TransferRunner::postProgress (int done, int total)
{
    // A throwaway sink with no events and no id is used only for its posting.
    PostingSink (*this, {}, {}).postProgress (done, total);
}

void TransferRunner::postStatus (const juce::String& text)
{
    PostingSink (*this, {}, {}).postStatus (text);
}

void TransferRunner::stopTransfer()
{
    // Without a device there is no job to stop.
    if (!connection.hasDevice())
        return;

    auto& device = connection.getDevice();
    // With its instrument gone the job is already ending as a disconnection: stopping it now
    // would drop the presets that arrived and are still being written.
    if (!device.isOpen() && device.waitForEnd())
        return;

    // Signal first, then cancel pending questions so a job waiting on one is not left blocked,
    // then wait for the job to end.
    device.signalStop();
    prompts.cancel();
    device.waitForStop();
}

bool TransferRunner::settle (const juce::String& label, const TransferEnd& end, std::function<void()> resume)
{
    ThreadChecks::expectMessageThread ("TransferRunner::settle");
    // Example: a stopped job whose instrument is no longer current, with 5 slots left, keeps a
    // resume for that instrument and returns false, so its completion never runs. A job on the
    // current instrument keeps a resume only when resumable, and its completion always runs.
    const auto onCurrent = end.deviceId == connection.getCurrentDevice().stableId;
    if (end.stopped && !onCurrent)
    {
        if (end.remaining > 0)
            prepareResume (label, end.remaining, std::move (resume), end.deviceId, end.slotNames);
        return false;
    }

    if (end.resumable)
        prepareResume (label, end.remaining, std::move (resume), end.deviceId, end.slotNames);
    return true;
}

void TransferRunner::prepareResume (const juce::String& label, int count, std::function<void()> action,
                                    const juce::String& deviceId)
{
    ThreadChecks::expectMessageThread ("TransferRunner::prepareResume");
    resumeLabel = label;
    resumeCount = count;
    resumeAction = std::move (action);
    // An empty id means the current instrument at the moment of keeping.
    resumeDeviceId = deviceId.isNotEmpty() ? deviceId : connection.getCurrentDevice().stableId;
    resumeSlotNames = slotNamesNow();
}

void TransferRunner::prepareResume (const juce::String& label, int count, std::function<void()> action,
                                    const juce::String& deviceId, const juce::StringArray& slotNamesThen)
{
    prepareResume (label, count, std::move (action), deviceId);
    // Empty names from the job fall back to the names read just now by the overload above.
    if (!slotNamesThen.isEmpty())
        resumeSlotNames = slotNamesThen;
}

juce::StringArray TransferRunner::slotNamesNow() const
{
    return slotNamesOf (connection.getDevice());
}

juce::StringArray TransferRunner::slotNamesOf (MidiDevice& device)
{
    juce::StringArray names;
    for (const auto& slot : device.getData().getSlotList())
        names.add (slot.name.trimEnd());
    return names;
}

void TransferRunner::namesLoaded (const juce::String& stableId)
{
    // A kept resume is offered only to the instrument it was kept for.
    if (resumeAction != nullptr && resumeDeviceId == stableId)
        offerResume();
}

void TransferRunner::offerResume()
{
    // Everything is taken out before asking, so each kept resume is offered once, whatever the
    // answer.
    auto action = std::exchange (resumeAction, nullptr);
    const auto count = std::exchange (resumeCount, 0);
    const auto label = std::exchange (resumeLabel, {});
    const auto deviceId = std::exchange (resumeDeviceId, {});
    const auto namesThen = std::exchange (resumeSlotNames, {});

    // A write cut short may leave one slot other than listed; more than that is another unit, or
    // one edited since, and the user decides with Cancel as the default.
    const auto namesNow = slotNamesNow();
    // Example: 128 names then and 128 now with one differing gives 1, which counts as the same
    // unit. 128 then and 127 now starts at 2 and counts as another unit before any name is
    // compared.
    int differing = namesThen.size() == namesNow.size() ? 0 : 2;
    for (int i = 0; i < juce::jmin (namesThen.size(), namesNow.size()); ++i)
        if (namesThen[i] != namesNow[i])
            ++differing;
    // With no names kept there is nothing to compare, so the instrument is taken as the same unit.
    const auto sameUnit = namesThen.isEmpty() || differing <= 1;

    auto message = countOfPresets (count) + " left to go.";
    if (!sameUnit)
        message << "\nThe presets on " << connection.getCurrentDevice().name
                << " are not the ones it held when the transfer stopped: it may be another unit, or "
                   "edited since. Resume only if it is the same instrument.";
    auto* alert = dialogs.makeAlert (label + " was interrupted", message);
    // Return goes to Resume only when the unit looks the same; otherwise Cancel also takes Return.
    alert->addButton ("Resume", 1, sameUnit ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress());
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey),
                      sameUnit ? juce::KeyPress() : juce::KeyPress (juce::KeyPress::returnKey));
    dialogs.show (alert,
                  [this, action, deviceId] (int result)
                  {
                      // Checked again when the answer comes: the same instrument must still be
                      // current and the gate must pass.
                      if (result == 1 && deviceId == connection.getCurrentDevice().stableId &&
                          canStartTransfer() && action != nullptr)
                          action();
                  });
    // Return answers the focused button: Cancel, when the instrument may not be the same one.
    if (!sameUnit)
        for (auto* child : alert->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child);
                button != nullptr && button->getButtonText() == "Cancel")
                button->grabKeyboardFocus();
}

void TransferRunner::tick()
{
    // Called on every tick; the text is cleared again each time while no transfer runs.
    if (!connection.transferRunning() && showProgress)
        showProgress ({});
}
