// Writes tessary-cli's manual page and bash completion from the command table, at build time.
// Usage: tessary-cli-docs MANPAGE COMPLETION
#include "cli/CliHelp.h"

#include <cstdio>

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::fputs ("usage: tessary-cli-docs MANPAGE COMPLETION\n", stderr);
        return 2;
    }

    const std::pair<const char*, juce::String> outputs[] = {{argv[1], manPage (TESSARY_VERSION)},
                                                            {argv[2], bashCompletion()}};
    for (const auto& [path, text] : outputs)
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        if (!file.replaceWithText (text, false, false, "\n"))
        {
            std::fprintf (stderr, "tessary-cli-docs: could not write %s\n",
                          file.getFullPathName().toRawUTF8());
            return 1;
        }
    }
    return 0;
}
