#include "core/library/PresetFileNames.h"

#include "core/library/LibraryOrder.h"
#include "core/library/PresetFiles.h"

namespace PresetFileNames
{
juce::String formatSlotPrefix (int slot)
{
    // %03d pads to at least three digits: slot 7 gives "007_", while slot 1000 gives "1000_".
    return slot >= 1 ? juce::String::formatted ("%03d_", slot) : juce::String();
}

juce::String slotPrefixOf (const juce::File& file, int numSlots)
{
    // Takes the first four characters, the length of the "NNN_" that formatSlotPrefix writes for
    // slots up to 999: "012_Pad.syx" gives "012_".
    return TessaryData::getSlotPrefix (file, numSlots) >= 1
               ? file.getFileNameWithoutExtension().substring (0, 4)
               : juce::String();
}

namespace
{
bool isReservedDeviceName (const juce::String& firstPart)
{
    static const juce::StringArray plain{"CON", "PRN", "AUX", "NUL"};
    const auto upper = firstPart.toUpperCase();

    if (plain.contains (upper))
        return true;

    // Only COM1-COM9 and LPT1-LPT9 match; "COM0" and "COM10" pass through unchanged.
    return upper.length() == 4 && (upper.startsWith ("COM") || upper.startsWith ("LPT")) &&
           upper.getLastCharacter() >= '1' && upper.getLastCharacter() <= '9';
}
} // namespace

juce::String legalFileName (const juce::String& name)
{
    auto legal = juce::File::createLegalFileName (name);

    juce::String printable;
    // Iterating a juce::String yields whole code points, so this drops characters below 32 and DEL
    // (127) without splitting multi-byte characters.
    for (const auto character : legal)
        if (character >= 32 && character != 127)
            printable << juce::String::charToString (character);

    legal = printable;
    // Trimming happens before the device check, so "aux. " first becomes "aux" and then "aux_".
    while (legal.endsWithChar ('.') || legal.endsWithChar (' '))
        legal = legal.dropLastCharacters (1);

    // Windows reads "AUX .txt" as AUX too.
    const auto dot = legal.indexOfChar ('.');
    // The first part is trimmed so the check still matches: "AUX .txt" gives the first part "AUX"
    // and the result "AUX_ .txt".
    const auto firstPart = (dot < 0 ? legal : legal.substring (0, dot)).trimEnd();

    if (isReservedDeviceName (firstPart))
        legal = firstPart + "_" + legal.substring (firstPart.length());

    return legal;
}

bool isUsableFileName (const juce::String& legalName)
{
    const auto trimmed = legalName.trim();
    return trimmed.isNotEmpty() && !trimmed.containsOnly (".");
}

juce::String legalFileNameOr (const juce::String& name, const juce::String& fallback)
{
    const auto legal = legalFileName (name);
    return isUsableFileName (legal) ? legal : fallback;
}

juce::String slotFallbackName (int slot)
{
    return "Slot " + juce::String (slot).paddedLeft ('0', 3);
}

juce::String downloadFileName (int slot, const juce::String& name, bool addPrefix)
{
    // Trailing white space goes first, so "Pad " and "Pad" give the same file name.
    auto legal = legalFileName (name.trimEnd());

    // ".", ".." and names of spaces would give hidden, odd or unusable files.
    if (legal.removeCharacters (".").trim().isEmpty())
        legal = slotFallbackName (slot);

    return (addPrefix ? juce::String::formatted ("%03d_", slot) : juce::String()) + legal + ".syx";
}
// "Pad.syx" with "Pad.syx" and "Pad(2).syx" taken gives "Pad(3).syx". The loop always ends because
// `taken` is finite.
juce::String untakenName (const juce::String& fileName, const juce::StringArray& taken)
{
    if (!taken.contains (fileName))
        return fileName;

    const auto stem = fileName.upToLastOccurrenceOf (".", false, false);
    const auto extension = fileName.fromLastOccurrenceOf (".", true, false);
    for (int number = 2;; ++number)
    {
        const auto candidate = stem + "(" + juce::String (number) + ")" + extension;
        if (!taken.contains (candidate))
            return candidate;
    }
}
} // namespace PresetFileNames
