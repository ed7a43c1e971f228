/*
 * Shows a shared MidiLog as a live list and hosts it in a window of its own. MidiLogWindow::open
 * calls startFollowing, which turns recording on unless paused, reads whatever is already logged
 * and starts a 100 ms timer. closeButtonPressed calls stopFollowing, which takes the last entries
 * and turns recording off. takeNewEntries reads the log from the cursor and append adds entries to
 * rows, trimming the oldest beyond MidiLog::capacity. Pausing stops both reading and recording,
 * and resuming moves the cursor to the log's end. The view is its own list model, and the window
 * shows it as content it does not own.
 */
#include "app/logs/MidiLogWindow.h"

#include "ui/Theme.h"

namespace
{
constexpr int margin = 12;
constexpr int barHeight = 52;
constexpr int columnsHeight = 30;
constexpr int buttonWidth = 86;
constexpr int buttonHeight = 28;
constexpr int buttonGap = 8;
constexpr int takeUpEveryMs = 100;
constexpr float corner = 12.0f;

// Where each column starts in a row, and where the bytes column starts (it takes the rest).
struct Columns
{
    juce::Rectangle<int> time, direction, length, meaning, bytes;
};

// Header and rows both use this, so the captions line up with the cells. For a 1000-pixel row, 976
// pixels remain inside the margins. Time, direction and length take 96, 76 and 78, then an
// 18-pixel gap leaves 708. Meaning gets max(200, 354) = 354, and after a 10-pixel gap bytes takes
// the last 344.
Columns columnsFor (juce::Rectangle<int> row)
{
    row = row.reduced (margin, 0);
    Columns columns;
    columns.time = row.removeFromLeft (96);
    columns.direction = row.removeFromLeft (76);
    columns.length = row.removeFromLeft (78);
    row.removeFromLeft (18);
    columns.meaning = row.removeFromLeft (juce::jmax (200, row.getWidth() / 2));
    row.removeFromLeft (10);
    columns.bytes = row;
    return columns;
}

juce::Font textFont()
{
    return Theme::uiFont (13.5f);
}

juce::Font captionFont()
{
    return Theme::uiFont (12.5f, Theme::Weight::medium);
}
} // namespace

//==============================================================================
MidiLogView::BarButton::BarButton (const juce::String& buttonText)
    : juce::Button (buttonText)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void MidiLogView::BarButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat().reduced (0.5f);
    const auto accent = Theme::getAccent (*this);
    // A pressed button fills with the accent at 55%, a hovered one with a brighter bar colour. A
    // hovered button also gets an accent border, and a disabled one faint text.
    auto fill = Theme::topbar;
    if (down)
        fill = accent.withAlpha (0.55f);
    else if (highlighted)
        fill = Theme::topbar.brighter (0.15f);

    g.setColour (fill);
    g.fillRoundedRectangle (bounds, 7.0f);
    g.setColour (highlighted ? accent.withAlpha (0.8f) : Theme::line2);
    g.drawRoundedRectangle (bounds, 7.0f, 1.0f);

    g.setColour (isEnabled() ? Theme::text : Theme::faint);
    g.setFont (Theme::uiFont (13.5f, Theme::Weight::medium));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
}

//==============================================================================
MidiLogView::MidiLogView (MidiLog& logToShow)
    : log (logToShow)
{
    // The view is its own model and detaches itself in the destructor.
    list.setModel (this);
    list.setRowHeight (rowHeight);
    // Transparent, so the rounded panel painted behind the list shows through.
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (list);

    for (auto* button : {&pauseButton, &clearButton, &copyButton})
        addAndMakeVisible (*button);
    pauseButton.onClick = [this] { setPaused (!paused); };
    clearButton.onClick = [this] { clear(); };
    copyButton.onClick = [this] { copyAll(); };
    // Sets the count line to "0 messages" before anything is logged.
    updateCount();
}

MidiLogView::~MidiLogView()
{
    // Takes the last entries and turns recording off before the list loses its model.
    stopFollowing();
    list.setModel (nullptr);
}

void MidiLogView::setRecording (bool shouldRecord)
{
    // Acting only on a change keeps startRecording and stopRecording calls paired.
    if (shouldRecord == recording)
        return;
    recording = shouldRecord;
    if (recording)
        log.startRecording();
    else
        log.stopRecording();
}

void MidiLogView::startFollowing()
{
    if (following)
        return;
    following = true;
    // Recording starts only if the view is not paused, and entries already in the log are taken
    // before the first timer tick.
    setRecording (!paused);
    takeNewEntries();
    startTimer (takeUpEveryMs);
}

void MidiLogView::stopFollowing()
{
    if (!following)
        return;
    // The remaining entries are taken while still following, and only then are the timer and
    // recording stopped.
    takeNewEntries();
    following = false;
    stopTimer();
    setRecording (false);
}

