#pragma once

#include "core/device/DeviceClaimant.h"
#include "core/settings/AppSettings.h"
#include "ui/TessaryLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The program's model object: owns the state that outlives the window (its settings are the
// processor's own members, which the window reads and writes directly), serialises it, and takes
// part in the process-wide registry that decides which instance drives which device.
class TessaryAudioProcessor : public juce::AudioProcessor, public AppSettings, public DeviceClaimant
{
public:
    // One entry of the registry: the instrument (its stable id) and the processor that holds it.
    struct DeviceClaim
    {
        juce::String deviceId;
        TessaryAudioProcessor* owner = nullptr;
    };

    // Shared by every processor of the process; deviceClaimsLock is held around every access.
    static juce::Array<DeviceClaim> deviceClaims;
    static juce::CriticalSection deviceClaimsLock;

    TessaryAudioProcessor();
    ~TessaryAudioProcessor() override;

    // DeviceClaimant: any thread.
    bool claimDevice (const juce::String& stableId) override;
    void releaseDevice() override;
    bool isDeviceClaimed (const juce::String& stableId) const override;
    juce::String getClaimedDeviceId() const override;

    // The settings alone, for the controllers that need nothing else of the processor.
    AppSettings& getSettings() noexcept { return *this; }
    const AppSettings& getSettings() const noexcept { return *this; }

    TessaryLookAndFeel& getTessaryLookAndFeel() { return lookAndFeel; }

    // The folder the last bank was exported to: the next export starts there. Saved with the state.
    juce::String lastBankExportFolder;

    // Every editor of this processor draws with it.
    TessaryLookAndFeel lookAndFeel;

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
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessaryAudioProcessor)
};
