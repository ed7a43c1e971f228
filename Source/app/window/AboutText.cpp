/*
 * Builds the About window's text from the build's version, its compile date reordered by
 * formatBuildDate, its compile time and the maker's notice.
 */
#include "app/window/AboutText.h"

#ifndef TESSARY_VERSION
#error "TESSARY_VERSION is set by the build"
#endif

juce::String formatBuildDate (const juce::String& compilerDate)
{
    // Only the compiler's fixed eleven-character shape is reordered.
    if (compilerDate.length() != 11)
        return compilerDate;

    // Month is taken from positions 0 to 2, day from 4 to 5 and year from 7 on; trim drops the
    // padding space of a one-digit day.
    return compilerDate.substring (4, 6).trim() + " " + compilerDate.substring (0, 3) + " " +
           compilerDate.substring (7);
}

juce::String buildDate()
{
    return formatBuildDate (__DATE__);
}

juce::String aboutText()
{
    return juce::String ("Version ") + TESSARY_VERSION + "\nCompiled at " + buildDate() + ", " + __TIME__ +
           "\n\n" +
           juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 Brannoc. All rights reserved.\n"
                                                 "Delva and Halvorn are trademarks of Brannoc."));
}
