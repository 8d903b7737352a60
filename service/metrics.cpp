/*
 * Counts answered requests by status, render times in a histogram, and cache hits and misses, each
 * in its own atomic so any thread may record without a lock; Text writes them, with the gauges its
 * caller reads, as Prometheus text. Each render bucket holds only the renders that fell into it,
 * and Text turns them into the cumulative counts Prometheus expects as it writes them.
 */
#include "service/metrics.h"

#include <algorithm>
#include <sstream>

namespace pv::service {

// Statuses below 0 count as 0 and those above 599 as 599, so the index always falls within the 600
// counters.
void Metrics::CountRequest(int status) { byStatus_[std::size_t(std::clamp(status, 0, 599))].fetch_add(1); }

void Metrics::ObserveRender(double seconds) {
    // lower_bound finds the first bound not below the time, so a time equal to a bound counts
    // under it (0.001 s under le="0.001"); a time over 2.5 s finds no bucket and is counted only
    // in renders_, which the +Inf bucket reports.
    const auto bucket = std::ranges::lower_bound(kRenderBuckets, seconds);
    if (bucket != kRenderBuckets.end()) renderBuckets_[std::size_t(bucket - kRenderBuckets.begin())].fetch_add(1);
    renders_.fetch_add(1);
    renderSeconds_.fetch_add(seconds);
}

void Metrics::CountCache(bool hit) { (hit ? hits_ : misses_).fetch_add(1); }

std::string Metrics::Text(const Gauges& gauges) const {
    std::ostringstream out;
    out << "# HELP plotvane_requests_total Requests answered, by status.\n"
           "# TYPE plotvane_requests_total counter\n";
    // Only statuses answered at least once get a line.
    for (std::size_t status = 0; status < byStatus_.size(); ++status)
        if (const auto n = byStatus_[status].load()) out << "plotvane_requests_total{status=\"" << status << "\"} " << n << "\n";
    out << "# HELP plotvane_render_seconds Time to run a document and encode its results.\n"
           "# TYPE plotvane_render_seconds histogram\n";
    // A running sum: with 3 renders in the first bucket and 2 in the second, those lines read 3
    // and 5.
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i < kRenderBuckets.size(); ++i) {
        cumulative += renderBuckets_[i].load();
        out << "plotvane_render_seconds_bucket{le=\"" << kRenderBuckets[i] << "\"} " << cumulative << "\n";
    }
    // The +Inf bucket and the count are both renders_, which includes the times beyond the last
    // bound.
    out << "plotvane_render_seconds_bucket{le=\"+Inf\"} " << renders_.load() << "\n"
        << "plotvane_render_seconds_sum " << renderSeconds_.load() << "\n"
        << "plotvane_render_seconds_count " << renders_.load() << "\n"
        << "# HELP plotvane_queue_length Documents waiting for a worker.\n# TYPE plotvane_queue_length gauge\n"
        << "plotvane_queue_length " << gauges.Queued << "\n"
        << "# HELP plotvane_requests_in_flight Requests received and not yet answered.\n"
           "# TYPE plotvane_requests_in_flight gauge\n"
        << "plotvane_requests_in_flight " << gauges.InFlight << "\n"
        << "# HELP plotvane_cache_hits_total Answers served from the result cache.\n"
           "# TYPE plotvane_cache_hits_total counter\n"
        << "plotvane_cache_hits_total " << hits_.load() << "\n"
        << "# HELP plotvane_cache_misses_total Answers drawn because the cache did not have them.\n"
           "# TYPE plotvane_cache_misses_total counter\n"
        << "plotvane_cache_misses_total " << misses_.load() << "\n"
        << "# HELP plotvane_cache_bytes Bytes held by the result cache.\n# TYPE plotvane_cache_bytes gauge\n"
        << "plotvane_cache_bytes " << gauges.CacheBytes << "\n"
        << "# HELP plotvane_ready 1 while the server takes new requests, 0 while it drains.\n"
           "# TYPE plotvane_ready gauge\n"
        << "plotvane_ready " << (gauges.Ready ? 1 : 0) << "\n";
    return out.str();
}

}  // namespace pv::service
