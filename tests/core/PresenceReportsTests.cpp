// What the status line says as instruments come and go, from the lists before and after.
#include "core/device/DeviceDiscovery.h"
#include "core/device/PresenceReports.h"

#include <gtest/gtest.h>

namespace
{
// Checks PresenceReports, which remembers a list of devices and, given a new list and the stable
// id of the device in use, returns one status line about what arrived or left. It also turns
// changes in MIDI availability into text. Devices are matched by stableId, not by name. One
// arrival or departure is named and several are counted. Arrivals are reported ahead of
// departures, and the device in use never counts. listed() builds device lists from id and name
// pairs.
std::vector<DeviceModel> listed (std::initializer_list<std::pair<const char*, const char*>> idsAndNames)
{
    std::vector<DeviceModel> devices;
    for (const auto& [id, name] : idsAndNames)
    {
        DeviceModel d;
        d.info.stableId = id;
        d.info.name = name;
        devices.push_back (d);
    }
    return devices;
}
} // namespace

TEST (PresenceReports, ArrivalsAndDeparturesByNameOrCount)
{
    struct Case
    {
        const char* what;
        std::vector<DeviceModel> before;
        std::vector<DeviceModel> after;
        const char* own;
        const char* expected;
    };
    const Case cases[] = {
        {"nothing changed", listed ({{"20-0", "Halvorn"}}), listed ({{"20-0", "Halvorn"}}), "20-0", ""},
        {"one plugged in", listed ({{"20-0", "Halvorn"}}), listed ({{"20-0", "Halvorn"}, {"24-0", "Delva"}}),
         "20-0", "Delva plugged in"},
        {"several plugged in", listed ({{"20-0", "Halvorn"}}),
         listed ({{"20-0", "Halvorn"}, {"24-0", "Delva 1"}, {"28-0", "Delva 2"}}), "20-0",
         "2 new devices plugged in"},
        {"one unplugged, by the name it was listed under",
         listed ({{"20-0", "Halvorn 1"}, {"24-0", "Halvorn 2"}}), listed ({{"20-0", "Halvorn"}}), "20-0",
         "Halvorn 2 unplugged"},
        {"several unplugged", listed ({{"20-0", "Halvorn"}, {"24-0", "Delva"}, {"28-0", "Studio"}}),
         listed ({{"20-0", "Halvorn"}}), "20-0", "2 devices unplugged"},
        {"arrivals are said before departures", listed ({{"20-0", "Halvorn"}, {"24-0", "Delva"}}),
         listed ({{"20-0", "Halvorn"}, {"28-0", "Studio"}}), "20-0", "Studio plugged in"},
        {"the device in use is not said to arrive", {}, listed ({{"20-0", "Halvorn"}}), "20-0", ""},
        {"nor to go", listed ({{"20-0", "Halvorn"}}), {}, "20-0", ""},
        {"with none in use every device counts", listed ({{"20-0", "Halvorn"}}), {}, "", "Halvorn unplugged"},
        {"a new name under a known id is no arrival", listed ({{"20-0", "Halvorn"}}),
         listed ({{"20-0", "Studio"}}), "", ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PresenceReports reports;
        reports.remember (c.before);
        // The second call with the same list must be silent, so changes() also takes the new list
        // as the one to compare against next time.
        EXPECT_EQ (reports.changes (c.after, c.own), c.expected);
        EXPECT_EQ (reports.changes (c.after, c.own), "") << "said once";
    }
}

TEST (PresenceReports, MidiGoingAwayIsSaidOnceEachTime)
{
    // The expected text comes from DeviceDiscovery itself, so the test follows whatever wording it
    // uses.
    const auto unavailable = DeviceDiscovery::unavailableText();
    const struct
    {
        bool available;
        juce::String expected;
    } steps[] = {{true, ""}, {false, unavailable}, {false, ""}, {true, ""}, {false, unavailable}};

    PresenceReports reports;
    for (size_t i = 0; i < std::size (steps); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (reports.midiAvailability (steps[i].available), steps[i].expected);
    }
}
