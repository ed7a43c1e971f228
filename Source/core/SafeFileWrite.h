#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>

// Replaces a file's contents all or nothing. The data goes to a temporary file in the target's
// folder, every write is checked, the file is flushed to disk and its size verified, and only
// then is it renamed over the target. On any failure (full disk, missing or read-only folder, the
// target being a folder) the result is false, the target is untouched and the temporary file is
// gone. Temporary names never end in ".syx", so a library scan never lists them.
bool writeFileSafely (const juce::File& target, const void* data, size_t size);
bool writeFileSafely (const juce::File& target, const juce::MemoryBlock& data);

// The same, running `beforeReplacing` once the new data is complete on disk and before it takes
// the target's name; when that returns false nothing is replaced and the result is false.
bool writeFileSafely (const juce::File& target, const void* data, size_t size,
                      const std::function<bool()>& beforeReplacing);
