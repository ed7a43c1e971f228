#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// Keeps the settings file in step with the program's state while it runs, so that a change
// outlives a crash or a killed process, not only a clean quit. The state goes under the key the
// standalone wrapper reads it from at start. Message thread only.
class SettingsAutosave : private juce::Timer
{
public:
    static constexpr const char* stateKey = "filterState";
    // How often the state is compared with what was last written; a change is on disk this long
    // after it was made, at most.
    static constexpr int checkIntervalMs = 200;

    // `beforeSaving` brings state kept elsewhere (the window's position) into the processor.
    SettingsAutosave (juce::AudioProcessor& processor, juce::PropertiesFile& settings,
                      std::function<void()> beforeSaving = {});
    ~SettingsAutosave() override;

    // Writes the state if it changed since the last write; false while the file cannot be
    // written (the write is tried again on every check until it succeeds).
    bool saveNow();

private:
    void timerCallback() override;

    juce::AudioProcessor& processor;
    juce::PropertiesFile& settings;
    std::function<void()> beforeSaving;

    JUCE_DECLARE_NON_COPYABLE (SettingsAutosave)
};
