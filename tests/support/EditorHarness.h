#pragma once

#include "TempHome.h"
#include "app/window/PluginEditor.h"
#include "sim/VirtualMidiPorts.h"

#include <functional>
#include <memory>

// Drives a real processor and editor the way a user would, against simulated instruments.
// The editor's timer is stopped: tests call tick() for deterministic, fast waits, and may
// start the real 250 ms timer with runRealTimer().
class EditorHarness
{
public:
    enum class Host
    {
        standalone,
        plugin
    };

    explicit EditorHarness (VirtualMidiPorts& ports, Host host = Host::standalone);
    ~EditorHarness();

    TessaryAudioProcessor& processor() { return *ownedProcessor; }
    TessaryAudioProcessorEditor& editor() { return *ownedEditor; }
    ConnectionManager& connection() { return ownedEditor->getConnection(); }

    // One timer tick, after letting the instruments answer and posted messages run.
    void tick (int count = 1);
    // Ticks until the condition holds; false after maxTicks.
    bool tickUntil (const std::function<bool()>& condition, int maxTicks = 60);
    // Runs the message loop (with the real timer if started) until the condition holds.
    bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000);
    void pump (int milliseconds = 5);
    void runRealTimer() { ownedEditor->startTimer (250); }

    // Connected, firmware answered and names loaded.
    bool waitUntilReady (int maxTicks = 60);

    juce::String status() { return ownedEditor->getStatusBar().getStatus(); }
    juce::StringArray deviceRowNames();
    juce::StringArray libraryRowNames();

    // File choosers never open in tests: each request is recorded and answered with what the test
    // queued (nothing, as if cancelled, when the queue is empty).
    void queueChosenFiles (const juce::Array<juce::File>& files) { chosenFiles.push_back (files); }
    const std::vector<Dialogs::ChooserRequest>& chooserRequests() const { return requests; }

    // The alert window currently shown modally, if any, and pressing one of its buttons.
    static juce::AlertWindow* findAlert();
    static bool pressAlertButton (const juce::String& text);

private:
    VirtualMidiPorts& ports;
    std::unique_ptr<TessaryAudioProcessor> ownedProcessor;
    std::unique_ptr<TessaryAudioProcessorEditor> ownedEditor;
    std::vector<juce::Array<juce::File>> chosenFiles;
    std::vector<Dialogs::ChooserRequest> requests;
};
