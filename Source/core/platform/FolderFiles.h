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
// The largest file read as a preset or bank file. Library scans, uploads, restores and snapshots
// skip anything larger instead of reading it whole.
constexpr size_t maxPresetFileSize = 16 * 1024 * 1024;

// The file called `fileName` directly inside `folder`. Unlike juce::File::getChildFile, a name
// starting with "~" stays a name (getChildFile reads it as a home folder) and a name starting with
// "/" is not taken for an absolute path.
juce::File childFile (const juce::File& folder, const juce::String& fileName);

// A file beside `file` that does not exist yet: "Name(2).syx", "Name(3).syx"... (a name already
// numbered counts on from its number), or `file` itself when it does not exist. Names stay names
// whatever their first character, as with childFile.
juce::File nonexistentSibling (const juce::File& file);

// Removes temporary files that writeFileSafely left in `folder` when the program ended in the
// middle of a write (only those at least `minAge` old, so that another program's write in progress is
// not disturbed). Returns how many were removed.
int removeStaleTemporaryFiles (const juce::File& folder,
                               juce::RelativeTime minAge = juce::RelativeTime::minutes (10));

using OnFile = std::function<void (const juce::String& name, const unsigned char* data, size_t size)>;

// Every readable regular file of at most maxPresetFileSize bytes directly in `folder` whose name
// matches `pattern` (ignoring case, links followed), in directory order, as
// juce::File::findChildFiles would list it. False when the folder cannot be opened.
bool forEachFile (const juce::File& folder, const char* pattern, const OnFile& onFile);

// The whole content of a regular file of at most maxPresetFileSize bytes; false when it cannot be
// read or is larger.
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
