#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

// What a second start sends the running window, on every system: a header line, then each path,
// absolute and ended by a NUL. The channel that carries it is the system's own.
namespace InstanceMessage
{
std::string make (const juce::StringArray& paths);

// The paths of a message, or nothing when it is not one.
std::optional<juce::StringArray> parse (const std::string& message);
} // namespace InstanceMessage
