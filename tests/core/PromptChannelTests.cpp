/*
 * Tests the hand-off of one question between a job and whoever answers it: `open()` gives a
 * ticket, `answer()` on another thread delivers a result and an apply-to-all flag for that ticket,
 * and `wait()` blocks until an answer, a stop or the loss of the device ends it. `wait()` takes
 * the ticket, a predicate that asks to stop and a predicate that reports the device still
 * connected. A ticket closes once answered or cancelled, and `answer()` returns false for a closed
 * or older ticket.
 */
#include "core/jobs/PromptChannel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Passed as the stop predicate when nothing outside the channel should end the wait.
const std::function<bool()> never = [] { return false; };
// Passed as the connected predicate, so the device never counts as lost.
const std::function<bool()> always = [] { return true; };
} // namespace

TEST (PromptChannel, AnswerToTheOpenQuestionReachesTheWaiter)
{
    PromptChannel channel;
    const auto ticket = channel.open();
    // The answerer may run before `wait()` is entered; the test still expects the answer to reach
    // the waiter.
    std::thread answerer ([&] { EXPECT_TRUE (channel.answer (ticket, 2, true)); });
    const auto result = channel.wait (ticket, never, always);
    answerer.join();

    EXPECT_EQ (result.end, PromptChannel::WaitEnd::answered);
    EXPECT_EQ (result.answer.result, 2);
    EXPECT_TRUE (result.answer.applyToAll);
    // Zero here means no question is open any more once the answer was taken.
    EXPECT_EQ (channel.openTicket(), 0);
}

// A question left open by a stopped job must not hand its late answer to the next job's question.
TEST (PromptChannel, StaleAnswersAreIgnored)
{
    PromptChannel channel;
    const auto first = channel.open();
    channel.cancel();
    // The cancel closed the first ticket, so a late answer to it is refused.
    EXPECT_FALSE (channel.answer (first, 1, true));

    const auto second = channel.open();
    EXPECT_NE (first, second);
    // The first ticket stays refused even while a newer question is open.
    EXPECT_FALSE (channel.answer (first, 1, true));

    std::atomic<bool> stop{false};
    std::thread later (
        [&]
        {
            // The delay lets `wait()` be blocking before the answer comes.
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            EXPECT_TRUE (channel.answer (second, 0, false));
        });
    const auto result = channel.wait (
        second, [&] { return stop.load(); }, always);
    later.join();
    EXPECT_EQ (result.end, PromptChannel::WaitEnd::answered);
    EXPECT_EQ (result.answer.result, 0);
    EXPECT_FALSE (result.answer.applyToAll);

    // Once answered, the question is closed: a second click changes nothing.
    EXPECT_FALSE (channel.answer (second, 1, true));
}

TEST (PromptChannel, StopEndsTheWaitAndIsNeverTakenAsAnAnswer)
{
    PromptChannel channel;
    const auto ticket = channel.open();
    std::atomic<bool> stop{false};
    std::thread stopper (
        [&]
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (30));
            stop = true;
            // The answer may be recorded before `wait()` notices the stop; the expected result is
            // still `stopped`.
            channel.answer (ticket, 1, false); // arrives with the stop
            channel.cancel();
        });
    const auto result = channel.wait (
        ticket, [&] { return stop.load(); }, always);
    stopper.join();
    EXPECT_EQ (result.end, PromptChannel::WaitEnd::stopped);
}

TEST (PromptChannel, CancelWakesTheWaiterAtOnce)
{
    PromptChannel channel;
    const auto ticket = channel.open();
    std::thread canceller (
        [&]
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
            channel.cancel();
        });
    // Neither a stop nor a disconnection is reported: only the cancel can end this wait.
    const auto result = channel.wait (ticket, never, always);
    canceller.join();
    EXPECT_EQ (result.end, PromptChannel::WaitEnd::stopped);
}

TEST (PromptChannel, LosingTheDeviceEndsTheWaitAsDisconnected)
{
    PromptChannel channel;
    const auto ticket = channel.open();
    // A connected predicate that is false at once ends the wait with no other thread involved.
    const auto result = channel.wait (ticket, never, [] { return false; });
    EXPECT_EQ (result.end, PromptChannel::WaitEnd::disconnected);
}
