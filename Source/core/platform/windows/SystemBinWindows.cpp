// The Recycle Bin: JUCE deletes through the shell with undo allowed (FOF_ALLOWUNDO), which is what
// puts a file there. A drive without a Recycle Bin (a network share) deletes it for good, as
// Explorer does after asking; the shell is told not to ask.
#include "core/platform/SystemBin.h"

namespace SystemBin
{
bool moveToBin (const juce::File& file)
{
    // JUCE counts a missing file as moved.
    return file.exists() && file.moveToTrash() && !file.exists();
}
} // namespace SystemBin
