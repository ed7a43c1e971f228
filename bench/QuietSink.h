#pragma once

#include "core/TransferSink.h"

// Reports nothing anywhere: the job alone is measured.
class QuietSink final : public TransferSink
{
public:
    void postProgress (int, int) override {}
    void postStatus (const juce::String&) override {}
    void presetSaved (const juce::File&, const juce::String&) override {}
    void slotWritten (int, const juce::String&, int) override {}
    void askOverwrite (int, const juce::String&, int) override {}
};
