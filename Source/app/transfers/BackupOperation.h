#pragma once

#include "app/connection/ConnectionManager.h"
#include "app/library/LibraryController.h"
#include "app/services/Dialogs.h"
#include "app/services/Shell.h"
#include "app/transfers/TransferRunner.h"
#include "core/jobs/BackupJob.h"
#include "core/jobs/BackupMarker.h"

#include <functional>

// "Back Up Device": every filled slot of the connected instrument into a new folder inside the
// current library folder, named after the instrument and the time. The message-thread half: the
// checks, the folder, per-preset rows while that folder is shown, the completion (which shows the
// folder in the Library pane) and the resume, which completes the same folder. The job itself
// runs in the core on the transfer thread.
class BackupOperation
{
public:
    using Clock = std::function<juce::Time()>;

    BackupOperation (
        const TransferServices& services, LibraryController& library,
        Clock now = [] { return juce::Time::getCurrentTime(); });

    void doBackUpDevice();
    void run (const BackupRequest& request);

    // Once the slot names of `stableId` are loaded: a backup of it that did not finish (its folder
    // is one of the library folders or directly inside one) is offered to be finished, once a run.
    void offerToFinish (const juce::String& stableId, Dialogs& dialogs);

    // "Halvorn 2026-12-12 14-03": the folder name of a backup started at `when`.
    static juce::String folderNameFor (const juce::String& deviceName, juce::Time when);

private:
    void finish (const BackupMarker::Unfinished& unfinished);
    void presetSaved (const juce::String& name);
    void completed (const BackupOutcome& outcome, const TransferEnd& end);
    void showFolder (const juce::File& folder);
    static void removeIfEmpty (const juce::File& folder);

    ConnectionManager& connection;
    TransferRunner& transfers;
    Shell& shell;
    LibraryController& library;
    LibraryPaneModel& libraryModel;
    Clock now;
    juce::StringArray offeredFolders;

    JUCE_DECLARE_NON_COPYABLE (BackupOperation)
};
