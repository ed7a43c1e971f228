/*
 * Names a file held open by another program, as the tail of a failed write's status line.
 */
#include "core/library/FileInUse.h"

#include "core/platform/FileOps.h"

namespace FileInUse
{
juce::String whyNotWritten (const juce::File& file)
{
    if (file == juce::File() || !FileOps::isHeldOpen (file.getFullPathName().toStdString()))
        return {};
    return " - \"" + file.getFileName() + "\" is open in another program";
}
} // namespace FileInUse
