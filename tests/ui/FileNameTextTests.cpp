#include "ui/FileNameText.h"

#include <gtest/gtest.h>

TEST (FileNameText, NamesThatAreNotUtf8AreShownAsLatin1AndTheRestUnchanged)
{
    struct Case
    {
        const char* bytes; // the name as it is on disk
        const char* shown; // UTF-8
    };
    const Case cases[] = {
        {"Warm Pad.syx", "Warm Pad.syx"},
        {"\xc3\x89t\xc3\xa9.syx", "\xc3\x89t\xc3\xa9.syx"},         // UTF-8 "Été": unchanged
        {"latin1-\xe9t\xe9.syx", "latin1-\xc3\xa9t\xc3\xa9.syx"},   // Latin-1 "été"
        {"mixed-\xc3\xa9-\xe9.syx", "mixed-\xc3\xa9-\xc3\xa9.syx"}, // UTF-8 and Latin-1 in one name
        {"cut-\xe2\x82.syx", "cut-\xc3\xa2\xc2\x82.syx"},           // a character cut short
        {"\xff\xfe.syx", "\xc3\xbf\xc3\xbe.syx"},                   // bytes that start nothing
    };

    for (const auto& c : cases)
    {
        // As the directory listing makes it: the bytes kept as they are.
        const juce::String name (juce::CharPointer_UTF8 (c.bytes));
        ASSERT_EQ (std::string (name.toRawUTF8()), std::string (c.bytes)) << "the bytes reach the file";
        EXPECT_EQ (FileNameText::readable (name), juce::String::fromUTF8 (c.shown)) << c.shown;
    }
}
