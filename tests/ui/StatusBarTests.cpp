/*
 * Tests the status bar's Stop control, its hover feedback and its count texts, using direct mouse
 * events and rendered images. setProgress with non-empty text makes a Stop area, while an empty
 * text must disable Stop at once, even before a repaint. getStopArea is read after rendering,
 * because the tests only find it filled or emptied after a paint. stoppingPositions clicks the
 * whole middle row of the bar to measure how wide the clickable Stop is. The device state decides
 * whether the third count shows free slots or NO DEVICE.
 */
#include "WidgetTestSupport.h"

#include "ui/StatusBar.h"

#include <gtest/gtest.h>

namespace
{
// Installs a lasting onStop handler that counts presses, for tests that click one point rather
// than sweeping.
struct StopCounter
{
    explicit StopCounter (StatusBar& bar)
    {
        bar.onStop = [this] { ++count; };
    }

    int count = 0;
};

// Clicks every pixel along the bar's middle line and returns how many of them stopped.
int stoppingPositions (StatusBar& bar)
{
    // A local counter whose lambda captures it by reference, so the handler must be removed before
    // returning.
    auto stops = 0;
    bar.onStop = [&stops] { ++stops; };

    for (int x = 0; x < bar.getWidth(); ++x)
        bar.mouseDown (WidgetTest::eventAt (bar, {x, bar.getHeight() / 2}));

    // Cleared because the lambda refers to the local stops, which stops existing when the function
    // returns.
    bar.onStop = nullptr;
    return stops;
}
} // namespace

TEST (StatusBar, StopExistsOnlyWhileProgressIsShown)
{
    StatusBar bar;
    bar.setSize (900, 28);
    // Rendered first, so any Stop area comes from a paint and not from an unpainted bar.
    WidgetTest::render (bar);
    EXPECT_EQ (stoppingPositions (bar), 0) << "no transfer, no Stop";

    bar.setProgress ("3 out of 7 done");
    WidgetTest::render (bar);
    const auto stop = bar.getStopArea();
    ASSERT_FALSE (stop.isEmpty());
    // The number of stopping pixels must equal the Stop area's width, so no pixel outside Stop
    // triggers it and Stop has no holes.
    EXPECT_EQ (stoppingPositions (bar), stop.getWidth()) << "only the Stop control stops";

    StopCounter counter (bar);
    bar.mouseDown (WidgetTest::eventAt (bar, stop.getCentre()));
    EXPECT_EQ (counter.count, 1);

    // The transfer ends: a click where Stop was does nothing, even before the bar repaints.
    bar.setProgress ({});
    bar.mouseDown (WidgetTest::eventAt (bar, stop.getCentre()));
    EXPECT_EQ (counter.count, 1);

    WidgetTest::render (bar);
    // Only after this render does the Stop area read as empty.
    EXPECT_TRUE (bar.getStopArea().isEmpty());
    EXPECT_EQ (stoppingPositions (bar), 0);
}

// Stop is only clickable when there is room beside the progress text: a 60-times repeated message
// at 900 pixels, or the short text at 200 or 300 pixels, leaves none.
TEST (StatusBar, StopCannotBeHitWhenTheProgressTakesTheWholeTextArea)
{
    struct Case
    {
        int width;
        juce::String progress;
        bool stoppable;
    };
    const Case cases[] = {{900, "3 out of 7 done", true},
                          {900, juce::String::repeatedString ("117 out of 360 done ", 60), false},
                          {200, "3 out of 7 done", false},
                          {300, "3 out of 7 done", false}};

    for (const auto& c : cases)
    {
        // The progress is cut to 30 characters in the trace, so the repeated string does not flood
        // the failure output.
        SCOPED_TRACE (juce::String (c.width) + " " + c.progress.substring (0, 30));
        StatusBar bar;
        bar.setSize (c.width, 28);
        bar.setProgress (c.progress);
        WidgetTest::render (bar);

        EXPECT_EQ (stoppingPositions (bar) > 0, c.stoppable);
    }
}

TEST (StatusBar, HoverOverStopShowsThePointingHandAndTheTooltip)
{
    StatusBar bar;
    bar.setSize (900, 28);
    bar.setProgress ("12 out of 40 done");
    WidgetTest::render (bar);
    const auto stop = bar.getStopArea();
    // An image without hover, to compare the pixels that hover changes.
    const auto before = WidgetTest::render (bar);

    bar.mouseMove (WidgetTest::eventAt (bar, stop.getCentre()));
    EXPECT_EQ (bar.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    // A point inside the hover square but outside the Stop symbol.
    const juce::Point<int> ring (stop.getCentreX(), stop.getCentreY() - 7);
    EXPECT_NE (WidgetTest::render (bar).getPixelAt (ring.x, ring.y), before.getPixelAt (ring.x, ring.y))
        << "the hover square is drawn around Stop";

    EXPECT_EQ (bar.getTooltip(), "Stop the transfer");

    // A point 100 pixels right of Stop, at the bar's vertical middle (the bar is 28 high).
    bar.mouseMove (WidgetTest::eventAt (bar, {stop.getRight() + 100, 14}));
    EXPECT_EQ (bar.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    EXPECT_EQ (bar.getTooltip(), "") << "only the Stop control has a tooltip";

    bar.mouseMove (WidgetTest::eventAt (bar, stop.getCentre()));
    // Leaving the bar must drop the hover, the cursor and the square, even though the last move
    // was over Stop.
    bar.mouseExit (WidgetTest::eventAt (bar, {-1, -1}));
    EXPECT_EQ (bar.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    EXPECT_EQ (WidgetTest::render (bar).getPixelAt (ring.x, ring.y), before.getPixelAt (ring.x, ring.y));
}

// The first two counts pass through as LIB and DEV whatever the state; the third shows FREE only
// when connected, and 0 FREE still shows.
TEST (StatusBar, ThirdCountReadsNoDeviceUnlessConnected)
{
    struct Case
    {
        DeviceState state;
        int freeSlots;
        juce::String expected;
    };
    const Case cases[] = {{DeviceState::disconnected, 118, "NO DEVICE"},
                          {DeviceState::noResponse, 118, "NO DEVICE"},
                          {DeviceState::disconnected, 0, "NO DEVICE"},
                          {DeviceState::connected, 118, "118 FREE"},
                          {DeviceState::connected, 0, "0 FREE"}};

    for (const auto& c : cases)
    {
        StatusBar bar;
        bar.setDeviceState (c.state);
        bar.setCounts (3, 2, c.freeSlots);
        EXPECT_EQ (bar.getCountTexts(),
                   juce::StringArray (juce::String ("LIB 3"), juce::String ("DEV 2"), c.expected));
    }
}

TEST (StatusBar, FreeSlotsDoNotShowWithoutADevice)
{
    // Each picture is a fresh 900 by 28 bar with counts 1 and 1, so only the state and the free
    // count differ between two pictures.
    auto picture = [] (DeviceState state, int freeSlots)
    {
        StatusBar bar;
        bar.setSize (900, 28);
        bar.setDeviceState (state);
        bar.setCounts (1, 1, freeSlots);
        return WidgetTest::render (bar);
    };
    // Compares pixel by pixel over a's size; both pictures come from bars of the same size.
    auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    // Without a device, 5 and 300 free slots must look identical, so no trace of the number is
    // drawn.
    EXPECT_TRUE (same (picture (DeviceState::disconnected, 5), picture (DeviceState::disconnected, 300)));
    EXPECT_FALSE (same (picture (DeviceState::connected, 5), picture (DeviceState::connected, 300)));
}
