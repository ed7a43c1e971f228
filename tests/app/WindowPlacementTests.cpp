// The standalone window starts where it was, unless its place can no longer be reached.
#include "app/window/WindowPlacement.h"

#include <gtest/gtest.h>

// Each case places a saved rectangle among display areas with a 60-pixel header. A window on the
// second display moves to x=920 when only the main display is left, so it ends at 1920. At
// x=-1180, only 100 pixels of header remain, so it moves to 0. At -1000, 280 pixels remain, so it
// stays. A window 3100 to 3900 wide overlaps the right display, so it moves to 3200-800=2400 and
// y=0. With no displays known, the rectangle is left as saved.
TEST (WindowPlacement, ASavedPlaceOffEveryScreenIsBroughtBack)
{
    using R = juce::Rectangle<int>;
    const R main{0, 0, 1920, 1040};
    const R right{1920, 0, 1280, 984};
    const juce::Array<R> both{main, right};
    const juce::Array<R> mainOnly{main};

    struct Case
    {
        const char* name;
        R saved;
        juce::Array<R> areas;
        R expected;
    };
    const Case cases[] = {
        {"on the main display", {100, 100, 1280, 780}, both, {100, 100, 1280, 780}},
        {"on the second display", {2000, 50, 1000, 700}, both, {2000, 50, 1000, 700}},
        {"second display unplugged", {2000, 50, 1000, 700}, mainOnly, {920, 50, 1000, 700}},
        {"mostly off the left edge, header still grabbable",
         {-1000, 100, 1280, 780},
         mainOnly,
         {-1000, 100, 1280, 780}},
        {"too little header left to grab", {-1180, 100, 1280, 780}, mainOnly, {0, 100, 1280, 780}},
        {"header above the top edge", {100, -50, 1280, 780}, mainOnly, {100, 0, 1280, 780}},
        {"larger than what is left", {2000, 0, 2560, 1400}, mainOnly, {0, 0, 1920, 1040}},
        {"header off both, goes to the display it overlaps",
         {3100, -200, 800, 600},
         both,
         {2400, 0, 800, 600}},
        {"no display known", {5000, 5000, 800, 600}, {}, {5000, 5000, 800, 600}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto placed = WindowPlacement::keepOnScreen (c.saved, c.areas, 60);
        EXPECT_EQ (placed, c.expected);

        // Wherever it lands, its header can be grabbed on some display.
        if (!c.areas.isEmpty())
        {
            // Uses the top 60 pixels, the same header height that is passed to keepOnScreen.
            const auto header = placed.withHeight (60);
            bool grabbable = false;
            for (const auto& area : c.areas)
                grabbable = grabbable || header.getIntersection (area).getWidth() >= 160;
            EXPECT_TRUE (grabbable);
        }
    }
}
