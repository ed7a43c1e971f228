// The user's application data folders of Windows: %APPDATA% (roams with the profile) for the
// settings, %LOCALAPPDATA% (stays on this machine) for the data. The variables are read first, as
// other Windows programs do, so that a test or a portable setup can move them; the shell's own
// folders are used when they are not set.
#include "core/platform/UserFolders.h"

namespace UserFolders
{
namespace
{
juce::File fromEnvironment (const char* variable, juce::File::SpecialLocationType fallback)
{
    const auto configured = juce::SystemStats::getEnvironmentVariable (variable, {});
    if (juce::File::isAbsolutePath (configured))
        return juce::File (configured);
    return juce::File::getSpecialLocation (fallback);
}
} // namespace

juce::File configHome()
{
    return fromEnvironment ("APPDATA", juce::File::userApplicationDataDirectory);
}

juce::File dataHome()
{
    return fromEnvironment ("LOCALAPPDATA", juce::File::windowsLocalAppData);
}
} // namespace UserFolders
