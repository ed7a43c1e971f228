#pragma once

#include "core/library/SafeFileWrite.h"
#include "core/models/DeviceRecords.h"

// Replacing a library file never destroys it: what is replaced goes to the bin first, where the
// file manager can restore it. The library lists only the connected model's presets, so the
// question before replacing says when the file holds another model's preset, which the user
// cannot see.
namespace ReplacedFiles
{
// The name of the model whose preset the file holds, when that is not `current` ("Halvorn");
// empty for the current model's files, for files of no model and for missing files.
juce::String otherModelHolding (const juce::File& file, const DeviceInfo& current);

// The question's text before `existing` is replaced: that it exists, and whose preset it holds
// when that is another model's.
juce::String replaceQuestionText (const juce::File& existing, const DeviceInfo& current);

// Clears the way for writing `target`: a file already there goes to the bin. False, with the
// file left in place, when it cannot be moved or is a folder; the caller must not write then.
bool binBeforeReplacing (const juce::File& target);

enum class Replaced
{
    written,
    binRefused, // the file already there could not go to the bin: it is untouched, nothing written
    notWritten  // the write failed (a full disk, say): the file already there is untouched
};

// Writes `data` as `target` safely. A file already there goes to the bin only once the new data
// is complete on disk, so a failed write leaves it in place.
Replaced replaceKeepingInBin (const juce::File& target, const void* data, size_t size);

// The same for a file already complete and synced beside `target` (see PendingFile), put in place
// as `target`; its folder is not synced.
Replaced placeKeepingInBin (PendingFile& file, const juce::File& target);
} // namespace ReplacedFiles
