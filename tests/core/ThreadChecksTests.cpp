#include "DeviceOpsTestSupport.h"
#include "core/jobs/DeleteJob.h"
#include "core/panes/DevicePaneModel.h"
#include "core/threads/ThreadChecks.h"

#include <gtest/gtest.h>

#include <thread>

#ifndef NDEBUG
namespace
{
// A call from the wrong thread stops the program, so that the test making it fails there and then.
class ThreadChecksDeathTest : public ::testing::Test
{
protected:
    ThreadChecksDeathTest() { GTEST_FLAG_SET (death_test_style, "threadsafe"); }
    ~ThreadChecksDeathTest() override { ThreadChecks::forgetMessageThread(); }
};

TEST_F (ThreadChecksDeathTest, TheWindowsStateIsChangedOnlyOnTheMessageThread)
{
    DevicePaneModel model;
    ThreadChecks::markMessageThread();
    model.setSlots ({}); // on the message thread: fine

    EXPECT_DEATH (std::thread ([&model] { model.setSlots ({}); }).join(),
                  "DevicePaneModel::setSlots was called off the message thread");
}

TEST_F (ThreadChecksDeathTest, NothingIsCheckedBeforeTheAppMarksItsMessageThread)
{
    DevicePaneModel model;
    std::thread ([&model] { model.setSlots ({}); }).join();
    SUCCEED() << "the core's tests and the command line have no message thread";
}

using DeviceOps::DeviceOpsTest;
class JobThreadDeathTest : public DeviceOpsTest
{
protected:
    JobThreadDeathTest() { GTEST_FLAG_SET (death_test_style, "threadsafe"); }
    ~JobThreadDeathTest() override { ThreadChecks::forgetMessageThread(); }
};

TEST_F (JobThreadDeathTest, AJobRunsOnlyOnTheThreadItWasGiven)
{
    instrument->fillWithPresets (2);
    // The message thread runs a job meant for the transfer thread: the delete never starts.
    ThreadChecks::markMessageThread();
    struct Idle final : juce::Thread
    {
        Idle()
            : juce::Thread ("idle")
        {
        }
        void run() override {}
    } notTheCaller;
    const auto deleteOnTheWrongThread = [&]
    {
        JobContext context{*device, sink, prompts, notTheCaller};
        runDeleteJob (context, juce::Array<int>{1});
    };
    EXPECT_DEATH (deleteOnTheWrongThread(), "runDeleteJob was called off the transfer thread");
    EXPECT_TRUE (instrument->getPreset (1).has_value());
}
} // namespace
#endif
