/*
 * Runs a transfer job on the device's transfer thread and carries everything the job reports back
 * to the message thread. `launch` stops any earlier transfer, opens the ports and gives the device
 * a closure that builds a JobContext from the device, the PostingSink, the prompt channel and a
 * verify flag read once at launch. Each closure goes through `post`, which checks a shared `alive`
 * flag. The destructor clears that flag only after the transfer has stopped, so closures still
 * queued do nothing. Resume bookkeeping holds one pending action tied to a device id and offers it
 * when that device's names load.
 */
#include "TransferRunner.h"

// Posts everything a job reports to the message thread, in order.
class TransferRunner::PostingSink final : public TransferSink
{
public:
    explicit PostingSink (TransferRunner& runnerToUse)
        : runner (runnerToUse)
    {
    }

    // A `total` of zero or less clears the display with an empty string; done 3, total 10 shows "3
    // out of 10 done". The values are captured by copy because the closure runs later on another
    // thread.
    void postProgress (int done, int total) override
    {
        runner.post (
            [r = &runner, done, total]
            {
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
            [r = &runner, file, name]
            {
                if (r->itemHandlers.presetSaved)
                    r->itemHandlers.presetSaved (file, name);
            });
    }

    void slotWritten (int slot, const juce::String& name, int category) override
    {
        runner.post (
            [r = &runner, slot, name, category]
            {
                if (r->itemHandlers.slotWritten)
                    r->itemHandlers.slotWritten (slot, name, category);
            });
    }

    // With no askOverwrite handler set, the question is not left open: the prompt channel is
    // cancelled on the message thread instead.
    void askOverwrite (int ticket, const juce::String& fileName, int remainingIncludingThis) override
    {
        runner.post (
            [r = &runner, ticket, fileName, remainingIncludingThis]
            {
                if (r->itemHandlers.askOverwrite)
                    r->itemHandlers.askOverwrite (ticket, fileName, remainingIncludingThis);
                else
                    r->prompts.cancel();
            });
    }

private:
    TransferRunner& runner;
};

TransferRunner::TransferRunner (ConnectionManager& connectionToUse, Shell& shellToUse, Dialogs& dialogsToUse,
                                ProgressDisplay progressDisplay)
    : connection (connectionToUse)
    , shell (shellToUse)
    , dialogs (dialogsToUse)
    , showProgress (std::move (progressDisplay))
    , sink (std::make_unique<PostingSink> (*this))
{
}

// The transfer is stopped before the flag goes false, so no job can post again afterwards;
// closures already queued then see false and skip their calls into this runner.
TransferRunner::~TransferRunner()
{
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
            // `token` is a copy of the shared_ptr, so the flag stays readable after the runner is
            // gone.
            if (*token)
                onMessageThread();
        });
}

// Checks run in order and the first failure wins: not connected fails without a status; names
// pending, a running transfer and an incomplete name list each fail with their own status.
bool TransferRunner::canStartTransfer()
{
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

// Any earlier transfer is stopped first, so only one job runs on the device at a time. On a port
// failure it returns false and the job is dropped. `verify` is read once here on the message
// thread; with no setter it is true.
bool TransferRunner::launch (Launchable job)
{
    stopTransfer();

    auto& device = connection.getDevice();
    if (!device.ensurePortsOpen())
    {
        shell.setStatus ("Can't reach " + connection.getCurrentDevice().name + " - try replugging it");
        return false;
    }

    const auto verify = verifyWrites == nullptr || verifyWrites();
    device.startTransfer (
        [this, &device, verify, job = std::move (job)] (juce::Thread& thread)
        {
            JobContext context{device, *sink, prompts, thread, verify};
            job (context,
                 [this] (std::function<void()> completion)
                 {
                     // Each completion is posted, so `beforeCompletion` runs just before it on the
                     // message thread, and both are skipped once the runner is gone.
                     post (
                         [this, completion = std::move (completion)]
                         {
                             if (beforeCompletion)
                                 beforeCompletion();
                             completion();
                         });
                 });
        });
    return true;
}

// Returns at once with no device object. The prompt channel is cancelled after the stop is
// signalled and before the wait, so a job holding for an answer is released before `waitForStop`
// blocks.
void TransferRunner::stopTransfer()
{
    if (!connection.hasDevice())
        return;

    auto& device = connection.getDevice();
    device.signalStop();
    prompts.cancel();
    device.waitForStop();
}

// A later call replaces any pending resume. The device id is taken from the device current at this
// call, not from the one the action will meet.
void TransferRunner::prepareResume (const juce::String& label, int count, std::function<void()> action)
{
    resumeLabel = label;
    resumeCount = count;
    resumeAction = std::move (action);
    resumeDeviceId = connection.getCurrentDevice().stableId;
}

// Only the device the interrupted transfer ran on gets the offer; names from any other device
// leave the resume pending.
void TransferRunner::namesLoaded (const juce::String& stableId)
{
    if (resumeAction != nullptr && resumeDeviceId == stableId)
        offerResume();
}

// All four fields are cleared before the alert shows, so a second `namesLoaded` while it is open
// finds no pending resume. The action and device id live on in the dialog closure.
void TransferRunner::offerResume()
{
    auto action = std::exchange (resumeAction, nullptr);
    const auto count = std::exchange (resumeCount, 0);
    const auto label = std::exchange (resumeLabel, {});
    const auto deviceId = std::exchange (resumeDeviceId, {});

    auto* alert = dialogs.makeAlert (label + " was interrupted", countOfPresets (count) + " left to go.");
    alert->addButton ("Resume", 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialogs.show (alert,
                  [this, action, deviceId] (int result)
                  {
                      // Resume (result 1) checks again at click time that the same device is
                      // current and a transfer may start, since either can change while the alert
                      // is open; Cancel (0) drops the action.
                      if (result == 1 && deviceId == connection.getCurrentDevice().stableId &&
                          canStartTransfer() && action != nullptr)
                          action();
                  });
}

// Clears the progress text on every tick that finds no transfer running.
void TransferRunner::tick()
{
    if (!connection.transferRunning() && showProgress)
        showProgress ({});
}
