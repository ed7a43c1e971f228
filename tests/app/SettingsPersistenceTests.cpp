// A settings change reaches the settings file when it is made: a crash or a killed process right
// after it loses nothing, and a file that cannot be written for a while is written once it can.
#include "app/process/SettingsAutosave.h"
#include "core/settings/SavedState.h"
#include "support/EditorHarness.h"

#include <gtest/gtest.h>

namespace
{
class SettingsPersistenceTest : public ::testing::Test
{
protected:
    SettingsPersistenceTest()
    {
        if (const char* previous = std::getenv ("XDG_CONFIG_HOME"))
            savedConfigHome = previous;
        setenv ("XDG_CONFIG_HOME", config.get().getFullPathName().toRawUTF8(), 1);
    }

    ~SettingsPersistenceTest() override
    {
        if (savedConfigHome.has_value())
            setenv ("XDG_CONFIG_HOME", savedConfigHome->c_str(), 1);
        else
            unsetenv ("XDG_CONFIG_HOME");
    }

    // What the next start reads from disk, as a fresh processor; null without a readable state.
    static std::unique_ptr<TessaryAudioProcessor> readByNextStart()
    {
        const auto file = SavedState::settingsFileInUse();
        if (!file.existsAsFile())
            return nullptr;
        juce::PropertiesFile settings (file, SavedState::settingsOptions());
        juce::MemoryBlock state;
        if (!state.fromBase64Encoding (settings.getValue (SettingsAutosave::stateKey)) ||
            state.getSize() == 0)
            return nullptr;
        auto processor = std::make_unique<TessaryAudioProcessor>();
        processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        return processor;
    }

    static bool nextStartSees (const std::function<bool (const TessaryAudioProcessor&)>& check)
    {
        const auto read = readByNextStart();
        return read != nullptr && check (*read);
    }

    TempHome home;
    TempFolder config;
    std::optional<std::string> savedConfigHome;
    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
};

juce::Button* slotPrefixToggle (TransferRail& rail)
{
    juce::Array<juce::Button*> buttons;
    for (auto* child : rail.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            buttons.add (button);
    return buttons[2];
}
} // namespace

TEST_F (SettingsPersistenceTest, AChangeIsOnDiskWithoutAnyQuit)
{
    EditorHarness app (ports);
    juce::PropertiesFile settings (SavedState::settingsOptions());
    SettingsAutosave autosave (app.processor(), settings);

    struct Case
    {
        const char* name;
        std::function<void()> change;
        std::function<bool (const TessaryAudioProcessor&)> saved;
    };
    const Case cases[] = {
        {"slot-number prefix", [&] { slotPrefixToggle (app.editor().getTransferRail())->triggerClick(); },
         [] (const TessaryAudioProcessor& p) { return p.getSettings().addSlotNumPrefix; }},
        {"verify device writes",
         [&] { app.editor().getAppCommands().appMenuItemChosen (AppCommands::verifyDeviceWrites); },
         [] (const TessaryAudioProcessor& p) { return !p.getSettings().getVerifyDeviceWrites(); }},
        {"window size", [&] { app.editor().setSize (1000, 700); },
         [] (const TessaryAudioProcessor& p)
         { return p.getSettings().editorWidth == 1000 && p.getSettings().editorHeight == 700; }},
        {"device label",
         [&] { app.processor().getSettings().setDeviceLabel ("20-0", "Studio", "Halvorn MIDI 1"); },
         [] (const TessaryAudioProcessor& p)
         {
             return p.getSettings().findSavedDevice ("20-0") != nullptr &&
                    p.getSettings().findSavedDevice ("20-0")->label == "Studio";
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_FALSE (nextStartSees (c.saved)) << "not yet the case before the change";
        c.change();
        // Nothing is closed or destroyed: this is the file a crash would leave behind.
        EXPECT_TRUE (app.pumpUntil ([&] { return nextStartSees (c.saved); }));
    }
}

TEST_F (SettingsPersistenceTest, AFileThatCannotBeWrittenIsWrittenOnceItCan)
{
    EditorHarness app (ports);
    juce::PropertiesFile settings (SavedState::settingsOptions());
    SettingsAutosave autosave (app.processor(), settings);
    ASSERT_TRUE (autosave.saveNow());

    // A folder in the file's place: every write fails.
    const auto file = SavedState::settingsFile();
    ASSERT_TRUE (file.deleteFile() && file.createDirectory());
    app.processor().getSettings().addSlotNumPrefix = true;
    EXPECT_FALSE (autosave.saveNow()) << "the failure is reported";
    EXPECT_EQ (readByNextStart(), nullptr);

    // Writable again: the change is written on a later check without being made again.
    ASSERT_TRUE (file.deleteRecursively());
    EXPECT_TRUE (app.pumpUntil (
        [&] { return nextStartSees ([] (const auto& p) { return p.getSettings().addSlotNumPrefix; }); }));
    EXPECT_TRUE (autosave.saveNow());
}
