#pragma once

#include "app/connection/ConnectionManager.h"
#include "app/services/Dialogs.h"
#include "app/services/Shell.h"
#include "app/transfers/TransferRunner.h"
#include "core/jobs/DownloadJob.h"

class AppSettings;

// Saving the instrument's presets into the library folder: the message-thread half of a
// download (checks, the overwrite question, per-preset rows, the completion and the resume).
// The job itself runs in the core on the transfer thread.
class DownloadOperation
{
public:
    DownloadOperation (AppSettings& settings, const TransferServices& services);

    void doDownload();
    void runDownload (const juce::Array<juce::String>& names, const juce::Array<int>& slots,
                      const juce::File& folder, bool addPrefix);

    // The question the job asks when a file of the preset's name exists.
    void showOverwriteWarning (int ticket, const juce::String& fileName, int remainingIncludingThis);

private:
    void presetSaved (const juce::String& name);
    void completed (const DownloadOutcome& outcome, const TransferEnd& end);

    AppSettings& settings;
    ConnectionManager& connection;
    TransferRunner& transfers;
    Shell& shell;
    Dialogs& dialogs;
    TransferPanes panes;
    juce::File runningFolder; // where the running download writes, for its questions

    JUCE_DECLARE_NON_COPYABLE (DownloadOperation)
};
