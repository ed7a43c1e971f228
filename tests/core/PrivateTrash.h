#pragma once

#include "TempFolder.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

// GIO reads the user's home and data folders once, on first use, and keeps them for the life of
// the process. Registered as a global test environment, this points both into a private home
// before any test runs, so that no test ever fills the user's real bin. The variables themselves
// are put back at once for the tests that set $HOME on their own; the files a test moves to the
// bin must live inside `home()`, on the same file system as its trash.
class PrivateTrash : public ::testing::Environment
{
public:
    void SetUp() override
    {
        scratch = std::make_unique<TempFolder>();
        const auto data = dataFolder();

        const auto savedHome = saved ("HOME");
        const auto savedData = saved ("XDG_DATA_HOME");
        ::setenv ("HOME", home().getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_DATA_HOME", data.getFullPathName().toRawUTF8(), 1);

        pinned = juce::String (g_get_home_dir()) == home().getFullPathName() &&
                 juce::String (g_get_user_data_dir()) == data.getFullPathName();

        restore ("HOME", savedHome);
        restore ("XDG_DATA_HOME", savedData);
    }

    void TearDown() override { scratch.reset(); }

    // False when something asked GIO for these folders before the environment was set up.
    bool isPrivate() const { return pinned; }

    juce::File home() const { return scratch->get(); }
    juce::File dataFolder() const { return home().getChildFile ("data"); }
    juce::File trashFolder() const { return dataFolder().getChildFile ("Trash"); }

private:
    static std::optional<std::string> saved (const char* name)
    {
        const char* value = std::getenv (name);
        return value != nullptr ? std::optional<std::string> (value) : std::nullopt;
    }

    static void restore (const char* name, const std::optional<std::string>& value)
    {
        if (value.has_value())
            ::setenv (name, value->c_str(), 1);
        else
            ::unsetenv (name);
    }

    std::unique_ptr<TempFolder> scratch;
    bool pinned = false;
};
