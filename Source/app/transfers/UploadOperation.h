#pragma once

#include "app/connection/ConnectionManager.h"
#include "app/services/Dialogs.h"
#include "app/services/Shell.h"
#include "app/transfers/TransferRunner.h"
#include "core/jobs/UploadJob.h"

// Storing library presets into the instrument's slots: the message-thread half of an upload
// (planning, the overwrite question, per-slot rows, the completion and the resume). The job
// itself runs in the core on the transfer thread.
class UploadOperation
{
public:
    explicit UploadOperation (const TransferServices& services);

    void doUpload();
    // `operation` names the change the snapshot store keeps ("Restore" for a kept preset sent back).
    // `leftOut` says what the user left out of the upload; the status at its end repeats it.
    void checkOverwrite (const juce::Array<LibraryPreset>& presets, const juce::Array<int>& slots,
                         const juce::Array<int>& emptySlots, const juce::String& operation = "Upload",
                         const juce::String& leftOut = {});
    void runUpload (const juce::Array<LibraryPreset>& presets, const juce::Array<int>& slots,
                    const juce::String& operation = "Upload", const juce::String& leftOut = {});

    // Told about each finished write; their questions name the presets the library lacks.
    void setNotSavedNote (NotSavedNote note) { notSavedNote = std::move (note); }

private:
    // Damaged files are sent only when the user answers this question so.
    void askAboutDamaged (const juce::Array<LibraryPreset>& presets);
    void planUpload (const juce::Array<LibraryPreset>& presets, const juce::String& leftOut);
    void completed (const UploadOutcome& outcome, const TransferEnd& end, const juce::String& leftOut);

    ConnectionManager& connection;
    TransferRunner& transfers;
    Shell& shell;
    Dialogs& dialogs;
    TransferPanes panes;
    NotSavedNote notSavedNote;

    JUCE_DECLARE_NON_COPYABLE (UploadOperation)
};
