#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>

// One line of text on a stream.
inline void printLine (std::FILE* stream, const juce::String& text)
{
    std::fprintf (stream, "%s\n", text.toRawUTF8());
    std::fflush (stream);
}

// An error line, prefixed with the program's name.
inline void printError (std::FILE* stream, const juce::String& text)
{
    printLine (stream, "tessary-cli: " + text);
}
