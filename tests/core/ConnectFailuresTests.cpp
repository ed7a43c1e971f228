// Failed opens counted per device and output, what is said of them, and when the automatic
// connection gives a device up.
#include "core/device/ConnectFailures.h"

#include <gtest/gtest.h>

namespace
{
// Only the name and the two ids are set; the cases below show that a change of stableId or of
// outputId starts the failure count again.
DeviceInfo device (const char* name, const char* stableId, const char* outputId)
{
    DeviceInfo info;
    info.name = name;
    info.stableId = stableId;
    info.outputId = outputId;
    return info;
}

// The first two share name and stableId but differ in output; the third is another device.
const auto halvorn = device ("Halvorn", "20-0", "20-0");
const auto halvornElsewhere = device ("Halvorn", "20-0", "20-1");
const auto delva = device ("Delva", "24-0", "24-0");
} // namespace

TEST (ConnectFailures, TwentyInARowOnOneDeviceAndOutputGiveItUp)
{
    // The number of failed opens in a row on one device and output at which that pair is given up.
    constexpr auto limit = ConnectFailures::failedOpenLimit;

    struct Case
    {
        const char* what;
        std::vector<std::pair<DeviceInfo, int>> failures; // device, failed opens in a row
        juce::String lastSaid;
        int count;
        bool halvornGivenUp;
    };
    // Each case feeds its failures in order and checks what the last failure said and the count
    // left afterwards.
    const Case cases[] = {
        {"one", {{halvorn, 1}}, "Couldn't connect to Halvorn", 1, false},
        {"one short of the limit", {{halvorn, limit - 1}}, "Couldn't connect to Halvorn", limit - 1, false},
        {"the limit",
         {{halvorn, limit}},
         "Can't reach Halvorn - try replugging it or restarting Tessary",
         limit,
         true},
        {"past the limit",
         {{halvorn, limit + 3}},
         "Can't reach Halvorn - try replugging it or restarting Tessary",
         limit + 3,
         true},
        {"another device starts the count again",
         {{halvorn, limit - 1}, {delva, 1}},
         "Couldn't connect to Delva",
         1,
         false},
        {"so does another output",
         {{halvorn, limit - 1}, {halvornElsewhere, 1}},
         "Couldn't connect to Halvorn",
         1,
         false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new object for each case, so no count carries over from one case to the next.
        ConnectFailures failures;
        juce::String said;
        for (const auto& [info, times] : c.failures)
            for (int i = 0; i < times; ++i)
                said = failures.recordFailedOpen (info);

        EXPECT_EQ (said, c.lastSaid);
        // The count covers only the current run: a failure on another device or output restarts it
        // at 1.
        EXPECT_EQ (failures.getFailedConnectCount(), c.count);
        EXPECT_EQ (failures.hasGivenUp (halvorn), c.halvornGivenUp);
        EXPECT_FALSE (failures.hasGivenUp (delva)) << "only the device that failed the most";
        EXPECT_FALSE (failures.hasGivenUp (halvornElsewhere)) << "only on the output that failed";

        // Clearing resets both the count and the given-up state.
        failures.clear();
        EXPECT_EQ (failures.getFailedConnectCount(), 0);
        EXPECT_FALSE (failures.hasGivenUp (halvorn));
    }
}
