#pragma once

#include "core/device/DeviceClaims.h"
#include "core/settings/AppSettings.h"
#include "ui/TessaryLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The program's model object: owns the state that outlives the window, serialises it, and
// takes part in the process-wide registry that decides which instance drives which device.
class TessaryAudioProcessor : public juce::AudioProcessor
{
public:
    TessaryAudioProcessor();
    ~TessaryAudioProcessor() override;

    // The instrument this window drives, held against the other windows of the process.
    DeviceClaim& getDeviceClaim() { return deviceClaim; }
    const DeviceClaim& getDeviceClaim() const { return deviceClaim; }

    // What the user chose and what the program remembers (message thread only).
    AppSettings& getSettings() noexcept { return settings; }
    const AppSettings& getSettings() const noexcept { return settings; }

    TessaryLookAndFeel& getTessaryLookAndFeel() { return lookAndFeel; }

    // juce::AudioProcessor
    const juce::String getName() const override { return "Tessary"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    AppSettings settings;
    TessaryLookAndFeel lookAndFeel;
    DeviceClaim deviceClaim;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessaryAudioProcessor)
};
