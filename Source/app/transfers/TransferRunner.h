#pragma once

#include "app/connection/ConnectionManager.h"
#include "app/services/Dialogs.h"
#include "app/services/Shell.h"
#include "core/jobs/TransferJob.h"
#include "core/panes/DevicePaneModel.h"
#include "core/panes/LibraryPaneModel.h"

#include <functional>
#include <memory>

// The models of the two panes: what operations read, select and clear. The lists on screen follow
// their models.
struct TransferPanes
{
    LibraryPaneModel& libraryModel;
    DevicePaneModel& deviceModel;
};

class TransferRunner;

// What every transfer operation works with: the instrument, the runner, the status line, the
// questions and the two panes. The editor makes it once and hands it to each operation.
struct TransferServices
{
    ConnectionManager& connection;
    TransferRunner& transfers;
    Shell& shell;
    Dialogs& dialogs;
    TransferPanes panes;
};

// For a question about replacing these slots: " 'Glass Lead' is not saved in the library.", or
// nothing when every one of them is. The compare marks know; without them the note is empty.
using NotSavedNote = std::function<juce::String (const juce::Array<int>& slots)>;

// What one job shows while it runs, run on the message thread. Each job brings its own; what a job
// leaves empty is not shown (a question nobody shows is answered Cancel).
struct TransferEvents
{
    std::function<void (const juce::File&, const juce::String&)> presetSaved;
    std::function<void (int ticket, const juce::String& fileName, int remainingIncludingThis)> askOverwrite;
    // What the job is, for the question asked when the window closes while it runs: "backup",
    // "upload", "download"; empty for any other transfer.
    juce::String kind;
};

// How the runner settles a job of one kind before its completion: the name the resume offer
// gives it ("Upload"), and how to go on with what an outcome left (none: the kind does not resume).
template <typename Outcome>
struct Settling
{
    juce::String label;
    std::function<void (const Outcome&)> resume;
};

// What the window keeps in step with whichever job runs (message thread): the library's rows with
// the preset files saved, the device's list and marks with the slots the instrument now holds.
// `stableId` is the instrument the job ran on, which may no longer be the one shown.
struct TransferFollowers
{
    std::function<void (const juce::File&)> fileSaved;
    std::function<void (const juce::String& stableId, const juce::Array<SlotChange>& changes)> slotsChanged;
};

// Runs the transfers (upload, download, delete, rename, ...) on the device's transfer thread
// while the window stays live: the gate that decides whether one may start, Stop, progress and
// status posted back to the message thread, and the resume offer for a transfer that a
// disconnection cut short.
//
// A job is a plain function of the GUI-free core, given its request by value: it can reach only
// the device, the sink (posting that job's events to the message thread) and the prompt channel,
// never a component. Its outcome comes back on the message thread: the runner settles it first
// (every kind alike), then runs the completion with the job's end record, unless settling says the
// outcome is not to be shown.
class TransferRunner
{
public:
    using ProgressDisplay = std::function<void (const juce::String&)>;

    TransferRunner (ConnectionManager& connection, Shell& shell, Dialogs& dialogs,
                    ProgressDisplay showProgress);
    ~TransferRunner();

    void setFollowers (TransferFollowers toUse) { followers = std::move (toUse); }
    // Whether jobs started from now on prove their writes by reading them back.
    void setVerifyWrites (std::function<bool()> setting) { verifyWrites = std::move (setting); }
    // Runs before every completion, e.g. to show rows that are still waiting.
    void setBeforeCompletion (std::function<void()> hook) { beforeCompletion = std::move (hook); }

    bool canStartTransfer();

