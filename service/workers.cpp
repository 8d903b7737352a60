/*
 * Runs queued jobs on a fixed set of threads that share one mutex, one condition variable and two
 * queues. TrySubmit queues a job, or refuses it when capacity is reached. Each worker waits in
 * Work, takes the next job through Take under the lock, runs it unlocked, then gives back its
 * slot. Stop sets the flag, wakes all workers and joins them once both queues are empty.
 */
#include "service/workers.h"

namespace pv::service {

Workers::Workers(unsigned threads, std::size_t queueLimit)
    : limit_(queueLimit), heavyLimit_(threads > 1 ? threads - 1 : 1) {
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

void Workers::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
}

bool Workers::TrySubmit(std::function<void()> job, Lane lane) {
    {
        std::lock_guard lock(mutex_);
        // Running jobs count toward capacity: with 4 threads and a limit of 8, a job is refused
        // once 12 are queued or running.
        if (stopping_ || light_.size() + heavy_.size() + busy_ >= threads_.size() + limit_) return false;
        (lane == Lane::Light ? light_ : heavy_).push_back(std::move(job));
    }
    ready_.notify_all();  // a worker kept from the heavy lane must not take the only wake-up
    return true;
}

std::size_t Workers::Queued() const {
    std::lock_guard lock(mutex_);
    return light_.size() + heavy_.size();
}

bool Workers::Take(std::function<void()>& job, bool& heavy) {
    std::deque<std::function<void()>>* from = !light_.empty()                                 ? &light_
                                              : !heavy_.empty() && heavyBusy_ < heavyLimit_ ? &heavy_
                                                                                            : nullptr;
    if (!from) return false;
    heavy = from == &heavy_;
    job = std::move(from->front());
    from->pop_front();
    ++busy_;
    heavyBusy_ += heavy;
    return true;
}

void Workers::Work() {
    for (;;) {
        std::function<void()> job;
        bool heavy = false;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return Take(job, heavy) || (stopping_ && light_.empty() && heavy_.empty()); });
            // An empty job means Take found nothing and the wake came from stopping with both
            // queues drained, so the worker exits.
            if (!job) return;
        }
        job();
        {
            std::lock_guard lock(mutex_);
            --busy_;
            heavyBusy_ -= heavy;
        }
        if (heavy) ready_.notify_all();  // a heavy job waiting may go now
    }
}

}  // namespace pv::service
