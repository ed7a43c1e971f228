#include "core/library/Bin.h"

#if JUCE_LINUX
#include <gio/gio.h>
#endif

namespace Bin
{
namespace
{
juce::String presetCount (int count)
{
    return juce::String (count) + (count == 1 ? " preset" : " presets");
}
} // namespace

bool moveToBin (const juce::File& file)
{
    if (file == juce::File())
        return false;

#if JUCE_LINUX
    // GIO follows the freedesktop trash rules: it makes the trash folders when they are missing
    // and writes the .trashinfo that lets the file manager put the file back. JUCE's own version
    // does neither.
    GFile* const gfile = g_file_new_for_path (file.getFullPathName().toRawUTF8());
    GError* error = nullptr;
    const auto moved = g_file_trash (gfile, nullptr, &error) != FALSE;

    if (error != nullptr)
    {
        juce::Logger::outputDebugString ("Couldn't move " + file.getFullPathName() + " to the bin: " +
                                         juce::String (juce::CharPointer_UTF8 (error->message)));
        g_error_free (error);
    }

    g_object_unref (gfile);
    return moved;
#else
    // JUCE counts a missing file as moved.
    return file.exists() && file.moveToTrash();
#endif
}

BinMove moveToBin (const juce::Array<juce::File>& files)
{
    BinMove result;

    for (const auto& file : files)
        (moveToBin (file) ? result.moved : result.notMoved).add (file);

    return result;
}

juce::String binStatusText (int moved, int notMoved)
{
    auto text = "Moved " + presetCount (moved) + " to Bin";

    if (notMoved > 0)
        text << " (" << notMoved << " couldn't be moved)";

    return text;
}
} // namespace Bin
