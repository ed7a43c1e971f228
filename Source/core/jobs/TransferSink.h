#pragma once

#include "core/device/SlotChange.h"

#include <juce_core/juce_core.h>

// What a transfer job may tell the window while it runs. The job runs on the device's transfer
// thread, and a download or backup reports its saved files (and the progress with them) from the
// thread that writes them, so calls may come from either; the window's implementation posts every
// call to the message thread, in call order, and a job returns only once its writer has ended, so
// per-item updates always arrive before the job's completion. Nothing here can reach a
// component: the core library does not link the GUI modules.
//
// Every report but the question does nothing unless a sink wants it, so that a new kind of report
// touches only the jobs that make it and the sinks that show it.
class TransferSink
{
public:
    virtual ~TransferSink() = default;

    // "done out of total done"; a total of 0 or less clears the progress text.
    virtual void postProgress (int /*done*/, int /*total*/) {}
    virtual void postStatus (const juce::String& /*text*/) {}

    // A downloaded preset was written to file.
    virtual void presetSaved (const juce::File& /*file*/, const juce::String& /*name*/) {}

    // Slots of the instrument changed: a store, rename, delete or Undo was taken, or a download
    // found a preset renamed on the instrument since the names loaded. The job has already written
    // them into the device's slot data (JobContext::slotsChanged).
    virtual void slotsChanged (const juce::Array<SlotChange>& /*changes*/) {}

    // A job asks the user whether to overwrite an existing file. The answer travels back through
    // the PromptChannel under the given ticket; every sink decides what answers it.
    virtual void askOverwrite (int ticket, const juce::String& fileName, int remainingIncludingThis) = 0;
};
