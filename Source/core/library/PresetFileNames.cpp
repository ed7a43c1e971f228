#include "core/library/PresetFileNames.h"

#include "core/library/LibraryOrder.h"
#include "core/library/PresetFiles.h"

namespace LibraryFiles
{
juce::String formatSlotPrefix (int slot)
{
    return slot >= 1 ? juce::String::formatted ("%03d_", slot) : juce::String();
}

juce::String slotPrefixOf (const juce::File& file, int numSlots)
{
    return LibraryOrder::getSlotPrefix (file, numSlots) >= 1
               ? file.getFileNameWithoutExtension().substring (0, 4)
               : juce::String();
}

bool isUsableFileName (const juce::String& legalName)
{
    const auto trimmed = legalName.trim();
    return trimmed.isNotEmpty() && !trimmed.containsOnly (".");
}

juce::String legalFileNameOr (const juce::String& name, const juce::String& fallback)
{
    const auto legal = juce::File::createLegalFileName (name);
    return isUsableFileName (legal) ? legal : fallback;
}
} // namespace LibraryFiles
