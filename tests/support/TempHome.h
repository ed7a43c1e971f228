#pragma once

#include "core/TempFolder.h"

#include <cstdlib>
#include <optional>
#include <string>

// Points $HOME at a fresh temporary folder for its lifetime, so that the user's documents,
// music and desktop folders (and the "Tessary" library folder made there) are never the real
// ones. JUCE on Linux reads $HOME on every query.
class TempHome
{
public:
    TempHome()
    {
        if (const char* previous = std::getenv ("HOME"))
            savedHome = previous;
        setenv ("HOME", home.get().getFullPathName().toRawUTF8(), 1);
        for (const auto* name : {"Documents", "Music", "Desktop", "Downloads"})
            (home / name).createDirectory();
    }

    ~TempHome()
    {
        if (savedHome.has_value())
            setenv ("HOME", savedHome->c_str(), 1);
        else
            unsetenv ("HOME");
    }

    TempHome (const TempHome&) = delete;
    TempHome& operator= (const TempHome&) = delete;

    const juce::File& get() const { return home.get(); }
    juce::File libraryFolder() const { return (home / "Documents").getChildFile ("Tessary"); }

private:
    TempFolder home;
    std::optional<std::string> savedHome;
};
