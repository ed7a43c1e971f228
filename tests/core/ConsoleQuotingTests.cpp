// The resume hint of the command line is pasted into a shell as it stands: every word must come
// back as it was, whatever quotes it holds.
#include "core/platform/Console.h"

#include <gtest/gtest.h>

#if !JUCE_WINDOWS
TEST (ConsoleQuoting, AWordComesBackWholeFromTheShell)
{
    const struct
    {
        const char* text;
        const char* quoted;
    } cases[] = {
        {"Halvorn", "'Halvorn'"},
        {"/home/me/Bob's Backup", "'/home/me/Bob'\\''s Backup'"},
        {"$HOME and `ls`", "'$HOME and `ls`'"},
        {"", "''"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (Console::quotedForShell (c.text), c.quoted) << c.text;

    // What sh makes of it is the word itself.
    const juce::String word = "/tmp/it's a \"test\" $x";
    juce::ChildProcess shell;
    ASSERT_TRUE (shell.start (juce::StringArray{"sh", "-c", "printf %s " + Console::quotedForShell (word)}));
    EXPECT_EQ (shell.readAllProcessOutput(), word);
}
#else
TEST (ConsoleQuoting, AWordComesBackWholeFromTheShell)
{
    EXPECT_EQ (Console::quotedForShell ("C:\\Users\\me\\Bob's Backup"), "\"C:\\Users\\me\\Bob's Backup\"");
    EXPECT_EQ (Console::quotedForShell ("Say \"hi\""), "\"Say \\\"hi\\\"\"");
}
#endif
