// The XDG base directories.
#include "core/platform/UserFolders.h"

namespace UserFolders
{
namespace
{
juce::File fromEnvironment (const char* variable, const char* fallbackInHome)
{
    const auto configured = juce::SystemStats::getEnvironmentVariable (variable, {});
    // An unset, empty or relative value is not used.
    if (juce::File::isAbsolutePath (configured))
        return juce::File (configured);
    // Without a usable value, for example an unset XDG_DATA_HOME, this gives ~/.local/share.
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (fallbackInHome);
}
} // namespace

juce::File configHome()
{
    return fromEnvironment ("XDG_CONFIG_HOME", ".config");
}

juce::File dataHome()
{
    return fromEnvironment ("XDG_DATA_HOME", ".local/share");
}
} // namespace UserFolders
