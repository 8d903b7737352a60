// Each client's share of the workers' drawing time. A client's drawing seconds
// decay exponentially (half of them forgotten every `halfLife`); the capacity of
// that window, the workers times the window's length, is shared evenly among
// the clients that have drawn in it. A client past its share waits, and is told
// how long: the time its seconds take to decay back to the share. One client
// alone may use every worker, so fairness costs nothing without contention.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pv::service {

// Whether the text is an IPv4 or IPv6 address.
bool IsAddress(const std::string& text);

// Whom a request is charged to: its peer's address, or, when the peer is one of
// the `trusted` proxies, the nearest address in X-Forwarded-For (read from the
// right, as each proxy appends the one it saw) that is not itself a trusted
// proxy. A forwarded item that is no IP address is not believed.
std::string ClientOf(std::string_view peer, std::string_view forwardedFor, const std::vector<std::string>& trusted);

class Fairness {
public:
    using Clock = std::chrono::steady_clock;

    // A half-life of 0 shares nothing out: every client may draw. `clients`: the
    // most remembered one by one; beyond them, new clients share one account
    // until the forgetting makes room.
    Fairness(unsigned workers, std::chrono::seconds halfLife, std::size_t clients = 65536);

    // Whole seconds until `client` is within its share again; 0 when it may draw now.
    unsigned Wait(std::string_view client, Clock::time_point now);
    void Charge(std::string_view client, double seconds, Clock::time_point now);

private:
    struct Use {
        double Seconds = 0;  // decayed to `At`
        Clock::time_point At;
    };
    double Decayed(const Use& use, Clock::time_point now) const;
    // Forgets the clients whose drawing has decayed to a trace, once a second at most.
    void Sweep(Clock::time_point now);
    Use* Find(std::string_view client);

    const double capacity_;  // worker seconds the window holds
    const double timeConstant_;  // seconds in which drawing decays by e
    const std::size_t limit_;
    std::mutex mutex_;
    std::unordered_map<std::string, Use> use_;
    Use others_;  // the clients beyond `limit_`
    Clock::time_point swept_;
};

}  // namespace pv::service