    // Starts `body (context, request)` on the transfer thread with `events` as what it shows;
    // on the message thread its outcome is settled as `settling` says, then `completion` gets it
    // with its end record, unless the runner is gone by then. Returns false when the ports could
    // not be opened (the job is dropped and no completion follows).
    template <typename Request, typename Outcome>
    bool startTransfer (Outcome (*body) (JobContext&, const Request&), Request request, TransferEvents events,
                        Settling<Outcome> settling,
                        std::function<void (const Outcome&, const TransferEnd&)> completion)
    {
        return launch (std::move (events),
                       [this, body, request = std::move (request), settling = std::move (settling),
                        completion = std::move (completion)] (JobContext& context, const TransferEnd& ranOn,
                                                              const Post& post)
                       {
                           auto outcome = body (context, request);
                           auto end = outcome.end();
                           end.deviceId = ranOn.deviceId;
                           end.deviceName = ranOn.deviceName;
                           end.slotNames = slotNamesOf (context.device);
                           post (
                               [this, settling, completion, outcome = std::move (outcome), end]
                               {
                                   std::function<void()> resume;
                                   if (settling.resume != nullptr)
                                       resume = [go = settling.resume, outcome] { go (outcome); };
                                   if (settle (settling.label, end, std::move (resume)))
                                       completion (outcome, end);
                               });
                       });
    }

    // Starts a job that reports by itself (postProgress, postStatus, posting to the message
    // thread) rather than through a sink and an outcome. Same gate as above: false, with the
    // status said, when the ports could not be opened.
    bool startTransfer (std::function<void (juce::Thread&)> job);

    // Transfer thread, inside a running job: one preset file stored in one slot, or one slot's
    // preset renamed. What the slot held is kept first and the write is proved as in the upload
    // and rename jobs; true when the instrument took it.
    bool sendPresetFromFile (const juce::File& file, int slot, juce::Thread& thread);
    bool renamePresetOnDevice (int slot, const juce::String& newName, juce::Thread& thread);

    // Any thread: the progress and the status line, shown on the message thread in order.
    void postProgress (int done, int total);
    void postStatus (const juce::String& text);

    // Done for every job before its completion. What is left of a job its instrument cut short is kept
    // for when that instrument is ready again. False when the job was stopped because another
    // instrument was chosen: the rest is kept for the first one and the outcome is not shown.
    bool settle (const juce::String& label, const TransferEnd& end, std::function<void()> resume);

    // Ends the running job: asked to stop, or, when its instrument is already gone, left to end
    // by itself as a disconnection so that what arrived is still saved.
    void stopTransfer();
    bool transferRunning() const { return connection.transferRunning(); }
    // "A backup is running - stop it and quit?", named after the running job.
    juce::String quitQuestion() const;

    PromptChannel& getPrompts() { return prompts; }

    // The resume kept for later (message thread).
    bool hasPendingResume() const { return resumeAction != nullptr; }
    const juce::String& getResumeDeviceId() const { return resumeDeviceId; }
    int getResumeCount() const { return resumeCount; }
    // Called when the slot names of a device have loaded: offers the pending resume if it is that
    // device's.
    void namesLoaded (const juce::String& stableId);
    void offerResume();
    // Keeps a resume for when the instrument is ready again, replacing any earlier one; it is
    // offered for `deviceId` (empty: the current instrument).
    void prepareResume (const juce::String& label, int count, std::function<void()> action,
                        const juce::String& deviceId = {});
    // The same, comparing the instrument later with these slot names rather than the ones listed now.
    void prepareResume (const juce::String& label, int count, std::function<void()> action,
                        const juce::String& deviceId, const juce::StringArray& slotNamesThen);

    // The regular tick: the last progress text goes once no transfer runs.
    void tick();

private:
    class PostingSink;
    using Post = std::function<void (std::function<void()>)>;
    using Launchable = std::function<void (JobContext&, const TransferEnd&, const Post&)>;

    bool launch (TransferEvents events, Launchable job);
    void post (std::function<void()> onMessageThread);
    juce::StringArray slotNamesNow() const;
    static juce::StringArray slotNamesOf (MidiDevice& device);

    ConnectionManager& connection;
    Shell& shell;
    Dialogs& dialogs;
    ProgressDisplay showProgress;
    TransferFollowers followers;
    std::function<void()> beforeCompletion;
    std::function<bool()> verifyWrites;
    PromptChannel prompts;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    juce::String runningKind;

    std::function<void()> resumeAction;
    int resumeCount = 0;
    juce::String resumeLabel;
    juce::String resumeDeviceId;
    // The slot names as they were when the transfer stopped: the instrument that comes back under
    // the same port identifier may be another unit, or edited since.
    juce::StringArray resumeSlotNames;

    JUCE_DECLARE_NON_COPYABLE (TransferRunner)
};
