/*
 * Tests for the transfer rail and header widgets, driven the way a user would use them. Each rail
 * test shows a TransferRail in its own desktop window through WidgetTest::OnDesktop and sends
 * mouse events at the centres of its children. The helpers find those children by type among the
 * rail's direct children. The fixture counts the rail's upload and download callbacks and records
 * each slot-prefix report in order, so each test can check which callbacks fired and with what
 * values. The header tests build their components by hand and check focus, hit-testing and
 * painting.
 */
#include "WidgetTestSupport.h"

#include "ui/BrandHeaderComponent.h"
#include "ui/Buttons.h"
#include "ui/TransferRail.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
// Searches only the rail's direct children for an XferButton whose direction matches. If there is
// none it throws, so a test that uses it fails with an exception instead of touching a null
// reference.
XferButton& xferButton (TransferRail& rail, XferButton::Direction direction)
{
    for (auto* child : rail.getChildren())
        if (auto* button = dynamic_cast<XferButton*> (child);
            button != nullptr && button->getDirection() == direction)
            return *button;

    throw std::logic_error ("the rail has no such button");
}

// Returns the first direct child that casts to juce::ToggleButton, and throws if there is none.
juce::ToggleButton& slotToggle (TransferRail& rail)
{
    for (auto* child : rail.getChildren())
        if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child))
            return *toggle;

    throw std::logic_error ("the rail has no toggle");
}

// The WidgetTest mouse functions take positions in the coordinates of the component they are
// given, so the child's centre is mapped into the rail's space. For example, a 58x40 child at (10,
// 100) has its local centre at (29, 20), which becomes (39, 120) in the rail.
juce::Point<int> centreOf (TransferRail& rail, juce::Component& child)
{
    return rail.getLocalPoint (&child, child.getLocalBounds().getCentre());
}

// The rail is declared before the window, so the OnDesktop is built after it and destroyed first,
// taking the rail off the desktop while the rail still exists.
struct RailFixture : ::testing::Test
{
    RailFixture()
    {
        // The constructor body runs after both members are built, so the rail is already on the
        // desktop when it gets its size.
        rail.setSize (78, 560);
        rail.onUpload = [this] { ++uploads; };
        rail.onDownload = [this] { ++downloads; };
        // Keeps every reported value in the order it arrived, so a test can compare the whole
        // sequence.
        rail.onSlotPrefixChanged = [this] (bool on) { prefixChanges.add (on); };
    }

    TransferRail rail;
    WidgetTest::OnDesktop window{rail};
    int uploads = 0;
    int downloads = 0;
    juce::Array<bool> prefixChanges;
};
} // namespace

TEST_F (RailFixture, TransferButtonsFireOnlyWhileEnabled)
{
    struct Case
    {
        XferButton::Direction direction;
        bool enabled;
        int uploads, downloads;
    };
    // Each case sets the enabled state only of the button it clicks.
    const Case cases[] = {{XferButton::upload, true, 1, 0},
                          {XferButton::upload, false, 0, 0},
                          {XferButton::download, true, 0, 1},
                          {XferButton::download, false, 0, 0}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.direction) + (c.enabled ? " enabled" : " disabled"));
        // The fixture lives across all cases, so the counters must start at zero each time.
        uploads = downloads = 0;
        // The button that is not being tested stays enabled, so only the clicked button's state
        // differs between cases.
        rail.setUploadEnabled (c.direction == XferButton::upload ? c.enabled : true);
        rail.setDownloadEnabled (c.direction == XferButton::download ? c.enabled : true);

        auto& button = xferButton (rail, c.direction);
        WidgetTest::click (rail, centreOf (rail, button));
        // Moves the pointer away from the clicked button so its hover state does not carry into
        // the next case.
        WidgetTest::moveTo (rail, {2, 2});

        EXPECT_EQ (uploads, c.uploads);
        EXPECT_EQ (downloads, c.downloads);
    }
}

TEST_F (RailFixture, DisabledTransferButtonShowsNoHover)
{
    // An accent of pure red makes any hover colouring easy to find.
    window.lookAndFeel.setDeviceAccent (juce::Colours::red);
    // A pixel counts as accent when it is mostly opaque and its red is well above its green. Pure
    // red (255, 0) passes because 255 > 20, while mid grey (128, 128) fails because 128 > 276 is
    // false.
    auto hasAccent = [] (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto p = image.getPixelAt (x, y);
                    p.getAlpha() > 128 && p.getRed() > 2 * p.getGreen() + 20)
                    return true;
        return false;
    };

    auto& upload = xferButton (rail, XferButton::upload);
    auto& download = xferButton (rail, XferButton::download);
    // Only download is disabled, so the enabled upload button shows what a hover looks like.
    rail.setDownloadEnabled (false);

    WidgetTest::moveTo (rail, centreOf (rail, upload));
    EXPECT_EQ (upload.getState(), juce::Button::buttonOver);
    EXPECT_TRUE (hasAccent (WidgetTest::render (upload)));

    // Moving onto the disabled button has to leave it normal, and it also ends the hover on
    // upload.
    WidgetTest::moveTo (rail, centreOf (rail, download));
    EXPECT_EQ (download.getState(), juce::Button::buttonNormal);
    EXPECT_EQ (upload.getState(), juce::Button::buttonNormal);

    // A disabled button looks the same under the mouse as away from it.
    const auto under = WidgetTest::render (download);
    EXPECT_FALSE (hasAccent (under));
    WidgetTest::moveTo (rail, {2, 2});
    const auto away = WidgetTest::render (download);
    // ASSERT_EQ stops at the first differing pixel instead of reporting every one.
    for (int y = 0; y < under.getHeight(); ++y)
        for (int x = 0; x < under.getWidth(); ++x)
            ASSERT_EQ (under.getPixelAt (x, y), away.getPixelAt (x, y));
}

