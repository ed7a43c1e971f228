#include "app/process/SettingsAutosave.h"

SettingsAutosave::SettingsAutosave (juce::AudioProcessor& processorToSave, juce::PropertiesFile& file,
                                    std::function<void()> before)
    : processor (processorToSave)
    , settings (file)
    , beforeSaving (std::move (before))
{
    startTimer (checkIntervalMs);
}

SettingsAutosave::~SettingsAutosave()
{
    stopTimer();
}

bool SettingsAutosave::saveNow()
{
    if (beforeSaving)
        beforeSaving();

    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // An unchanged value marks nothing for writing; a write that failed earlier is still pending.
    settings.setValue (stateKey, state.toBase64Encoding());
    return settings.saveIfNeeded();
}

void SettingsAutosave::timerCallback()
{
    saveNow();
}
