#pragma once

// What the benchmarks of whole transfers share: a temporary home, the processor and its editor in a
// window on the desktop connected to a simulated instrument, a thread for the device's own loops
// and a watch on the message thread.
#include "app/window/PluginEditor.h"
#include "sim/VirtualMidiPorts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace AppDriver
{
using Clock = std::chrono::steady_clock;

inline double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// CPU time the calling thread has used, in milliseconds.
inline double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) * 1e3 + static_cast<double> (now.tv_nsec) * 1e-6;
}

inline double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Points HOME and XDG_DATA_HOME at a fresh temporary folder for its lifetime, so that the library
// folder (~/Documents/Tessary), the saved settings and the snapshot store of the program under
// test are never the user's.
class TemporaryHome
{
public:
    TemporaryHome()
        : savedHome (variable ("HOME"))
        , savedDataHome (variable ("XDG_DATA_HOME"))
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", folder.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
        libraryFolder().createDirectory();
    }

    ~TemporaryHome()
    {
        restore ("HOME", savedHome);
        restore ("XDG_DATA_HOME", savedDataHome);
        folder.deleteRecursively();
    }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    const juce::File& get() const { return folder; }
    juce::File libraryFolder() const { return folder.getChildFile ("Documents").getChildFile ("Tessary"); }

private:
    static std::optional<std::string> variable (const char* name)
    {
        if (const char* value = std::getenv (name))
            return std::string (value);
        return std::nullopt;
    }

    static void restore (const char* name, const std::optional<std::string>& value)
    {
        if (value.has_value())
            setenv (name, value->c_str(), 1);
        else
            unsetenv (name);
    }

    std::optional<std::string> savedHome;
    std::optional<std::string> savedDataHome;
    juce::File folder{juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("tessary-bench-home-", "", false)};
};

// Runs a function on a thread of its own and waits for it: the device's own loops run off the
// message thread, as a job does.
class LoopThread final : public juce::Thread
{
public:
    explicit LoopThread (std::function<void (juce::Thread&)> bodyToRun)
        : juce::Thread ("bench loop")
        , body (std::move (bodyToRun))
    {
    }

    ~LoopThread() override { stopThread (3000); }

    // The time the body took in milliseconds; negative when it did not end within the timeout.
    double runAndWait (int timeoutMs)
    {
        if (!startThread() || !waitForThreadToExit (timeoutMs))
        {
            stopThread (3000);
            return -1.0;
        }
        return elapsedMs;
    }

    void run() override
    {
        const auto start = Clock::now();
        body (*this);
        elapsedMs = millisecondsSince (start);
    }

private:
    std::function<void (juce::Thread&)> body;
    double elapsedMs = 0.0;
};