void MidiLogView::setPaused (bool shouldPause)
{
    if (shouldPause == paused)
        return;
    // Entries up to the moment of pausing are taken now, since takeNewEntries reads nothing once
    // paused is set.
    if (shouldPause)
        takeNewEntries();
    paused = shouldPause;
    // Whatever others record meanwhile (a verbose command line in the same process) is not shown.
    if (!paused)
        cursor = log.end();
    // Recording needs both following and not paused: resuming while the window is closed leaves it
    // off.
    setRecording (following && !paused);
    pauseButton.setButtonText (paused ? "Resume" : "Pause");
    updateCount();
}

void MidiLogView::clear()
{
    rows.clear();
    // Moving the cursor to the end keeps the cleared entries from being read again.
    cursor = log.end();
    list.updateContent();
    updateCount();
    repaint();
}

juce::String MidiLogView::allText() const
{
    juce::String text;
    for (const auto& entry : rows)
        text << MidiLog::formatLine (entry) << "\n";
    return text;
}

void MidiLogView::copyAll()
{
    juce::SystemClipboard::copyTextToClipboard (allText());
    const auto copied = rows.size() == 1 ? juce::String ("MIDI log copied - 1 message")
                                         : "MIDI log copied - " + juce::String (rows.size()) + " messages";
    // Said in the window itself too, where the click was: the main window may be hidden behind it.
    // The count line shows it until the rows change.
    countText =
        rows.empty() ? juce::String ("Nothing to copy - the log is empty") : copied + " to the clipboard";
    // Only the top bar holding the count text is repainted.
    repaint (0, 0, getWidth(), barHeight);
    if (onStatus)
        onStatus (rows.empty() ? juce::String ("MIDI log is empty - nothing copied") : copied);
}

void MidiLogView::takeNewEntries()
{
    if (paused)
        return;
    const auto entries = log.readFrom (cursor);
    if (!entries.empty())
        append (entries);
}

void MidiLogView::showEntries (const std::vector<MidiLogEntry>& entries)
{
    rows.clear();
    append (entries);
}

void MidiLogView::append (const std::vector<MidiLogEntry>& entries)
{
    // A reader at the end keeps seeing the newest; one who scrolled up stays where they are.
    const auto* scrollBar = list.getVerticalScrollBar().isVisible() ? &list.getVerticalScrollBar() : nullptr;
    const auto atEnd =
        scrollBar == nullptr || scrollBar->getCurrentRangeStart() + scrollBar->getCurrentRangeSize() >=
                                    scrollBar->getMaximumRangeLimit() - 0.5;

    rows.insert (rows.end(), entries.begin(), entries.end());
    // The oldest rows are dropped until at most MidiLog::capacity remain.
    while (rows.size() > static_cast<size_t> (MidiLog::capacity))
        rows.pop_front();

    list.updateContent();
    // The list scrolls only if it was at the end before the append.
    if (atEnd && !rows.empty())
        list.scrollToEnsureRowIsOnscreen (numRows() - 1);
    updateCount();
    repaint();
}

void MidiLogView::updateCount()
{
    // Gives for example "1 message", "0 messages" or "3 messages - paused".
    countText = (rows.size() == 1 ? juce::String ("1 message") : juce::String (rows.size()) + " messages") +
                (paused ? " - paused" : "");
    repaint (0, 0, getWidth(), barHeight);
}

//==============================================================================
juce::Rectangle<int> MidiLogView::panelArea() const
{
    // The panel lies below the bar, inset by the margin on the sides and at the bottom.
    return getLocalBounds().withTrimmedTop (barHeight).reduced (margin, 0).withTrimmedBottom (margin);
}

void MidiLogView::resized()
{
    auto bar = getLocalBounds().removeFromTop (barHeight).reduced (margin, 0);
    bar = bar.withSizeKeepingCentre (bar.getWidth(), buttonHeight);
    // Placed from the right, so Copy is rightmost, then Clear, then Pause.
    for (auto* button : {&copyButton, &clearButton, &pauseButton})
    {
        button->setBounds (bar.removeFromRight (buttonWidth));
        bar.removeFromRight (buttonGap);
    }

    // The list sits inside the panel under the column header, 1 pixel in from each side and 6
    // above the bottom.
    list.setBounds (panelArea().withTrimmedTop (columnsHeight).reduced (1, 0).withTrimmedBottom (6));
}