TEST_F (RailFixture, SlotToggleReportsClicksButNotSetSlotPrefix)
{
    // setSlotPrefix changes the value but must not call onSlotPrefixChanged. The message loop is
    // pumped for 20 ms so that any posted notification would have arrived before the check.
    rail.setSlotPrefix (true);
    EXPECT_TRUE (rail.getSlotPrefix());
    rail.setSlotPrefix (false);
    rail.setSlotPrefix (true);
    WidgetTest::pump (20);
    EXPECT_TRUE (prefixChanges.isEmpty()) << "setting the toggle at start-up is silent";

    auto& toggle = slotToggle (rail);
    // Each click flips the value and reports the new one, true to false and then back to true,
    // which gives the recorded {false, true}.
    WidgetTest::click (rail, centreOf (rail, toggle));
    EXPECT_FALSE (rail.getSlotPrefix());
    WidgetTest::click (rail, centreOf (rail, toggle));
    EXPECT_TRUE (rail.getSlotPrefix());

    EXPECT_EQ (prefixChanges, juce::Array<bool> ({false, true}));
}

TEST_F (RailFixture, ColumnIsCentredWithTheGrooveBandBetweenTheButtons)
{
    // The height differs from the fixture's 560, so these checks use the layout made for the new
    // size.
    rail.setSize (78, 600);
    const auto upload = xferButton (rail, XferButton::upload).getBounds();
    const auto download = xferButton (rail, XferButton::download).getBounds();
    const auto toggle = slotToggle (rail).getBounds();

    // The union spans from the top of upload to the bottom of the toggle, so its centre is the
    // centre of the whole column.
    const auto column = upload.getUnion (toggle);
    EXPECT_EQ (column.getCentre(), rail.getLocalBounds().getCentre());
    // Strict comparisons require a gap of at least one pixel between neighbours, top to bottom in
    // the order upload, download, toggle.
    EXPECT_LT (upload.getBottom(), download.getY());
    EXPECT_LT (download.getBottom(), toggle.getY());
    EXPECT_EQ (upload.getWidth(), toggle.getWidth());
}

TEST (HeaderButtons, FolderAndWindowButtonsNeverTakeKeyboardFocus)
{
    juce::Component host;
    host.setSize (300, 100);
    // The host accepts keyboard focus, so a button that took focus on a click would show up in the
    // checks below.
    host.setWantsKeyboardFocus (true);
    DirButton dir;
    WindowButton close (WindowButton::Type::close);
    MenuIconButton menu;
    host.addAndMakeVisible (dir);
    host.addAndMakeVisible (close);
    host.addAndMakeVisible (menu);
    dir.setTopLeftPosition (0, 0);
    close.setTopLeftPosition (220, 0);
    menu.setTopLeftPosition (250, 0);

    WidgetTest::OnDesktop window (host);
    int clicks = 0;
    // All three buttons share one counter, so the count shows how many clicks reached an onClick.
    for (auto* button : std::initializer_list<juce::Button*>{&dir, &close, &menu})
        button->onClick = [&clicks] { ++clicks; };

    WidgetTest::click (host, dir.getBounds().getCentre());
    WidgetTest::click (host, close.getBounds().getCentre());
    EXPECT_EQ (clicks, 2);
    EXPECT_FALSE (dir.hasKeyboardFocus (false));
    EXPECT_FALSE (close.hasKeyboardFocus (false));

    WidgetTest::click (host, menu.getBounds().getCentre());
    EXPECT_EQ (clicks, 3);
}

// The brand component covers the whole header, yet the hit test at (100, 30) must return the
// header itself. This means the brand does not claim that point.
TEST (BrandHeader, LetsClicksThroughToWhatIsBehindIt)
{
    juce::Component header;
    header.setSize (600, 60);
    header.setVisible (true);
    BrandHeaderComponent brand;
    brand.setBounds (header.getLocalBounds());
    header.addAndMakeVisible (brand);

    EXPECT_EQ (header.getComponentAt (100, 30), &header);
}

TEST (BrandHeader, WithoutALogoTheLibrarianLabelStaysWhereItWas)
{
    auto picture = [] (BrandHeaderComponent& brand)
    {
        brand.setSize (600, 60);
        return WidgetTest::render (brand);
    };
    BrandHeaderComponent withLogo;
    // Built with an empty juce::Image, unlike the default-constructed one above.
    BrandHeaderComponent withoutLogo{juce::Image()};
    const auto a = picture (withLogo);
    const auto b = picture (withoutLogo);

    // Records each row that has an opaque pixel at or right of fromX. The break moves on after the
    // first such pixel, so every row appears at most once and in ascending order.
    auto inkRows = [] (const juce::Image& image, int fromX)
    {
        juce::Array<int> rows;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = fromX; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 128)
                {
                    rows.add (y);
                    break;
                }
        return rows;
    };
    // Right of both the logo and the written-out name only the label has ink.
    const auto rightOfWordmark = 250;
    // Without this check, two empty lists would satisfy the equality below.
    EXPECT_FALSE (inkRows (a, rightOfWordmark).isEmpty());
    EXPECT_EQ (inkRows (a, rightOfWordmark), inkRows (b, rightOfWordmark));
}
