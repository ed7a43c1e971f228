#include "core/library/PresetFileNames.h"

#include "core/library/LibraryOrder.h"
#include "core/library/PresetFiles.h"

namespace PresetFileNames
{
juce::String formatSlotPrefix (int slot)
{
    return slot >= 1 ? juce::String::formatted ("%03d_", slot) : juce::String();
}

juce::String slotPrefixOf (const juce::File& file, int numSlots)
{
    return TessaryData::getSlotPrefix (file, numSlots) >= 1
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

juce::String slotFallbackName (int slot)
{
    return "Slot " + juce::String (slot).paddedLeft ('0', 3);
}

juce::String downloadFileName (int slot, const juce::String& name, bool addPrefix)
{
    auto legal = juce::File::createLegalFileName (name.trimEnd());

    // ".", ".." and names of spaces would give hidden, odd or unusable files.
    if (legal.removeCharacters (".").trim().isEmpty())
        legal = slotFallbackName (slot);

    return (addPrefix ? juce::String::formatted ("%03d_", slot) : juce::String()) + legal + ".syx";
}
} // namespace PresetFileNames
