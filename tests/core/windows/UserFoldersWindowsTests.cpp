// Where the program keeps its settings and data on Windows.
#include "core/TempFolder.h"
#include "core/history/SnapshotStore.h"
#include "core/platform/UserFolders.h"
#include "core/settings/SavedState.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
// Sets an environment variable for one test and puts the old value back.
class ScopedVariable
{
public:
    ScopedVariable (const char* nameToSet, const juce::String& value)
        : name (nameToSet)
    {
        // The old value is recorded before any change. An empty optional means the variable was
        // unset, so the destructor unsets it again instead of setting it empty.
        if (const char* previous = std::getenv (name))
            saved = previous;
        // An empty value removes the variable rather than setting it to an empty string, which is
        // how the unset test is built.
        if (value.isEmpty())
            unsetenv (name);
        else
            setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedVariable()
    {
        if (saved.has_value())
            setenv (name, saved->c_str(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::optional<std::string> saved;
};
} // namespace

TEST (UserFoldersWindows, SettingsInAppDataAndDataInLocalAppData)
{
    TempFolder roaming, local;
    // The two objects are destroyed in reverse order, so LOCALAPPDATA is restored first and
    // APPDATA second.
    const ScopedVariable appData ("APPDATA", roaming.get().getFullPathName());
    const ScopedVariable localAppData ("LOCALAPPDATA", local.get().getFullPathName());

    EXPECT_EQ (UserFolders::configHome(), roaming.get());
    EXPECT_EQ (UserFolders::dataHome(), local.get());
    // Settings are kept under the roaming folder and snapshots under the local one, each in a
    // Tessary subfolder.
    EXPECT_EQ (SavedState::settingsFile(), roaming / "Tessary\\Tessary.settings");
    EXPECT_EQ (SnapshotStore::defaultRoot(), local / "Tessary\\snapshots");
}

TEST (UserFoldersWindows, TheShellsFoldersWhenTheVariablesAreUnset)
{
    const ScopedVariable appData ("APPDATA", {});
    const ScopedVariable localAppData ("LOCALAPPDATA", {});

    EXPECT_EQ (UserFolders::configHome(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
    EXPECT_EQ (UserFolders::dataHome(), juce::File::getSpecialLocation (juce::File::windowsLocalAppData));
    EXPECT_NE (UserFolders::configHome(), UserFolders::dataHome()) << "roaming and local data are apart";
    // configHome must be an existing folder even when the variable is unset.
    EXPECT_TRUE (UserFolders::configHome().isDirectory());
}

TEST (UserFoldersWindows, ARelativeVariableIsNotTaken)
{
    // A relative path is rejected, and the shell's roaming folder is used instead.
    const ScopedVariable appData ("APPDATA", "relative\\folder");
    EXPECT_EQ (UserFolders::configHome(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}
