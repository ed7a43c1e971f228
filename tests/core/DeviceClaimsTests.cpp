/*
 * Exercises the device-claim registry. Each DeviceClaim holder registers with a shared
 * DeviceClaims and may own at most one device id at a time, and each id may have at most one
 * owner. The tests cover claiming, re-claiming, switching, repeated release and release on
 * destruction. They also make claims from several threads at once, and after each scenario they
 * inspect the registry's all() listing.
 */
#include "core/device/DeviceClaims.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace
{
// Counts the registry entries whose owner pointer is this holder; any result above 1 would mean a
// switch left the old claim behind.
int claimsOwnedBy (const DeviceClaims& registry, const DeviceClaim& claim)
{
    int count = 0;
    for (const auto& held : registry.all())
        count += held.owner == &claim ? 1 : 0;
    return count;
}
} // namespace

TEST (DeviceClaims, OneOwnerPerDeviceAndOneDevicePerOwner)
{
    DeviceClaims registry;
    DeviceClaim first (registry), second (registry);

    // An empty id is refused outright, so nothing is registered and deviceId() stays empty.
    EXPECT_FALSE (first.claim ({})) << "empty ids are never claimed";
    EXPECT_TRUE (first.claim ("port-a"));
    // Claiming the id one already holds is idempotent, not a conflict with oneself.
    EXPECT_TRUE (first.claim ("port-a")) << "claiming one's own device again succeeds";
    EXPECT_FALSE (second.claim ("port-a"));
    // A refused claim leaves the holder with no device rather than some stale id.
    EXPECT_EQ (second.deviceId(), "");

    EXPECT_TRUE (second.isClaimedElsewhere ("port-a"));
    EXPECT_FALSE (first.isClaimedElsewhere ("port-a")) << "one's own claim is not someone else's";
    EXPECT_FALSE (first.isClaimedElsewhere ({}));

    // Switching to port-b drops port-a in the same call, which is why second can take port-a
    // straight after without first releasing it.
    EXPECT_TRUE (first.claim ("port-b"));
    EXPECT_EQ (first.deviceId(), "port-b");
    EXPECT_EQ (claimsOwnedBy (registry, first), 1) << "a new claim replaces the old one";
    EXPECT_FALSE (second.isClaimedElsewhere ("port-a"));
    EXPECT_TRUE (second.claim ("port-a"));

    // Released twice: the second call on a holder that already holds nothing must do nothing.
    second.release();
    second.release();
    EXPECT_EQ (second.deviceId(), "");
    EXPECT_EQ (first.deviceId(), "port-b") << "releasing touches only one's own claim";
}

TEST (DeviceClaims, AClaimIsLetGoWhenItsHolderGoes)
{
    DeviceClaims registry;
    DeviceClaim survivor (registry);
    {
        // The holder's destructor must remove its claim from the registry; otherwise port-c would
        // stay taken after this scope ends.
        DeviceClaim owner (registry);
        ASSERT_TRUE (owner.claim ("port-c"));
        EXPECT_TRUE (survivor.isClaimedElsewhere ("port-c"));
    }
    EXPECT_FALSE (survivor.isClaimedElsewhere ("port-c"));
    EXPECT_TRUE (survivor.claim ("port-c"));
    // Only survivor's entry remains, so the destroyed holder left nothing behind in the registry.
    EXPECT_TRUE (registry.all().size() == 1);
}

TEST (DeviceClaims, HoldersOnSeveralThreadsNeverShareADevice)
{
    constexpr int rounds = 2000;
    DeviceClaims registry;
    // Each holder is built in place with emplace, because it takes the registry at construction;
    // the array outlives all the threads that use it.
    std::optional<DeviceClaim> holders[4];
    for (auto& holder : holders)
        holder.emplace (registry);
    std::atomic<int> violations{0};
    // Every thread spins on go until all of them are started, so their claims overlap as much as
    // possible.
    std::atomic<bool> go{false};

    std::vector<std::thread> threads;
    for (auto& holder : holders)
    {
        threads.emplace_back (
            [&]
            {
                while (!go)
                    std::this_thread::yield();

                for (int i = 0; i < rounds; ++i)
                {
                    // Four holders cycle over three ids, so claims often collide and are refused.
                    // Releasing every seventh round frees ids again, so later claims can also
                    // succeed.
                    const auto id = "port-" + juce::String (i % 3);
                    // A claim that reports success must leave deviceId equal to the id asked for;
                    // a mismatch would mean another thread's change slipped in between.
                    if (holder->claim (id) && holder->deviceId() != id)
                        ++violations;
                    if (i % 7 == 0)
                        holder->release();
                }
            });
    }
    go = true;
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (violations.load(), 0);

    // After all threads have joined, no id may appear twice and no entry may be empty, which caps
    // the registry at three entries.
    juce::StringArray ids;
    for (const auto& claim : registry.all())
    {
        EXPECT_FALSE (ids.contains (claim.deviceId)) << "two claims on " << claim.deviceId;
        EXPECT_FALSE (claim.deviceId.isEmpty());
        ids.add (claim.deviceId);
    }
    EXPECT_LE (ids.size(), 3);
}
