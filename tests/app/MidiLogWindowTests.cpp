// The application menu's MIDI Log window and "Pause Between Messages", in a running editor.
#include "TransferTestSupport.h"

#include "app/process/PluginProcessor.h"
#include "app/window/AppCommands.h"

namespace
{
// Builds on TransferTest, whose open() and halvorn unit these tests use, and adds access to the
// editor's application commands.
class MidiLogWindowTest : public TransferTest
{
protected:
    AppCommands& commands() { return editor().getAppCommands(); }

    // Renders each row as "direction: description", the form the assertions compare, for example
    // "sent: firmware version request".
    juce::StringArray shownMeanings()
    {
        juce::StringArray meanings;
        auto& view = commands().getMidiLogWindow()->getView();
        for (int row = 0; row < view.numRows(); ++row)
            meanings.add (MidiLog::formatDirection (view.rowAt (row).direction) + ": " +
                          MidiLog::describe (view.rowAt (row)));
        return meanings;
    }

    // Asks the instrument for everything again and waits until the list is in.
    void refreshDevice()
    {
        // Waiting for the simulated unit to go idle as well keeps late answers from reaching the
        // log after the caller has checked it.
        commands().appMenuItemChosen (AppCommands::refreshDevice);
        ASSERT_TRUE (harness->waitUntilReady());
        ASSERT_TRUE (halvorn->waitUntilIdle());
    }
};
} // namespace

TEST_F (MidiLogWindowTest, TheWindowRecordsWhileOpenAndPausesClearsAndCopies)
{
    auto& app = open();
    auto& log = MidiLog::shared();
    EXPECT_FALSE (log.isRecording()) << "nothing is recorded before the window opens";

    // Opening the window from the application menu starts recording in the shared log.
    commands().appMenuItemChosen (AppCommands::midiLog);
    auto* window = commands().getMidiLogWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (log.isRecording());
    auto& view = window->getView();

    refreshDevice();
    ASSERT_TRUE (app.pumpUntil ([&] { return shownMeanings().contains ("received: slot names part 1/1"); }));
    // The first row must be the firmware version request, the message sent first on refresh.
    EXPECT_EQ (shownMeanings()[0], "sent: firmware version request");
    EXPECT_TRUE (shownMeanings().contains ("received: firmware version"));
    EXPECT_TRUE (shownMeanings().contains ("sent: slot names request, slots 1-360"));

    // Pause: nothing more is recorded; Resume: the messages show again.
    view.getPauseButton().triggerClick();
    ASSERT_TRUE (app.pumpUntil ([&] { return view.isPaused(); }));
    EXPECT_EQ (view.getPauseButton().getButtonText(), "Resume");
    EXPECT_FALSE (log.isRecording());
    const auto before = view.numRows();
    const auto recordedBefore = log.end();
    refreshDevice();
    app.pump (300); // a few of the window's take-ups
    EXPECT_EQ (view.numRows(), before);
    EXPECT_EQ (log.end(), recordedBefore);

    view.getPauseButton().triggerClick();
    ASSERT_TRUE (app.pumpUntil ([&] { return !view.isPaused(); }));
    refreshDevice();
    ASSERT_TRUE (app.pumpUntil ([&] { return view.numRows() > before; }));

    // Copy All: every row as the command line prints it.
    view.getCopyButton().triggerClick();
    ASSERT_TRUE (app.pumpUntil ([&] { return app.status().startsWith ("MIDI log copied"); }));
    EXPECT_EQ (app.status(), "MIDI log copied - " + juce::String (view.numRows()) + " messages");
    EXPECT_EQ (view.getCountText(),
               "MIDI log copied - " + juce::String (view.numRows()) + " messages to the clipboard")
        << "said in the log's own window, where the click was";
    const auto copied =
        juce::StringArray::fromLines (juce::SystemClipboard::getTextFromClipboard().trimEnd());
    // Trailing whitespace is trimmed before the clipboard text is split, so there must be exactly
    // one line per row, each equal to formatLine of that row.
    ASSERT_EQ (copied.size(), view.numRows());
    for (int row = 0; row < view.numRows(); ++row)
        EXPECT_EQ (copied[row], MidiLog::formatLine (view.rowAt (row)));

    // After Clear, pressing Copy reports an empty log in both places instead of copying anything.
    view.getClearButton().triggerClick();
    ASSERT_TRUE (app.pumpUntil ([&] { return view.numRows() == 0; }));
    view.getCopyButton().triggerClick();
    ASSERT_TRUE (app.pumpUntil ([&] { return app.status() == "MIDI log is empty - nothing copied"; }));
    EXPECT_EQ (view.getCountText(), "Nothing to copy - the log is empty");

    // Closing stops recording; choosing the menu item again must return the same window pointer,
    // not a new window.
    window->closeButtonPressed();
    EXPECT_FALSE (window->isVisible());
    EXPECT_FALSE (log.isRecording()) << "a closed window records nothing";

    commands().appMenuItemChosen (AppCommands::midiLog);
    EXPECT_EQ (commands().getMidiLogWindow(), window) << "the same window opens again";
    EXPECT_TRUE (log.isRecording());
    window->closeButtonPressed();
}