// Milliseconds the calling thread has spent ready to run but waiting for a processor, from the
// kernel's scheduler statistics (0 where they are not kept).
inline double runQueueWaitMilliseconds()
{
    char text[128] = {};
    const auto fd = ::open ("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0.0;
    const auto length = ::read (fd, text, sizeof (text) - 1);
    ::close (fd);
    unsigned long long running = 0, waiting = 0;
    if (length <= 0 || std::sscanf (text, "%llu %llu", &running, &waiting) != 2)
        return 0.0;
    return static_cast<double> (waiting) * 1e-6;
}

// A 1 ms timer on the message thread: the longest gap between its callbacks is the longest the
// thread was kept from getting back to its queue, busy or not scheduled at all. The gap less the
// time the thread waited for a processor is the program's own share of it (working, or blocked on
// a file or a lock): on a loaded machine the gaps grow with the load, the own share does not.
// A click noted with noteClick() is measured apart: the longest gap within its first 250 ms is its
// own stretch (its handler, the messages it posts, the paint that shows it; a button's click and
// an alert's answer run a few turns of the loop after the press).
class BusyWatch final : private juce::Timer
{
public:
    struct Gap
    {
        double wall = 0.0; // milliseconds between two callbacks
        double own = 0.0;  // of which not spent waiting for a processor

        void keepLonger (const Gap& other)
        {
            wall = std::max (wall, other.wall);
            own = std::max (own, other.own);
        }
    };

    void start()
    {
        started = juce::Time::getMillisecondCounterHiRes();
        last = started;
        lastWait = runQueueWaitMilliseconds();
        longest = {};
        longestEnd = 0.0;
        clickAt = -1.0;
        click = {};
        startTimer (1);
    }

    // The longest gap since start, in milliseconds.
    double stop()
    {
        stopTimer();
        note (juce::Time::getMillisecondCounterHiRes());
        return longest.wall;
    }

    // Call just before doing what a user's click does.
    void noteClick() { clickAt = juce::Time::getMillisecondCounterHiRes(); }

    // When the longest gap ended, in milliseconds since start.
    double longestEndedAt() const { return longestEnd - started; }
    // The longest gaps (wall and own, each the longest of its kind) since start.
    Gap longestGap() const { return longest; }
    // The longest gap that overlapped the first 250 ms after the last noted click.
    double longestClickGap() const { return click.wall; }
    Gap longestClick() const { return click; }

private:
    void timerCallback() override { note (juce::Time::getMillisecondCounterHiRes()); }

    void note (double now)
    {
        const auto wait = runQueueWaitMilliseconds();
        const Gap gap{now - last, std::max (0.0, (now - last) - (wait - lastWait))};

        if (gap.wall > longest.wall)
            longestEnd = now;
        longest.keepLonger (gap);
        if (clickAt >= 0.0 && now >= clickAt && last <= clickAt + clickWindowMs)
            click.keepLonger (gap);
        last = now;
        lastWait = wait;
    }

    static constexpr double clickWindowMs = 250.0;
    double started = 0.0;
    double last = 0.0;
    double lastWait = 0.0;
    Gap longest;
    double longestEnd = 0.0;
    double clickAt = -1.0;
    Gap click;
};

// The processor and its editor in a window on the desktop, as the standalone program shows them.
// The editor keeps its own timer, so the connection is watched while transfers run, as in use.
class App
{
public:
    // `configure` sets up the processor before the editor is made (folders, options).
    explicit App (const std::function<void (TessaryAudioProcessor&)>& configure)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        processor = std::make_unique<TessaryAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        configure (*processor);

        editor.reset (static_cast<TessaryAudioProcessorEditor*> (processor->createEditor()));
        window.setSize (editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window.setVisible (true);
    }

    ~App()
    {
        window.removeChildComponent (editor.get());
        editor.reset();
        processor.reset();
    }

    App (const App&) = delete;
    App& operator= (const App&) = delete;

    TessaryAudioProcessor& getProcessor() { return *processor; }
    TessaryAudioProcessorEditor& getEditor() { return *editor; }
    MidiDevice& getDevice() { return editor->getConnection().getDevice(); }
    juce::String status() const { return editor->getStatusBar().getStatus(); }

    static void pump (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // Connected, firmware answered and the slot names loaded; false after a bounded number of ticks.
    bool waitUntilReady (VirtualMidiPorts& ports)
    {
        for (int tick = 0; tick < 200; ++tick)
        {
            auto& connection = editor->getConnection();
            if (connection.getDeviceState() == DeviceState::connected && !connection.isAwaitingFirmware() &&
                !connection.isNamesPending())
                return true;

            ports.waitUntilIdle();
            pump (1);
            editor->timerCallback();
        }
        return false;
    }

    // Until the Library pane lists the whole of its folder (a large one is read off the message
    // thread); false after timeoutMs.
    bool waitUntilLibraryRead (int timeoutMs)
    {
        return pumpUntil ([this] { return !editor->getLibrary().isReading(); }, timeoutMs);
    }

    // Waits for an alert with a button of this text and clicks it, as a user would; false when none
    // shows within timeoutMs. `beforeClick` runs just before the click.
    static bool pressAlertButton (const juce::String& text, int timeoutMs,
                                  const std::function<void()>& beforeClick = {})
    {
        juce::TextButton* found = nullptr;
        const auto shown = pumpUntil (
            [&]
            {
                auto* modal = juce::ModalComponentManager::getInstance();
                for (int i = 0; i < modal->getNumModalComponents(); ++i)
                    if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (i)))
                        for (auto* child : alert->getChildren())
                            if (auto* button = dynamic_cast<juce::TextButton*> (child);
                                button != nullptr && button->getButtonText() == text)
                                found = button;
                return found != nullptr;
            },
            timeoutMs);
        if (!shown)
            return false;
        if (beforeClick)
            beforeClick();
        found->triggerClick();
        return true;
    }

    // Runs the message loop until the condition holds; false after timeoutMs.
    static bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto end = Clock::now() + std::chrono::milliseconds (timeoutMs);
        while (!condition())
        {
            if (Clock::now() > end)
                return false;
            pump (1);
        }
        return true;
    }

private:
    std::unique_ptr<TessaryAudioProcessor> processor;
    juce::Component window;
    std::unique_ptr<TessaryAudioProcessorEditor> editor;
};
} // namespace AppDriver
