/*
 * Tests the connection pill and the capacity meter by rendering them to images and comparing
 * pixels. samePixels compares one rectangle of two renders, pixelsOfColour counts pixels near one
 * colour along the middle row, and model looks a device up in the catalogue by name. The pill
 * tests check the preferred width and the picture area; the meter tests check how the total is
 * clamped and how much of the bar is filled.
 */
#include "WidgetTestSupport.h"

#include "core/models/DeviceCatalog.h"
#include "ui/CapacityMeter.h"
#include "ui/ConnectionPill.h"

#include <gtest/gtest.h>

namespace
{
// Takes the first catalogue entry with exactly this name; an unknown name records a failure and
// returns a default DeviceInfo, so the test carries on and fails at its later checks too.
DeviceInfo model (const juce::String& name)
{
    for (const auto& m : DeviceCatalog::getModels())
        if (m.info.name == name)
            return m.info;

    ADD_FAILURE() << "no model " << name;
    return {};
}

// Stops at the first pixel that differs inside the area; pixels outside it are never compared.
bool samePixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// The number of pixels along the middle line that show the given colour.
int pixelsOfColour (const juce::Image& image, juce::Colour colour)
{
    auto count = 0;
    for (int x = 0; x < image.getWidth(); ++x)
    {
        const auto p = image.getPixelAt (x, image.getHeight() / 2);
        // A pixel counts when its alpha is above 200 and each channel is within 7 of the colour's:
        // against red 255, a pixel with red 250 counts, one with 247 does not.
        if (p.getAlpha() > 200 && std::abs (p.getRed() - colour.getRed()) < 8 &&
            std::abs (p.getGreen() - colour.getGreen()) < 8 && std::abs (p.getBlue() - colour.getBlue()) < 8)
            ++count;
    }
    return count;
}
} // namespace

TEST (ConnectionPill, PreferredWidthGrowsWithLongNamesAndFirmware)
{
    ConnectionPill pill;
    const auto base = pill.preferredWidth();

    pill.setDevice (model ("Halvorn"));
    EXPECT_EQ (pill.preferredWidth(), base) << "a short name fits the room kept for \"No Device\"";

    auto labelled = model ("Halvorn");
    labelled.name = "Halvorn (Studio B, left rack)";
    pill.setDevice (labelled);
    const auto longName = pill.preferredWidth();
    EXPECT_GT (longName, base);

    labelled.name += " and more";
    pill.setDevice (labelled);
    EXPECT_GT (pill.preferredWidth(), longName);

    ConnectionPill firmwarePill;
    firmwarePill.setFirmware (juce::String::repeatedString ("Firmware 1.4.2 ", 4));
    EXPECT_GT (firmwarePill.preferredWidth(), base);
}

TEST (ConnectionPill, ShowsTheCurrentModelsPictureEvenWhileDisconnected)
{
    auto picture = [] (const char* modelName, DeviceState state)
    {
        ConnectionPill pill;
        pill.setDevice (model (modelName));
        pill.setState (state);
        return WidgetTest::render (pill);
    };

    // The rectangle, in the pill's coordinates, that the picture tests compare; a pill with no
    // device gives the reference with no picture.
    const juce::Rectangle<int> pictureArea (9, 5, 58, 34);
    ConnectionPill none;
    const auto empty = WidgetTest::render (none);

    const auto halvornAway = picture ("Halvorn", DeviceState::disconnected);
    const auto delvaAway = picture ("Delva", DeviceState::disconnected);
    EXPECT_FALSE (samePixels (halvornAway, empty, pictureArea));
    EXPECT_FALSE (samePixels (halvornAway, delvaAway, pictureArea));

    // The picture is dimmed while disconnected.
    EXPECT_FALSE (samePixels (halvornAway, picture ("Halvorn", DeviceState::connected), pictureArea));

    // Switching the description back and forth ends with the first model's picture.
    ConnectionPill pill;
    pill.setDevice (model ("Delva"));
    pill.setDevice (model ("Halvorn"));
    // No setState call here, so the pill must render exactly like the disconnected Halvorn pill
    // over its whole bounds, not only in the picture area.
    EXPECT_TRUE (samePixels (WidgetTest::render (pill), halvornAway, pill.getLocalBounds()));
}

TEST (ConnectionPill, EveryModelsPictureIsAmongTheResources)
{
    const juce::Rectangle<int> pictureArea (9, 5, 58, 34);
    ConnectionPill none;
    const auto empty = WidgetTest::render (none);

    for (const auto& m : DeviceCatalog::getModels())
    {
        ConnectionPill pill;
        pill.setDevice (m.info);
        pill.setState (DeviceState::connected);
        EXPECT_FALSE (samePixels (WidgetTest::render (pill), empty, pictureArea)) << m.info.name;
    }
}

TEST (ConnectionPill, DrawsNoPictureForANumberNoResourceHas)
{
    const juce::Rectangle<int> pictureArea (9, 5, 58, 34);
    auto unknown = model ("Halvorn");
    // Only the picture number changes; the name and the rest of the description stay Halvorn's.
    unknown.picture = 7;
    ConnectionPill none;
    const auto empty = WidgetTest::render (none);

    // A known picture is dropped, not kept, when the description names an unknown one.
    ConnectionPill pill;
    pill.setDevice (model ("Halvorn"));
    pill.setState (DeviceState::connected);
    const auto known = WidgetTest::render (pill);
    // Asserted so the final check means something: the known picture must first be visible before
    // the unknown number clears it.
    ASSERT_FALSE (samePixels (known, empty, pictureArea));
    pill.setDevice (unknown);
    EXPECT_TRUE (samePixels (WidgetTest::render (pill), empty, pictureArea));
}

TEST (CapacityMeter, TotalIsNeverBelowOne)
{
    struct Case
    {
        int used, total, storedTotal;
    };
    // Each case gives used, the total passed in, and the total the meter keeps: 0 and -7 become 1,
    // other totals are kept, and used is kept as given even when it is above the total.
    const Case cases[] = {{5, 0, 1}, {3, -7, 1}, {0, 1, 1}, {118, 360, 360}};

    for (const auto& c : cases)
    {
        CapacityMeter meter;
        meter.setValues (c.used, c.total);
        EXPECT_EQ (meter.getUsed(), c.used);
        EXPECT_EQ (meter.getTotal(), c.storedTotal);
    }
}

TEST (CapacityMeter, BarFillFollowsTheClampedFraction)
{
    const auto accent = juce::Colours::red;
    auto filled = [accent] (int used, int total)
    {
        CapacityMeter meter;
        // A fixed size and one accent so renders with different values can be compared by pixel
        // count.
        meter.setSize (170, 27);
        meter.setColour (Theme::accentColourId, accent);
        meter.setValues (used, total);
        return pixelsOfColour (WidgetTest::render (meter), accent);
    };

    // The full bar's count is the reference for every other case; the assertion stops the test if
    // no accent pixel is found at all.
    const auto full = filled (1, 1);
    ASSERT_GT (full, 0);
    EXPECT_EQ (filled (5, 0), full) << "a total of 0 counts as 1: the bar is full";
    EXPECT_EQ (filled (9, 3), full) << "more used than total stays full";
    EXPECT_EQ (filled (0, 5), 0);
    // Half used must fill about half the full count, within 2 pixels: with a full count of 150
    // anything from 73 to 77 passes.
    EXPECT_NEAR (filled (1, 2), full / 2, 2);
}
