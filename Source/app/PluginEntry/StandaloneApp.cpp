// The standalone application around the plug-in. It is JUCE's own (the same window, settings and
// quit handling), and it also takes the preset files it is started with: they are offered for
// import in the window, or handed to the Tessary already running, which offers them there.
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "app/process/InstanceChannel.h"
#include "app/process/OpenedFiles.h"
#include "app/process/SettingsAutosave.h"
#include "app/window/PluginEditor.h"
#include "app/window/WindowPlacement.h"
#include "core/settings/SavedState.h"
#include "core/threads/ThreadChecks.h"
#include "platform/WindowRepaints.h"

namespace
{
// The window manager's close goes the way of Ctrl+Q: a running transfer is asked about first.
class TessaryFilterWindow : public juce::StandaloneFilterWindow
{
public:
    using juce::StandaloneFilterWindow::StandaloneFilterWindow;

    void closeButtonPressed() override
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    }
};

class TessaryStandaloneApp : public juce::JUCEApplication
{
public:
    TessaryStandaloneApp()
    {
        // A file the move leaves behind (it could not be moved) stays the one in use; the command
        // line reads the device labels from the same file.
        SavedState::moveOlderSettings();
        appProperties.setStorageParameters (SavedState::settingsOptions());
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }

    // JUCE's own hand-over to a running instance sends nothing on Linux and, on Windows, neither
    // the folder it was started in nor a confirmation; the instance channel carries the files
    // instead. Started without files, the program opens its own window.
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        ThreadChecks::markMessageThread();
        const auto arguments = getCommandLineParameterArray();
        const auto files = OpenedFiles::fromCommandLine (arguments, juce::File::getCurrentWorkingDirectory());

        // The demo keeps to itself: files opened in it never reach a real session, nor the reverse.
        const auto socket = InstanceChannel::socketFor (arguments.contains ("--demo") ? "demo" : "app");
        if (socket.has_value() && !files.isEmpty() && InstanceChannel::sendToRunning (*socket, files))
        {
            quit();
            return;
        }
        if (socket.has_value())
            channel = InstanceChannel::listen (
                *socket, [] (const juce::StringArray& paths)
                { juce::MessageManager::callAsync ([paths] { openFiles (paths, true); }); });

        mainWindow = std::make_unique<TessaryFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            appProperties.getUserSettings(), false);
        placeWindow();
        mainWindow->setVisible (true);
        repaints = WindowRepaints::keepFlowing (*mainWindow);
        if (auto* settings = appProperties.getUserSettings(); settings != nullptr && processor() != nullptr)
            autosave = std::make_unique<SettingsAutosave> (*processor(), *settings,
                                                           [this] { recordWindowPosition(); });

        // Once the window is up, so the question appears over it.
        if (!files.isEmpty())
            juce::MessageManager::callAsync ([files] { openFiles (files, false); });
    }

    void shutdown() override
    {
        if (autosave != nullptr)
            autosave->saveNow();
        autosave = nullptr;
        channel = nullptr;
        repaints = nullptr;
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        // An open question is cancelled first; the quit is asked again once it has gone.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100,
                                         []
                                         {
                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        }
        else if (!askEditorBeforeQuit())
        {
            quit();
        }
    }

private:
    // A running transfer is stopped only when the user says so; the quit follows once it ended.
    bool askEditorBeforeQuit()
    {
        auto* state = processor();
        auto* editor = state != nullptr
                           ? dynamic_cast<TessaryAudioProcessorEditor*> (state->getActiveEditor())
                           : nullptr;
        return editor != nullptr && editor->askBeforeQuit ([this] { quit(); });
    }

    TessaryAudioProcessor* processor() const
    {
        return mainWindow != nullptr ? dynamic_cast<TessaryAudioProcessor*> (mainWindow->getAudioProcessor())
                                     : nullptr;
    }

    // Where the window was, if that can still be reached; otherwise on a display that is there.
    void placeWindow()
    {
        auto* state = processor();
        if (state == nullptr)
            return;

        auto bounds = mainWindow->getBounds();
        if (state->getSettings().getWindowPosition().has_value())
            bounds.setPosition (*state->getSettings().getWindowPosition());
        mainWindow->setBounds (WindowPlacement::keepOnScreen (bounds, WindowPlacement::displayWorkAreas(),
                                                              StandaloneWindow::headerHeight));

        // It ended maximised: maximised again, and the maximise button restores what it had.
        if (const auto before = state->getSettings().getRestoreBounds())
            if (auto* editor = dynamic_cast<TessaryAudioProcessorEditor*> (state->getActiveEditor()))
                editor->getStandaloneWindow().maximiseFrom (WindowPlacement::keepOnScreen (
                    *before, WindowPlacement::displayWorkAreas(), StandaloneWindow::headerHeight));
    }

    void recordWindowPosition()
    {
        auto* state = processor();
        if (state != nullptr && mainWindow->isOnDesktop() && !mainWindow->isMinimised())
            state->getSettings().setWindowPosition (mainWindow->getPosition());
    }

    static void openFiles (const juce::StringArray& paths, bool fromAnotherStart)
    {
        auto* app = dynamic_cast<TessaryStandaloneApp*> (juce::JUCEApplicationBase::getInstance());
        if (app == nullptr || app->mainWindow == nullptr)
            return;

        auto& window = *app->mainWindow;
        if (fromAnotherStart)
        {
            window.setMinimised (false);
            window.toFront (true);
        }

        auto* editor =
            dynamic_cast<TessaryAudioProcessorEditor*> (window.getAudioProcessor()->getActiveEditor());
        if (editor == nullptr)
            return;

        auto& importExport = editor->getImportExport();
        OpenedFiles::offerForImport (
            {*editor->getLibraryPane().getLibraryModel(), *editor, editor->getDialogs(),
             [&importExport] (const juce::StringArray& chosen) { importExport.importDroppedFiles (chosen); }},
            paths);
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<InstanceChannel> channel;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<WindowRepaints::Keeper> repaints;
    std::unique_ptr<SettingsAutosave> autosave;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new TessaryStandaloneApp();
}
