// The workers' lanes: heavy jobs never take the last free worker from light ones.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "service/workers.h"

namespace pv::service {
namespace {

using namespace std::chrono_literals;

// Two workers and three heavy jobs: one heavy job may run while two wait, so one worker stays free
// for the light job submitted later.
TEST(Workers, ALightJobPassesHeavyOnesThatWaitAndHeavyOnesKeepAWorkerFree) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> heavyRunning = 0, heavyMost = 0;
    std::promise<void> firstHeavy, light;
    std::once_flag started;
    Workers workers(2, 8);  // last, so that it stops before what its jobs use goes
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(workers.TrySubmit(
            [&] {
                // heavyMost records the most heavy jobs running at once; the test expects it to
                // stay 1.
                const int now = ++heavyRunning;
                heavyMost = std::max(heavyMost.load(), now);
                std::call_once(started, [&] { firstHeavy.set_value(); });
                released.wait();
                --heavyRunning;
            },
            Lane::Heavy));
    // Waits until a heavy job holds a worker, so the light job arrives with two heavy jobs queued
    // ahead of it.
    ASSERT_EQ(firstHeavy.get_future().wait_for(5s), std::future_status::ready);
    ASSERT_TRUE(workers.TrySubmit([&] { light.set_value(); }, Lane::Light));
    EXPECT_EQ(light.get_future().wait_for(5s), std::future_status::ready) << "the light job waited for the heavy ones";
    std::this_thread::sleep_for(50ms);  // time for the free worker to take a heavy job, were it allowed
    EXPECT_EQ(heavyMost.load(), 1) << "heavy jobs took every worker";
    release.set_value();
    workers.Stop();
    // Stop returns only after every queued heavy job has run and left, so the count is back to 0.
    EXPECT_EQ(heavyRunning.load(), 0);
}

// With one worker, heavy jobs still run: 'h' is recorded, but after 'l', though it was queued
// first.
TEST(Workers, OneWorkerDrawsEitherLaneLightFirst) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::vector<char> order;
    std::mutex m;
    Workers workers(1, 8);
    auto record = [&](char c) { return [&, c] { std::lock_guard lock(m); order.push_back(c); }; };
    ASSERT_TRUE(workers.TrySubmit([&] { released.wait(); }, Lane::Light));  // holds the one worker
    ASSERT_TRUE(workers.TrySubmit(record('h'), Lane::Heavy));
    ASSERT_TRUE(workers.TrySubmit(record('l'), Lane::Light));
    release.set_value();
    workers.Stop();
    EXPECT_EQ(order, (std::vector<char>{'l', 'h'}));
}

TEST(Workers, TheQueueLimitCountsBothLanes) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // One worker and a queue limit of one. The first job holds the worker and the light job fills
    // the queue, so further jobs of either lane are refused.
    Workers workers(1, 1);
    EXPECT_TRUE(workers.TrySubmit([&] { released.wait(); }, Lane::Heavy));
    EXPECT_TRUE(workers.TrySubmit([] {}, Lane::Light));
    EXPECT_FALSE(workers.TrySubmit([] {}, Lane::Heavy));
    EXPECT_FALSE(workers.TrySubmit([] {}, Lane::Light));
    release.set_value();
}

}  // namespace
}  // namespace pv::service
