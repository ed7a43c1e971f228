#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>
#include <vector>

// Whole-file reads for the library, by plain system calls: a scan of thousands of presets must
// cost little more than the reads themselves. Only regular files are read; a pipe, device or
// folder counts as unreadable instead of blocking or failing late.
namespace FolderFiles
{
using OnFile = std::function<void (const juce::String& name, const unsigned char* data, size_t size)>;

// Every readable regular file directly in `folder` whose name matches `pattern` (ignoring case,
// links followed), in directory order, as juce::File::findChildFiles would list it. False when the
// folder cannot be opened.
bool forEachFile (const juce::File& folder, const char* pattern, const OnFile& onFile);

// The whole content of a regular file; false when it cannot be read.
bool readWholeFile (const juce::File& file, std::vector<unsigned char>& bytes);

enum class ReadResult
{
    ok,
    unreadable,
    tooLarge
};

// The whole content of a regular file of at most `limit` bytes. A larger file is refused after
// reading at most `limit` + 1 bytes of it, so that a huge file chosen by mistake costs nothing.
ReadResult readFileUpTo (const juce::File& file, size_t limit, std::vector<unsigned char>& bytes);
} // namespace FolderFiles
