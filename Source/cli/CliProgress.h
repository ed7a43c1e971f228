#pragma once

#include "core/jobs/PromptChannel.h"
#include "core/jobs/TransferSink.h"

#include <cstdio>
#include <mutex>

// What a job reports, on stderr: a bar redrawn in place on a terminal, otherwise one plain line
// per step, so that a log stays readable. Results are the caller's, on stdout.
class CliProgress final : public TransferSink
{
public:
    CliProgress (juce::String label, PromptChannel& prompts, std::FILE* stream = stderr);

    // Ends a bar's line, so that what follows starts on a new one.
    void finish();

    void postProgress (int done, int total) override;
    void postStatus (const juce::String& text) override;
    // Nothing run from the command line asks; should a job do it, the answer is Cancel.
    void askOverwrite (int ticket, const juce::String&, int) override;

    // "[#####-----] 12/24 label" at this width of bar.
    static juce::String barText (const juce::String& label, int done, int total, int width = 30);

private:
    void endBarLine();

    const juce::String label;
    PromptChannel& prompts;
    std::FILE* const stream;
    const bool terminal;
    std::mutex lock;
    bool barShown = false;
};