TEST_F (MidiLogWindowTest, PauseBetweenMessagesIsASubMenuThatReachesTheDevice)
{
    auto& app = open();
    // Reads the Pause Between Messages submenu from the menu description and marks the ticked
    // entry with "* ", so each expected array shows which pause is chosen.
    const auto ticked = [this]
    {
        const auto menu = commands().describeAppMenu();
        const auto* pauses = findMenuEntry (menu, AppCommands::messagePause);
        juce::StringArray rows;
        for (const auto& entry : pauses->subMenu)
            rows.add ((entry.ticked ? "* " : "  ") + entry.text);
        return rows;
    };
    EXPECT_EQ (ticked(), juce::StringArray ({"* None", "  10 ms", "  20 ms", "  50 ms"}));

    struct Case
    {
        int item;
        int ms;
        const char* status;
        juce::StringArray rows;
    };
    // Each case differs from the one before it, and the last one leaves 10 ms chosen, which the
    // replug check below expects.
    const Case cases[] = {
        {AppCommands::messagePause20,
         20,
         "Messages go to the device 20 ms apart",
         {"  None", "  10 ms", "* 20 ms", "  50 ms"}},
        {AppCommands::messagePause50,
         50,
         "Messages go to the device 50 ms apart",
         {"  None", "  10 ms", "  20 ms", "* 50 ms"}},
        {AppCommands::noMessagePause,
         0,
         "Messages go to the device without a pause",
         {"* None", "  10 ms", "  20 ms", "  50 ms"}},
        {AppCommands::messagePause10,
         10,
         "Messages go to the device 10 ms apart",
         {"  None", "* 10 ms", "  20 ms", "  50 ms"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.status);
        commands().appMenuItemChosen (c.item);
        EXPECT_EQ (app.status(), c.status);
        EXPECT_EQ (app.processor().getSettings().getPauseBetweenMessagesMs(), c.ms);
        // Every choice must reach the status line, the saved setting and the connected device's
        // pause.
        EXPECT_EQ (harness->connection().getDevice().getMessagePauseMs(), c.ms);
        EXPECT_EQ (ticked(), c.rows);
    }

    // The setting holds when the instrument went away and came back.
    ports.unplug (halvorn);
    ASSERT_TRUE (
        app.tickUntil ([&] { return harness->connection().getDeviceState() == DeviceState::disconnected; }));
    ports.plug (halvorn);
    ASSERT_TRUE (app.waitUntilReady());
    EXPECT_EQ (harness->connection().getDevice().getMessagePauseMs(), 10);
}

// An interface that loses messages sent closer together than 50 ms: an upload fails without the
// pause and goes through with the menu's 50 ms.
TEST_F (MidiLogWindowTest, TheMenusPauseCarriesAnUploadThroughASlowInterface)
{
    auto& app = open();
    const auto preset = *halvorn->getPreset (3);
    ASSERT_GE (preset.size(), 2u);
    auto link = halvorn->getLink();
    link.minMessageGapMs = 50;
    halvorn->setLink (link);
    harness->connection().getDevice().setAnswerWaitMs (300);

    // Runs one upload of slot 3's preset on the device's transfer thread and pumps until it
    // finishes; counters are reset first so countTooSoon counts only this upload, and waitForStop
    // runs before the flags the thread writes go out of scope.
    const auto copySlot3To = [&] (int slot)
    {
        halvorn->resetCounters();
        std::atomic<bool> done{false}, stored{false};
        harness->connection().getDevice().startTransfer (
            [&] (juce::Thread& thread)
            {
                stored = harness->connection().getDevice().uploadPreset (preset, slot, thread);
                done = true;
            });
        EXPECT_TRUE (app.pumpUntil ([&] { return done.load(); }, 20000));
        harness->connection().getDevice().waitForStop();
        return stored.load();
    };

    // Without a pause the upload fails and some messages arrive too soon; after 50 ms is chosen,
    // the same upload succeeds, none arrive too soon, and slot 15 holds the preset.
    EXPECT_FALSE (copySlot3To (15));
    EXPECT_GT (halvorn->countTooSoon(), 0);
    commands().appMenuItemChosen (AppCommands::messagePause50);
    EXPECT_TRUE (copySlot3To (15));
    EXPECT_EQ (halvorn->countTooSoon(), 0);
    EXPECT_EQ (halvorn->getPreset (15), preset);
}
