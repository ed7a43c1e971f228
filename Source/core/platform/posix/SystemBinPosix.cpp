// The freedesktop Trash, through GIO, on Linux; JUCE's bin elsewhere.
#include "core/platform/SystemBin.h"

#if JUCE_LINUX
#include <gio/gio.h>
#endif

namespace SystemBin
{
bool moveToBin (const juce::File& file)
{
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
} // namespace SystemBin
