/*
 * Reports a job's steps on one stream, locking around each write because the job posts from the
 * transfer thread while finish runs on the caller's; a bar is left open by its carriage return
 * until endBarLine ends its line.
 */
#include "CliProgress.h"

#include "core/platform/Console.h"

CliProgress::CliProgress (juce::String labelToShow, PromptChannel& channel, std::FILE* output)
    : label (std::move (labelToShow))
    , prompts (channel)
    , stream (output)
    , terminal (Console::isTerminal (output))
{
}

juce::String CliProgress::barText (const juce::String& label, int done, int total, int width)
{
    // Example: 12 of 24 at width 30 fills 12*30/24 = 15 cells; jlimit keeps done past total inside
    // the bar, and a zero total gives an empty bar.
    const auto filled = total > 0 ? juce::jlimit (0, width, done * width / total) : 0;
    return "[" + juce::String::repeatedString ("#", filled) +
           juce::String::repeatedString ("-", width - filled) + "] " + juce::String (done) + "/" +
           juce::String (total) + " " + label;
}

void CliProgress::postProgress (int done, int total)
{
    if (total <= 0)
        return;

    const std::lock_guard<std::mutex> guard (lock);
    if (terminal)
    {
        std::fprintf (stream, "\r%s", barText (label, done, total).toRawUTF8());
        barShown = true;
    }
    else
    {
        std::fprintf (stream, "%s: %d/%d\n", label.toRawUTF8(), done, total);
    }
    std::fflush (stream);
}

void CliProgress::postStatus (const juce::String& text)
{
    const std::lock_guard<std::mutex> guard (lock);
    endBarLine();
    std::fprintf (stream, "%s\n", text.toRawUTF8());
    std::fflush (stream);
}

void CliProgress::askOverwrite (int, const juce::String&, int)
{
    // Cancelling lets an asking job stop waiting.
    prompts.cancel();
}

void CliProgress::finish()
{
    const std::lock_guard<std::mutex> guard (lock);
    endBarLine();
    std::fflush (stream);
}

void CliProgress::endBarLine()
{
    if (barShown)
        std::fputc ('\n', stream);
    barShown = false;
}
