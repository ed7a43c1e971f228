/*
 * Builds a real processor and editor for tests and drives them by hand. The processor is made as a
 * standalone or VST3 instance by setting JUCE's next-plugin type around its construction. The
 * editor's timer is stopped: tick waits for the virtual MIDI ports to go idle, runs the message
 * loop, then calls timerCallback itself. File choosers are replaced by a queue of prepared
 * answers, delivered later on the message loop.
 */
#include "EditorHarness.h"

EditorHarness::EditorHarness (VirtualMidiPorts& portsToUse, Host host)
    : ports (portsToUse)
{
    // The type is read when the processor is made, and it is reset right after, so later
    // processors in the run are not affected.
    juce::AudioProcessor::setTypeOfNextNewPlugin (host == Host::standalone
                                                      ? juce::AudioProcessor::wrapperType_Standalone
                                                      : juce::AudioProcessor::wrapperType_VST3);
    ownedProcessor = std::make_unique<TessaryAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    ownedEditor.reset (static_cast<TessaryAudioProcessorEditor*> (ownedProcessor->createEditor()));
    ownedEditor->stopTimer();
    connection().setIdlePollTicks (1);
    ownedEditor->getDialogs().setChooser (
        [this] (const Dialogs::ChooserRequest& request, Dialogs::ChosenCallback onChosen)
        {
            requests.push_back (request);
            juce::Array<juce::File> files;
            if (!chosenFiles.empty())
            {
                files = chosenFiles.front();
                chosenFiles.erase (chosenFiles.begin());
            }
            // Answered later, as a real chooser would be.
            juce::MessageManager::callAsync ([onChosen, files] { onChosen (files); });
        });
    pump();
}

EditorHarness::~EditorHarness()
{
    // The editor goes first, as a JUCE editor must be deleted before its processor.
    ownedEditor.reset();
    ownedProcessor.reset();
}

void EditorHarness::pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void EditorHarness::tick (int count)
{
    for (int i = 0; i < count; ++i)
    {
        // Waiting for the ports first lets the simulated instruments' answers arrive before the
        // tick reads them.
        ports.waitUntilIdle();
        pump (1);
        ownedEditor->timerCallback();
    }
}

bool EditorHarness::tickUntil (const std::function<bool()>& condition, int maxTicks)
{
    for (int i = 0; i < maxTicks; ++i)
    {
        if (condition())
            return true;
        tick();
    }
    // One last check after the final tick, so a condition that tick met still counts.
    return condition();
}

bool EditorHarness::pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    // The deadline is checked only between 10 ms pumps, so the wait can run a little past
    // timeoutMs.
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pump (10);
    }
    return true;
}

bool EditorHarness::waitUntilReady (int maxTicks)
{
    return tickUntil (
        [this]
        {
            auto& c = connection();
            return c.getDeviceState() == DeviceState::connected && !c.isAwaitingFirmware() &&
                   !c.isNamesPending();
        },
        maxTicks);
}

juce::StringArray EditorHarness::deviceRowNames()
{
    juce::StringArray names;
    for (const auto& slot : ownedEditor->getDevicePane().getDevice())
        names.add (slot.name);
    return names;
}

juce::StringArray EditorHarness::libraryRowNames()
{
    juce::StringArray names;
    for (const auto& preset : ownedEditor->getLibraryPane().getLibrary())
        names.add (preset.name);
    return names;
}

// Returns the first modal component that is an AlertWindow, or nullptr when none is shown.
juce::AlertWindow* EditorHarness::findAlert()
{
    auto* modal = juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal->getNumModalComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (i)))
            return alert;
    return nullptr;
}

bool EditorHarness::pressAlertButton (const juce::String& text)
{
    auto* alert = findAlert();
    if (alert == nullptr)
        return false;

    for (auto* child : alert->getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == text)
        {
            button->triggerClick();
            // Runs the loop briefly, so the click's result reaches its callback before returning.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            return true;
        }
    }
    return false;
}
