/*
 * Turns a name whose bytes are not valid UTF-8 into readable text. Each complete multi-byte UTF-8
 * character is kept, and every other byte is shown as the Latin-1 character of the same value;
 * names that are already valid pass through unchanged.
 */
#include "FileNameText.h"

namespace FileNameText
{
namespace
{
// The length of the UTF-8 character a lead byte starts, 0 for a byte that cannot start one.
int sequenceLength (unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xe0) == 0xc0)
        return 2;
    if ((lead & 0xf0) == 0xe0)
        return 3;
    if ((lead & 0xf8) == 0xf0)
        return 4;
    return 0;
}
} // namespace

juce::String readable (const juce::String& name)
{
    const auto* raw = name.toRawUTF8();
    const auto size = static_cast<int> (name.getNumBytesAsUTF8());
    // The common case returns early, with the name as it is.
    if (juce::CharPointer_UTF8::isValidString (raw, size))
        return name;

    juce::String shown;
    for (int i = 0; i < size;)
    {
        const auto lead = static_cast<unsigned char> (raw[i]);
        const auto length = sequenceLength (lead);
        // Only a complete, valid multi-byte sequence is copied whole; a truncated or broken one
        // falls through byte by byte, and a single byte below 0x80 maps to the same character
        // either way.
        if (length > 1 && i + length <= size && juce::CharPointer_UTF8::isValidString (raw + i, length))
        {
            shown += juce::String::fromUTF8 (raw + i, length);
            i += length;
        }
        else
        {
            // A byte of value 0xe9 followed by a plain letter is not a valid three-byte sequence,
            // so it becomes the character U+00E9.
            shown += juce::String::charToString (static_cast<juce::juce_wchar> (lead));
            ++i;
        }
    }
    return shown;
}
} // namespace FileNameText
