/*
 * Builds file names inside folders and clears leftover temporary files, on top of juce::File.
 * childFile is the base that nonexistentSibling builds each candidate name with.
 * removeStaleTemporaryFiles reads the writer's process id out of each temporary file's name and
 * asks Processes whether that writer still runs.
 */
#include "core/platform/FolderFiles.h"

#include "core/platform/Processes.h"

namespace FolderFiles
{
namespace
{
// The process id in a temporary file's name (".tessary-PID-..."), or 0.
int writerOf (const juce::String& name)
{
    // For ".tessary-1234-x.tmp" this takes "1234-x.tmp", then "1234", giving 1234. A name without
    // the marker or digits yields 0, which isRunning reports as not running.
    return name.fromFirstOccurrenceOf (".tessary-", false, false)
        .upToFirstOccurrenceOf ("-", false, false)
        .getIntValue();
}
} // namespace

juce::File childFile (const juce::File& folder, const juce::String& fileName)
{
    // "./" makes getChildFile take the rest as a name below the folder whatever its first character.
    return folder.getChildFile ("./" + fileName.trimCharactersAtStart ("/"));
}

juce::File nonexistentSibling (const juce::File& file)
{
    if (!file.exists())
        return file;

    const auto folder = file.getParentDirectory();
    const auto extension = file.getFileExtension();
    auto stem = file.getFileNameWithoutExtension();
    int number = 2;

    const auto open = stem.lastIndexOfChar ('(');
    // "Song(3)" gives digits "3", so the search starts at 4 with stem "Song". "Song()" or
    // "Song(a)" keep their whole stem and start at 2.
    if (stem.endsWithChar (')') && open >= 0)
    {
        const auto digits = stem.substring (open + 1, stem.length() - 1);
        if (digits.isNotEmpty() && digits.containsOnly ("0123456789"))
        {
            number = digits.getIntValue() + 1;
            stem = stem.substring (0, open);
        }
    }

    for (;; ++number)
    {
        const auto candidate = childFile (folder, stem + "(" + juce::String (number) + ")" + extension);
        if (!candidate.exists())
            return candidate;
    }
}

int removeStaleTemporaryFiles (const juce::File& folder, juce::RelativeTime minAge)
{
    int removed = 0;
    const auto now = juce::Time::getCurrentTime();
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, ".tessary-*.tmp"))
    {
        const auto writerGone = !Processes::isRunning (writerOf (file.getFileName()));
        const auto old = now - file.getLastModificationTime() >= minAge;
        // A file goes when either its writer has ended or it is old enough.
        if ((writerGone || old) && file.deleteFile())
            ++removed;
    }
    return removed;
}

} // namespace FolderFiles
