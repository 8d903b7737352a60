// The threads that draw: a fixed number of workers and a bounded queue of jobs.
// A job that finds the queue full is refused at once (the server answers 503),
// so a burst never piles up unbounded memory or waiting time.
//
// Jobs come in two lanes. Light jobs are taken first, by any worker; heavy
// ones by at most all workers but one, so that however many heavy jobs wait, a
// light one never waits for more than the light ones before it. With one
// worker the lanes only order the queue.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pv::service {

enum class Lane { Light, Heavy };

class Workers {
public:
    Workers(unsigned threads, std::size_t queueLimit);
    ~Workers() { Stop(); }
    // Finishes the jobs queued and joins the workers; from then on every job is refused.
    void Stop();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // False when every worker is busy and `queueLimit` jobs are already waiting, or once stopped.
    bool TrySubmit(std::function<void()> job, Lane lane = Lane::Light);
    std::size_t Queued() const;

private:
    void Work();
    // The next job a free worker may take, or none; the lock is held.
    bool Take(std::function<void()>& job, bool& heavy);

    std::size_t limit_;  // jobs that may wait, beyond one per worker
    std::size_t busy_ = 0;
    std::size_t heavyBusy_ = 0;
    std::size_t heavyLimit_;  // workers that may draw heavy jobs at once
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> light_, heavy_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace pv::service
