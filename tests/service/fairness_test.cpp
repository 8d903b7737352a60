// Fair shares of the workers' drawing time, and whom a request is charged to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/fairness.h"

namespace pv::service {
namespace {

using namespace std::chrono_literals;
using Clock = Fairness::Clock;

TEST(Fairness, OneClientAloneMayKeepEveryWorkerBusy) {
    Fairness fairness(2, 10s);
    Clock::time_point now{};
    for (int i = 0; i < 6000; ++i, now += 10ms) {  // two workers drawing for a minute
        ASSERT_EQ(fairness.Wait("10.0.0.1", now), 0u) << i;
        fairness.Charge("10.0.0.1", 0.02, now);
    }
}

TEST(Fairness, OneClientAloneIsNeverRefusedHoweverLongItsDrawings) {
    Fairness fairness(2, 10s);
    Clock::time_point now{};
    for (int i = 0; i < 100; ++i, now += 60s) {  // both workers, drawings of a minute, for 100 minutes
        fairness.Charge("10.0.0.1", 60, now);
        fairness.Charge("10.0.0.1", 60, now);
        ASSERT_EQ(fairness.Wait("10.0.0.1", now), 0u) << i;
    }
}

TEST(Fairness, AClientPastItsShareWaitsAsLongAsItsDrawingTakesToDecay) {
    Fairness fairness(2, 10s);
    Clock::time_point now{};
    for (int i = 0; i < 6000; ++i, now += 10ms) fairness.Charge("heavy", 0.02, now);
    fairness.Charge("light", 0.01, now);
    EXPECT_EQ(fairness.Wait("light", now), 0u);
    const unsigned wait = fairness.Wait("heavy", now);
    // At most 2 x 14.4 worker seconds decayed; half of that is the share: one half-life.
    EXPECT_GE(wait, 9u);
    EXPECT_LE(wait, 11u);
    EXPECT_GT(fairness.Wait("heavy", now + std::chrono::seconds(wait) - 1s), 0u);
    fairness.Charge("light", 0.01, now + std::chrono::seconds(wait));
    EXPECT_EQ(fairness.Wait("heavy", now + std::chrono::seconds(wait)), 0u);
}

TEST(Fairness, ClientsBeyondTheTableShareOneAccountUntilOthersAreForgotten) {
    Fairness fairness(1, 10s, 2);
    Clock::time_point now{};
    fairness.Charge("a", 1, now);
    fairness.Charge("b", 1, now);
    for (int i = 0; i < 40; ++i) fairness.Charge("new " + std::to_string(i), 1, now);
    EXPECT_GT(fairness.Wait("new 99", now), 0u) << "the newcomers drew 40 s together";
    EXPECT_EQ(fairness.Wait("a", now), 0u);
    now += 300s;  // a and b forgotten: the newcomer gets an account of its own
    EXPECT_EQ(fairness.Wait("new 99", now), 0u);
}

TEST(Fairness, TheClientIsThePeerOrWhatTrustedProxiesReport) {
    const std::vector<std::string> trusted{"10.0.0.2", "10.0.0.3"};
    struct Case {
        const char *peer, *forwarded, *client;
    } const cases[] = {
        {"198.51.100.7", "", "198.51.100.7"},
        {"198.51.100.7", "203.0.113.9", "198.51.100.7"},  // an untrusted peer's header is not believed
        {"10.0.0.2", "203.0.113.9", "203.0.113.9"},
        {"10.0.0.2", "1.2.3.4, 203.0.113.9", "203.0.113.9"},  // the client may have written the first
        {"10.0.0.2", "203.0.113.9, 10.0.0.3", "203.0.113.9"},  // through two of ours
        {"10.0.0.2", "2001:db8::1", "2001:db8::1"},
        {"10.0.0.2", "not an address", "10.0.0.2"},
        {"10.0.0.2", "", "10.0.0.2"},
    };
    for (const Case& c : cases) EXPECT_EQ(ClientOf(c.peer, c.forwarded, trusted), c.client) << c.peer << " " << c.forwarded;
}

}  // namespace
}  // namespace pv::service
