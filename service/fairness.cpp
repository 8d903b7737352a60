/*
 * Chooses whom a request is charged to from its peer and X-Forwarded-For, and keeps each client's
 * drawing seconds decaying with time constant halfLife / ln 2. Charge adds a finished drawing, and
 * Wait compares a client's decayed seconds with the capacity split among the remembered clients.
 * Both hold one mutex and call Sweep first.
 */
#include "service/fairness.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>

namespace pv::service {
namespace {

// Drawing below this many seconds is a trace: its client no longer counts as active.
constexpr double kTrace = 0.001;

std::string_view Trimmed(std::string_view item) {
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
    return item;
}

}  // namespace

bool IsAddress(const std::string& text) {
    unsigned char bytes[sizeof(in6_addr)];
    return inet_pton(AF_INET, text.c_str(), bytes) == 1 || inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}

std::string ClientOf(std::string_view peer, std::string_view forwardedFor, const std::vector<std::string>& trusted) {
    const auto isTrusted = [&](std::string_view address) { return std::ranges::find(trusted, address) != trusted.end(); };
    std::string client(peer);
    // Walks the header from its right end while the current client is trusted: with a trusted peer
    // and "A, B", B is taken next, then A only if B is trusted too.
    while (isTrusted(client) && !forwardedFor.empty()) {
        const std::size_t comma = forwardedFor.rfind(',');
        const std::string item(Trimmed(comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1)));
        forwardedFor = comma == std::string_view::npos ? std::string_view() : forwardedFor.substr(0, comma);
        // The walk stops at a non-address item, keeping the last client believed.
        if (!IsAddress(item)) break;
        client = item;
    }
    return client;
}

// Capacity is workers times the time constant: 4 workers and a 60 s half-life give τ ≈ 86.6 s and
// about 346 worker seconds.
Fairness::Fairness(unsigned workers, std::chrono::seconds halfLife, std::size_t clients)
    : capacity_(double(workers) * double(halfLife.count()) / std::log(2.0)),
      timeConstant_(double(halfLife.count()) / std::log(2.0)),
      limit_(clients) {}

double Fairness::Decayed(const Use& use, Clock::time_point now) const {
    const double elapsed = std::chrono::duration<double>(now - use.At).count();
    return elapsed <= 0 ? use.Seconds : use.Seconds * std::exp(-elapsed / timeConstant_);
}

void Fairness::Sweep(Clock::time_point now) {
    if (now - swept_ < std::chrono::seconds(1)) return;
    swept_ = now;
    std::erase_if(use_, [&](const auto& entry) { return Decayed(entry.second, now) < kTrace; });
}

Fairness::Use* Fairness::Find(std::string_view client) {
    const auto it = use_.find(std::string(client));
    return it == use_.end() ? nullptr : &it->second;
}

unsigned Fairness::Wait(std::string_view client, Clock::time_point now) {
    // A zero time constant comes from a half-life of 0: nothing is shared out and no client waits.
    if (timeConstant_ == 0) return 0;
    std::lock_guard lock(mutex_);
    Sweep(now);
    const Use* use = Find(client);
    // An unknown client may draw unless the map is full, when it is judged by the shared account
    // of the others.
    if (!use && use_.size() >= limit_) use = &others_;
    if (!use) return 0;
    // Capacity is split over the remembered clients, at least one, so a lone client may use all of
    // it.
    const double share = capacity_ / double(std::max<std::size_t>(use_.size(), 1));
    const double seconds = Decayed(*use, now);
    if (seconds <= share) return 0;
    // Solving seconds·e^(−t/τ) = share for t: seconds three times the share with τ 86.6 s give
    // 95.1, rounded up to 96.
    return unsigned(std::ceil(timeConstant_ * std::log(seconds / share)));
}

void Fairness::Charge(std::string_view client, double seconds, Clock::time_point now) {
    if (timeConstant_ == 0) return;
    std::lock_guard lock(mutex_);
    Sweep(now);
    Use* use = Find(client);
    // A new client gets its own account while the map has room, else the shared one; with τ 86.6
    // s, a 1 s drawing adds about 0.994 s.
    if (!use) use = use_.size() < limit_ ? &use_[std::string(client)] : &others_;
    // The drawing's seconds decayed as they passed, so that a client never holds
    // more than it could have used: one drawing of L seconds that ends now is
    // worth the integral of the decay over them.
    use->Seconds = Decayed(*use, now) + timeConstant_ * -std::expm1(-seconds / timeConstant_);
    use->At = now;
}

}  // namespace pv::service
