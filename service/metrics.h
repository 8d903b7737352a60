// Counters of the server, written as the Prometheus text format for /metrics.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace pv::service {

// Gauges read when the metrics are written.
struct Gauges {
    std::size_t Queued = 0;    // jobs waiting for a worker
    std::size_t InFlight = 0;  // requests received and not yet answered
    std::size_t CacheBytes = 0;
    bool Ready = true;
};

class Metrics {
public:
    void CountRequest(int status);
    void ObserveRender(double seconds);
    void CountCache(bool hit);
    std::string Text(const Gauges& gauges) const;

    static constexpr std::array<double, 12> kRenderBuckets{0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                          0.05,   0.1,   0.25,   0.5,   1,    2.5};

private:
    std::array<std::atomic<std::uint64_t>, 600> byStatus_{};
    std::array<std::atomic<std::uint64_t>, kRenderBuckets.size()> renderBuckets_{};  // each its own bucket only
    std::atomic<std::uint64_t> renders_{0};
    std::atomic<double> renderSeconds_{0};
    std::atomic<std::uint64_t> hits_{0}, misses_{0};
};

}  // namespace pv::service
