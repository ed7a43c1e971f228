#pragma once

#include "CliOptions.h"

#include <juce_core/juce_core.h>

#include <optional>

struct ParsedArguments
{
    std::optional<CliOptions> options;
    juce::String error; // one line, when options is empty
};

// Options may come before or after the command; "--device NAME" and "--device=NAME" both work;
// everything after "--" is a folder, even when it starts with a dash.
ParsedArguments parseArguments (const juce::ArgumentList& arguments);
