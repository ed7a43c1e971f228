// tessary-cli finds the instruments the window finds: Linux port names, the ports a probe in the
// window identified, and the labels the user gave, read from the window's settings file.
#include "cli/CliDevices.h"
#include "core/TempFolder.h"
#include "core/models/DeviceCatalog.h"
#include "core/settings/SavedState.h"
#include "sim/VirtualMidiPorts.h"

#include <gtest/gtest.h>

namespace
{
class CliDevicesTest : public ::testing::Test
{
protected:
    CliDevicesTest()
    {
        if (const char* previous = std::getenv ("XDG_CONFIG_HOME"))
            savedConfigHome = previous;
        setenv ("XDG_CONFIG_HOME", config.get().getFullPathName().toRawUTF8(), 1);
    }

    ~CliDevicesTest() override
    {
        if (savedConfigHome.has_value())
            setenv ("XDG_CONFIG_HOME", savedConfigHome->c_str(), 1);
        else
            unsetenv ("XDG_CONFIG_HOME");
    }

    void saveWindowState (std::initializer_list<SavedDevice> records)
    {
        juce::Array<SavedDevice> devices;
        for (const auto& record : records)
            devices.add (record);
        juce::XmlElement root ("TessaryState");
        SavedDevices::write (*root.createNewChildElement ("DeviceLabels"), devices);
        saveState (root);
    }

    // The window's settings, written by the class the window writes them with.
    static void saveWindowSettings (const AppSettings& window)
    {
        juce::XmlElement root ("TessaryState");
        window.writeTo (root);
        saveState (root);
    }

    // The settings file as the window leaves it: its state in JUCE's binary container, base64.
    static void saveState (const juce::XmlElement& root)
    {
        const auto text = root.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

        juce::MemoryOutputStream state;
        state.writeInt (0x21324356);
        state.writeInt (static_cast<int> (text.getNumBytesAsUTF8()) + 1);
        state << text;
        state.writeByte (0);

        juce::PropertiesFile settings (SavedState::settingsOptions());
        settings.setValue ("filterState", state.getMemoryBlock().toBase64Encoding());
        ASSERT_TRUE (settings.saveIfNeeded());
    }

    static juce::StringArray found()
    {
        juce::StringArray names;
        for (const auto& d : CliDevices::findPresent())
            names.add (d.info.name + "@" + d.info.stableId);
        return names;
    }

    TempFolder config;
    std::optional<std::string> savedConfigHome;
    VirtualMidiPorts ports{VirtualMidiPorts::PortNaming::alsaLike};
    ScopedMidiPortSystem installed{ports};
};
} // namespace

TEST_F (CliDevicesTest, FindsWhatTheWindowFindsWithTheUsersLabelsAndProbes)
{
    ports.addInstrument (SimulatedModel::halvorn());
    ports.addInstrument (SimulatedModel::delva(), "USB Interface");
    EXPECT_EQ (found(), juce::StringArray ({"Halvorn@20-0"})) << "without settings, ports named for a model";

    const auto delvaId = DeviceCatalog::getModels().back().info.modelId;
    saveWindowState ({{"20-0", "Studio", std::nullopt, "Halvorn MIDI 1"},
                      {"24-0", "", std::optional<uint8_t> (delvaId), "USB Interface MIDI 1"}});
    EXPECT_EQ (found(), juce::StringArray ({"Studio@20-0", "USB Interface MIDI 1@24-0"}));

    // The probed port answers as the Delva it was found to be.
    const auto present = CliDevices::findPresent();
    ASSERT_EQ (present.size(), 2u);
    auto device = CliDevices::open (present[1]);
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getInfo().modelId, delvaId);
    EXPECT_EQ (CliDevices::askFirmware (*device), "2.1.4");
}

TEST_F (CliDevicesTest, UsesTheLabelsAndProbesTheWindowsSettingsHold)
{
    ports.addInstrument (SimulatedModel::halvorn());
    ports.addInstrument (SimulatedModel::delva(), "USB Interface");
    const auto delvaId = DeviceCatalog::getModels().back().info.modelId;

    struct Case
    {
        const char* what;
        const char* label; // for the Halvorn's ports; empty: none
        bool probed;       // the interface's ports were found to be a Delva
        juce::StringArray expected;
    };
    const Case cases[] = {
        {"labelled and probed", "Studio", true, {"Studio@20-0", "USB Interface MIDI 1@24-0"}},
        {"label taken away again", "", true, {"Halvorn@20-0", "USB Interface MIDI 1@24-0"}},
        {"nothing saved about them", "", false, {"Halvorn@20-0"}},
    };
    for (const auto& c : cases)
    {
        AppSettings window;
        // Other settings beside them, as the window saves them all in one document.
        window.editorWidth = 1500;
        window.setVerifyDeviceWrites (false);
        window.setSnapshotRetention (7);
        window.setDeviceLabel ("20-0", "Studio", "Halvorn MIDI 1");
        window.setDeviceLabel ("20-0", c.label, "Halvorn MIDI 1");
        if (c.probed)
            window.getOrCreateSavedDevice ("24-0", "USB Interface MIDI 1").productId = delvaId;
        saveWindowSettings (window);

        EXPECT_EQ (found(), c.expected) << c.what;
        const auto read = SavedState::readSettings();
        EXPECT_EQ (read.getSnapshotRetention(), 7) << c.what;
        EXPECT_FALSE (read.getVerifyDeviceWrites()) << c.what;
    }
}

TEST_F (CliDevicesTest, WithoutASequencerItSaysSo)
{
    ports.addInstrument (SimulatedModel::halvorn());
    ports.setSequencerMissing (true);
    const auto choice = CliDevices::choose (CliDevices::findPresent(), {});
    EXPECT_EQ (choice.device, nullptr);
    EXPECT_EQ (choice.error, "MIDI unavailable - the ALSA sequencer is not loaded");
}
