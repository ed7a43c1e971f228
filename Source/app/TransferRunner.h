#pragma once

#include "ConnectionManager.h"
#include "Dialogs.h"
#include "Shell.h"
#include "core/TransferJob.h"
#include "ui/PresetPane.h"

#include <functional>
#include <memory>

// The two panes a transfer's completion refreshes and clears.
struct TransferPanes
{
    PresetPane& library;
    PresetPane& device;
};

// Runs the transfers (upload, download, delete, rename) on the device's transfer thread while the
// window stays live: the gate that decides whether one may start, Stop, progress and status
// posted back to the message thread, and the resume offer for a transfer that a disconnection cut
// short.
//
// A job is a plain function of the GUI-free core, given its request by value: it can reach only
// the device, the sink (posting to the message thread) and the prompt channel, never a component.
// Its outcome comes back as the completion, which runs on the message thread.
class TransferRunner
{
public:
    // Per-item updates from a job, run on the message thread.
    struct ItemHandlers
    {
        std::function<void (const juce::File&, const juce::String&)> presetSaved;
        std::function<void (int, const juce::String&, int)> slotWritten;
        std::function<void (int, const juce::String&, int)> askOverwrite;
    };

    using ProgressDisplay = std::function<void (const juce::String&)>;

    TransferRunner (ConnectionManager& connection, Shell& shell, Dialogs& dialogs,
                    ProgressDisplay showProgress);
    ~TransferRunner();

    void setItemHandlers (ItemHandlers handlers) { itemHandlers = std::move (handlers); }
    // Whether jobs started from now on prove their writes by reading them back.
    void setVerifyWrites (std::function<bool()> setting) { verifyWrites = std::move (setting); }
    // Runs before every completion, e.g. to show rows that are still waiting.
    void setBeforeCompletion (std::function<void()> hook) { beforeCompletion = std::move (hook); }

    bool canStartTransfer();

    // Starts `body (context, request)` on the transfer thread; `completion` gets its outcome on
    // the message thread unless the runner is gone by then. Returns false when the ports could
    // not be opened (the job is dropped and no completion follows).
    template <typename Request, typename Outcome>
    bool startTransfer (Outcome (*body) (JobContext&, const Request&), Request request,
                        std::function<void (const Outcome&)> completion)
    {
        return launch (
            [body, request = std::move (request), completion = std::move (completion)] (
                JobContext& context, const std::function<void (std::function<void()>)>& post)
            {
                auto outcome = body (context, request);
                post ([completion, outcome = std::move (outcome)] { completion (outcome); });
            });
    }

    void stopTransfer();
    bool transferRunning() const { return connection.transferRunning(); }

    PromptChannel& getPrompts() { return prompts; }

    // Resume bookkeeping (message thread).
    void prepareResume (const juce::String& label, int count, std::function<void()> action);
    void setResumeDeviceId (const juce::String& stableId) { resumeDeviceId = stableId; }
    bool hasPendingResume() const { return resumeAction != nullptr; }
    const juce::String& getResumeDeviceId() const { return resumeDeviceId; }
    int getResumeCount() const { return resumeCount; }
    // Called when the slot names of a device have loaded: offers the pending resume if it is that
    // device's.
    void namesLoaded (const juce::String& stableId);
    void offerResume();

    // The regular tick: the last progress text goes once no transfer runs.
    void tick();

private:
    class PostingSink;
    using Launchable = std::function<void (JobContext&, const std::function<void (std::function<void()>)>&)>;

    bool launch (Launchable job);
    void post (std::function<void()> onMessageThread);

    ConnectionManager& connection;
    Shell& shell;
    Dialogs& dialogs;
    ProgressDisplay showProgress;
    ItemHandlers itemHandlers;
    std::function<void()> beforeCompletion;
    std::function<bool()> verifyWrites;
    PromptChannel prompts;
    std::unique_ptr<PostingSink> sink;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    std::function<void()> resumeAction;
    int resumeCount = 0;
    juce::String resumeLabel;
    juce::String resumeDeviceId;

    JUCE_DECLARE_NON_COPYABLE (TransferRunner)
};