void MidiLogView::paint (juce::Graphics& g)
{
    g.fillAll (Theme::bg);

    auto bar = getLocalBounds().removeFromTop (barHeight).reduced (margin, 0);
    g.setColour (Theme::text);
    g.setFont (Theme::uiFont (17.0f, Theme::Weight::semibold));
    const auto title = juce::String ("MIDI Log");
    g.drawText (title, bar.removeFromLeft (90), juce::Justification::centredLeft, false);
    g.setColour (paused ? Theme::warn : Theme::faint);
    g.setFont (Theme::uiFont (13.0f));
    // The count text stops before the three buttons and their gaps.
    g.drawText (countText, bar.withTrimmedRight (3 * (buttonWidth + buttonGap)),
                juce::Justification::centredLeft, true);

    const auto panel = panelArea().toFloat();
    g.setColour (Theme::panel);
    g.fillRoundedRectangle (panel, corner);
    {
        // Clipping to the rounded shape keeps the header's gradient inside the panel's corners.
        // The saved state restores the clip afterwards.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path shape;
        shape.addRoundedRectangle (panel, corner);
        g.reduceClipRegion (shape);
        const auto header = panel.withHeight (static_cast<float> (columnsHeight));
        g.setGradientFill (
            juce::ColourGradient::vertical (Theme::panel2, header.getY(), Theme::panel, header.getBottom()));
        g.fillRect (header);
        g.setColour (Theme::line);
        g.fillRect (header.withTop (header.getBottom() - 1.0f));
    }
    g.setColour (Theme::paneBorder);
    g.drawRoundedRectangle (panel.reduced (0.5f), corner, 0.5f);

    const auto columns = columnsFor (panelArea().removeFromTop (columnsHeight));
    g.setColour (Theme::faint);
    g.setFont (captionFont());
    g.drawText ("Time", columns.time, juce::Justification::centredLeft, false);
    g.drawText ("Direction", columns.direction, juce::Justification::centredLeft, false);
    g.drawText ("Length", columns.length, juce::Justification::centredRight, false);
    g.drawText ("Meaning", columns.meaning, juce::Justification::centredLeft, false);
    g.drawText ("First bytes", columns.bytes, juce::Justification::centredLeft, false);

    if (rows.empty())
    {
        g.setColour (Theme::faint);
        g.setFont (textFont());
        g.drawText (paused ? "Paused - nothing is recorded" : "Messages to and from the instrument show here",
                    list.getBounds(), juce::Justification::centred, true);
    }
}

void MidiLogView::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // Rows outside the current count draw nothing.
    if (row < 0 || row >= numRows())
        return;

    const auto& entry = rowAt (row);
    // Unselected odd rows are shaded to tell neighbouring rows apart.
    if (selected)
        g.fillAll (Theme::getSelection (*this));
    else if (row % 2 == 1)
        g.fillAll (Theme::rowHover);

    const auto received = entry.direction == MidiLogEntry::Direction::received;
    const auto columns = columnsFor ({0, 0, width, height});
    const auto meaning = MidiLog::describe (entry);

    g.setFont (Theme::monoFont (12.5f));
    g.setColour (Theme::dim);
    g.drawText (MidiLog::formatTime (entry.timeMs), columns.time, juce::Justification::centredLeft, false);

    // A note of the program's own: its line runs where a message's meaning and bytes go.
    if (entry.direction == MidiLogEntry::Direction::note)
    {
        g.setFont (textFont());
        g.drawText (MidiLog::formatDirection (entry.direction), columns.direction,
                    juce::Justification::centredLeft, false);
        g.setColour (Theme::warn);
        g.drawText (meaning, columns.meaning.getUnion (columns.bytes), juce::Justification::centredLeft,
                    true);
        return;
    }

    g.setFont (textFont());
    // Sent messages use a brightened accent, and received ones the plain text colour.
    g.setColour (received ? Theme::text : Theme::getAccent (*this).brighter (0.35f));
    g.drawText (MidiLog::formatDirection (entry.direction), columns.direction,
                juce::Justification::centredLeft, false);

    g.setColour (Theme::dim);
    g.drawText (juce::String (entry.length), columns.length, juce::Justification::centredRight, false);

    // A meaning ending in "wrong checksum" is drawn in the warning colour, and an empty meaning
    // shows "-".
    g.setColour (meaning.endsWith ("wrong checksum") ? Theme::warn : Theme::text);
    g.drawText (meaning.isNotEmpty() ? meaning : juce::String ("-"), columns.meaning,
                juce::Justification::centredLeft, true);

    g.setFont (Theme::monoFont (12.5f));
    g.setColour (Theme::faint);
    g.drawText (MidiLog::formatHex (entry), columns.bytes, juce::Justification::centredLeft, true);
}

//==============================================================================
MidiLogWindow::MidiLogWindow (juce::LookAndFeel& windowLook)
    : juce::DocumentWindow ("MIDI Log", Theme::bg,
                            juce::DocumentWindow::closeButton | juce::DocumentWindow::minimiseButton)
{
    // The look and feel is not owned, so the destructor sets it back to nullptr.
    setLookAndFeel (&windowLook);
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setResizeLimits (640, 260, 4000, 3000);
    // The view is a member, not owned by the window. The destructor clears the content before the
    // view is destroyed.
    setContentNonOwned (&view, false);
    centreWithSize (980, 520);
}

MidiLogWindow::~MidiLogWindow()
{
    clearContentComponent();
    setLookAndFeel (nullptr);
}

void MidiLogWindow::open()
{
    // Following begins before the window appears, so the list is current when shown.
    view.startFollowing();
    setVisible (true);
    toFront (true);
}

void MidiLogWindow::closeButtonPressed()
{
    // Closing only hides the window, and stopping the follow turns recording off while it is
    // hidden.
    view.stopFollowing();
    setVisible (false);
}
