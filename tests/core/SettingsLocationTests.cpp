// The settings file lives in the XDG config folder's own Tessary folder; a file left in the older
// place is moved there once, and is never lost when that cannot be done.
#include "core/TempFolder.h"
#include "core/settings/SavedState.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
class SettingsLocationTest : public ::testing::Test
{
protected:
    SettingsLocationTest()
    {
        if (const char* previous = std::getenv ("XDG_CONFIG_HOME"))
            savedConfigHome = previous;
        setenv ("XDG_CONFIG_HOME", config.get().getFullPathName().toRawUTF8(), 1);
    }

    ~SettingsLocationTest() override
    {
        if (savedConfigHome.has_value())
            setenv ("XDG_CONFIG_HOME", savedConfigHome->c_str(), 1);
        else
            unsetenv ("XDG_CONFIG_HOME");
    }

    // A settings file as the window writes it (its state in JUCE's binary container, base64),
    // holding one labelled device.
    static void writeSettings (const juce::File& file, const juce::String& label)
    {
        juce::Array<SavedDevice> devices;
        devices.add ({"20-0", label, std::nullopt, "Halvorn MIDI 1"});
        juce::XmlElement root ("TessaryState");
        SavedDevices::write (*root.createNewChildElement ("DeviceLabels"), devices);
        const auto text = root.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

        juce::MemoryOutputStream state;
        state.writeInt (0x21324356);
        state.writeInt (static_cast<int> (text.getNumBytesAsUTF8()) + 1);
        state << text;
        state.writeByte (0);

        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        juce::PropertiesFile settings (file, SavedState::settingsOptions());
        settings.setValue ("filterState", state.getMemoryBlock().toBase64Encoding());
        ASSERT_TRUE (settings.saveIfNeeded());
    }

    static juce::String labelRead()
    {
        const auto devices = SavedState::readSettings().savedDevices;
        return devices.isEmpty() ? juce::String ("(none)") : devices.getFirst().label;
    }

    static juce::String contentOf (const juce::File& file)
    {
        return file.existsAsFile() ? file.loadFileAsString() : juce::String ("(missing)");
    }

    TempFolder config;
    std::optional<std::string> savedConfigHome;
};
} // namespace

TEST_F (SettingsLocationTest, TheFolderFollowsXdgConfigHome)
{
    EXPECT_EQ (SavedState::settingsFile(), config / "Tessary/Tessary.settings");
    EXPECT_EQ (SavedState::olderSettingsFile(), config / "Tessary.settings");

    // A relative value is not a valid XDG folder and is ignored.
    setenv ("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ (SavedState::settingsFile(), juce::File ("~/.config/Tessary/Tessary.settings"));
}

TEST_F (SettingsLocationTest, AnOlderFileIsMovedOnceAndNeverLost)
{
    struct Case
    {
        const char* name;
        bool older, newer, folderBlocked;
        SavedState::SettingsMove expected;
        const char* labelAfter;
        bool olderRemains;
    };
    using Move = SavedState::SettingsMove;
    const Case cases[] = {
        {"only the older file", true, false, false, Move::moved, "Old", false},
        {"both: the folder's file wins", true, true, false, Move::newerKept, "New", true},
        {"neither", false, false, false, Move::nothingToMove, "(none)", false},
        {"only the newer file", false, true, false, Move::nothingToMove, "New", false},
        // A plain file where the folder should go: the folder cannot be made.
        {"the folder cannot be made", true, false, true, Move::failed, "Old", true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        config.get().deleteRecursively();
        ASSERT_TRUE (config.get().createDirectory());

        const auto older = SavedState::olderSettingsFile();
        const auto newer = SavedState::settingsFile();
        if (c.older)
            writeSettings (older, "Old");
        if (c.newer)
            writeSettings (newer, "New");
        if (c.folderBlocked)
        {
            ASSERT_TRUE (SavedState::settingsFolder().replaceWithText ("in the way"));
        }
        const auto olderBefore = contentOf (older);

        EXPECT_EQ (SavedState::moveOlderSettings(), c.expected);
        EXPECT_EQ (labelRead(), c.labelAfter) << "what the next start and the command line read";
        EXPECT_EQ (older.existsAsFile(), c.olderRemains);
        if (c.olderRemains)
        {
            EXPECT_EQ (contentOf (older), olderBefore) << "left exactly as it was";
        }
        if (c.expected == Move::moved)
        {
            EXPECT_EQ (contentOf (newer), olderBefore) << "moved whole";
        }

        // Once moved (or once it could not be), a second start changes nothing.
        const auto inUse = SavedState::settingsFileInUse();
        EXPECT_NE (SavedState::moveOlderSettings(), Move::moved);
        EXPECT_EQ (SavedState::settingsFileInUse(), inUse);
        EXPECT_EQ (SavedState::settingsOptions().getDefaultFile(), inUse);
    }
}
