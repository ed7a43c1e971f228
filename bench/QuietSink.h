#pragma once

#include "core/jobs/TransferSink.h"

// Reports nothing anywhere: the job alone is measured.
class QuietSink final : public TransferSink
{
public:
    void askOverwrite (int, const juce::String&, int) override {}
};
