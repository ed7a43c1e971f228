#include "core/library/FileChooserFolder.h"

juce::File fileChooserStartFolder (const juce::String& remembered, const juce::File& fallback)
{
    // A relative path would be taken against the working folder, which means nothing to the user.
    if (juce::File::isAbsolutePath (remembered) && juce::File (remembered).isDirectory())
        return juce::File (remembered);

    if (fallback.isDirectory())
        return fallback;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

namespace FileChooserFolder
{
juce::File withPresetExtension (const juce::File& chosen)
{
    return chosen.hasFileExtension ("syx") ? chosen : chosen.withFileExtension ("syx");
}

SaveTarget saveTargetFor (const juce::File& chosen)
{
    const auto file = withPresetExtension (chosen);
    return {file, file != chosen && file.exists()};
}
} // namespace FileChooserFolder
