#pragma once

#include <juce_core/juce_core.h>

// File names as the user should read them. A name on disk need not be UTF-8 (an older system may
// have written it in Latin-1); the program keeps its bytes to reach the file, and only shows it
// readably.
namespace FileNameText
{
// `name` unchanged when its bytes are UTF-8; otherwise every byte that does not start a complete
// UTF-8 character is read as Latin-1, the likeliest older encoding ("latin1-été.syx" rather than a
// name with gaps).
juce::String readable (const juce::String& name);
} // namespace FileNameText
