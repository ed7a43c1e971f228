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
        if (const char* previous = std::getenv ("XDG_DATA_HOME"))
            savedDataHome = previous;
        setenv ("HOME", home.get().getFullPathName().toRawUTF8(), 1);
        // The user's data (snapshots of the instruments) goes to the temporary home as well.
        setenv ("XDG_DATA_HOME", dataHome().getFullPathName().toRawUTF8(), 1);
        for (const auto* name : {"Documents", "Music", "Desktop", "Downloads"})
            (home / name).createDirectory();
    }

    ~TempHome()
    {
        if (savedHome.has_value())
            setenv ("HOME", savedHome->c_str(), 1);
        else
            unsetenv ("HOME");
        if (savedDataHome.has_value())
            setenv ("XDG_DATA_HOME", savedDataHome->c_str(), 1);
        else
            unsetenv ("XDG_DATA_HOME");
    }

    TempHome (const TempHome&) = delete;
    TempHome& operator= (const TempHome&) = delete;

    const juce::File& get() const { return home.get(); }
    juce::File dataHome() const { return home.get().getChildFile (".local/share"); }
    juce::File libraryFolder() const { return (home / "Documents").getChildFile ("Tessary"); }

private:
    TempFolder home;
    std::optional<std::string> savedHome;
    std::optional<std::string> savedDataHome;
};
