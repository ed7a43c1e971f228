/*
 * Tests the device claims shared by every TessaryAudioProcessor: a non-empty device id has at most
 * one owner, each processor holds one claim at most, and a claim goes away on release or when its
 * processor is destroyed. The helper reads the static claim list under its lock to count the
 * entries a processor owns. A threaded test makes four processors claim and release in parallel,
 * then checks that the list holds no duplicate or empty id.
 */
#include "app/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Counts entries by owner pointer while holding deviceClaimsLock, since the list is static and
// shared by all processors.
int claimsOwnedBy (const TessaryAudioProcessor& processor)
{
    const juce::ScopedLock lock (TessaryAudioProcessor::deviceClaimsLock);
    int count = 0;
    for (const auto& claim : TessaryAudioProcessor::deviceClaims)
        count += claim.owner == &processor ? 1 : 0;
    return count;
}
} // namespace

TEST (DeviceClaims, OneOwnerPerDeviceAndOneDevicePerOwner)
{
    TessaryAudioProcessor first, second;

    // Claiming an empty id fails, a second claim of one's own device succeeds, and a device owned
    // by another processor cannot be taken.
    EXPECT_FALSE (first.claimDevice ({})) << "empty ids are never claimed";
    EXPECT_TRUE (first.claimDevice ("port-a"));
    EXPECT_TRUE (first.claimDevice ("port-a")) << "claiming one's own device again succeeds";
    EXPECT_FALSE (second.claimDevice ("port-a"));
    EXPECT_EQ (second.getClaimedDeviceId(), "");

    EXPECT_TRUE (second.isDeviceClaimed ("port-a"));
    EXPECT_FALSE (first.isDeviceClaimed ("port-a")) << "one's own claim is not someone else's";
    EXPECT_FALSE (first.isDeviceClaimed ({}));

    // Claiming port-b moves first's single claim there, which leaves port-a free for second.
    EXPECT_TRUE (first.claimDevice ("port-b"));
    EXPECT_EQ (first.getClaimedDeviceId(), "port-b");
    EXPECT_EQ (claimsOwnedBy (first), 1) << "a new claim replaces the old one";
    EXPECT_FALSE (second.isDeviceClaimed ("port-a"));
    EXPECT_TRUE (second.claimDevice ("port-a"));

    // Releasing twice is harmless, and it clears only the caller's claim.
    second.releaseDevice();
    second.releaseDevice();
    EXPECT_EQ (second.getClaimedDeviceId(), "");
    EXPECT_EQ (first.getClaimedDeviceId(), "port-b") << "releasing touches only one's own claim";
}

// Destroying the owner drops its claim, so the survivor can take the device afterwards.
TEST (DeviceClaims, AProcessorReleasesItsClaimWhenDestroyed)
{
    TessaryAudioProcessor survivor;
    {
        TessaryAudioProcessor owner;
        ASSERT_TRUE (owner.claimDevice ("port-c"));
        EXPECT_TRUE (survivor.isDeviceClaimed ("port-c"));
    }
    EXPECT_FALSE (survivor.isDeviceClaimed ("port-c"));
    EXPECT_TRUE (survivor.claimDevice ("port-c"));
    survivor.releaseDevice();
}

TEST (DeviceClaims, ProcessorsOnSeveralThreadsNeverShareADevice)
{
    // Four processors each run 2000 rounds on their own thread, cycling through the ids port-0,
    // port-1 and port-2 (i % 3) and releasing on every seventh round (i = 0, 7, 14 and so on).
    constexpr int rounds = 2000;
    TessaryAudioProcessor processors[4];
    std::atomic<int> violations{0};
    std::atomic<bool> go{false};

    std::vector<std::thread> threads;
    for (auto& processor : processors)
    {
        threads.emplace_back (
            [&]
            {
                // Every thread spins until go is set, so all four start claiming at about the same
                // moment.
                while (!go)
                    std::this_thread::yield();

                for (int i = 0; i < rounds; ++i)
                {
                    const auto id = "port-" + juce::String (i % 3);
                    // A claim that reports success while the processor's claimed id differs from
                    // the requested one counts as a violation.
                    if (processor.claimDevice (id) && processor.getClaimedDeviceId() != id)
                        ++violations;
                    if (i % 7 == 0)
                        processor.releaseDevice();
                }
            });
    }
    go = true;
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (violations.load(), 0);

    // After the joins, the lock is still taken so the list is read under the same rule its writers
    // follow. No id may appear twice or be empty, and only three distinct ids were ever used.
    const juce::ScopedLock lock (TessaryAudioProcessor::deviceClaimsLock);
    juce::StringArray ids;
    for (const auto& claim : TessaryAudioProcessor::deviceClaims)
    {
        EXPECT_FALSE (ids.contains (claim.deviceId)) << "two claims on " << claim.deviceId;
        EXPECT_FALSE (claim.deviceId.isEmpty());
        ids.add (claim.deviceId);
    }
    EXPECT_LE (ids.size(), 3);
}
