#pragma once

#include "core/protocol/MidiLog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <functional>

// The MIDI log's face: the last messages sent and received in columns (time, direction, length,
// meaning, first bytes), with Pause, Clear and Copy All. While it follows the log it holds the log
// open and takes up new entries a few times a second. Message thread only.
class MidiLogView final : public juce::Component, private juce::ListBoxModel, private juce::Timer
{
public:
    explicit MidiLogView (MidiLog& logToShow = MidiLog::shared());
    ~MidiLogView() override;

    // Following starts recording and showing; the window follows while it is open.
    void startFollowing();
    void stopFollowing();
    bool isFollowing() const { return following; }

    // Pause: nothing more is recorded or shown until Resume; the rows stay.
    void setPaused (bool shouldPause);
    bool isPaused() const { return paused; }
    void clear();
    // Every row as the command line's --verbose prints it, one a line.
    juce::String allText() const;
    void copyAll();

    // Takes up what was recorded since the last call (the timer's work).
    void takeNewEntries();
    // Shows these instead of what the log holds (pictures of the window).
    void showEntries (const std::vector<MidiLogEntry>& entries);

    int numRows() const { return static_cast<int> (rows.size()); }
    const MidiLogEntry& rowAt (int index) const { return rows[static_cast<size_t> (index)]; }
    juce::Button& getPauseButton() { return pauseButton; }
    juce::Button& getClearButton() { return clearButton; }
    juce::Button& getCopyButton() { return copyButton; }
    // The line beside the title: how many messages, or what Copy All just did.
    const juce::String& getCountText() const { return countText; }

    // What the window reports (Copy All's outcome), for the main window's status line.
    std::function<void (const juce::String&)> onStatus;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int rowHeight = 22;

    // A button of the log's bar, drawn in the theme.
    class BarButton final : public juce::Button
    {
    public:
        explicit BarButton (const juce::String& buttonText);
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

private:
    int getNumRows() override { return numRows(); }
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void timerCallback() override { takeNewEntries(); }

    void append (const std::vector<MidiLogEntry>& entries);
    void setRecording (bool shouldRecord);
    void updateCount();
    juce::Rectangle<int> panelArea() const;

    MidiLog& log;
    std::deque<MidiLogEntry> rows;
    uint64_t cursor = 0;
    bool following = false;
    bool paused = false;
    bool recording = false;

    BarButton pauseButton{"Pause"};
    BarButton clearButton{"Clear"};
    BarButton copyButton{"Copy All"};
    juce::String countText;
    juce::ListBox list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLogView)
};

// The window "MIDI Log" of the application menu opens. Closing it only hides it and stops the
// recording; opening it again shows the rows kept.
class MidiLogWindow final : public juce::DocumentWindow
{
public:
    explicit MidiLogWindow (juce::LookAndFeel& windowLook);
    ~MidiLogWindow() override;

    // Shows the window in front and follows the log.
    void open();
    void closeButtonPressed() override;

    MidiLogView& getView() { return view; }

private:
    MidiLogView view;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLogWindow)
};
