// The threads that draw: a fixed number of workers and a bounded queue of jobs.
// A job that finds the queue full is refused at once (the server answers 503),
// so a burst never piles up unbounded memory or waiting time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pv::service {

class Workers {
public:
    Workers(unsigned threads, std::size_t queueLimit);
    ~Workers() { Stop(); }
    // Finishes the jobs queued and joins the workers; from then on every job is refused.
    void Stop();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // False when every worker is busy and `queueLimit` jobs are already waiting, or once stopped.
    bool TrySubmit(std::function<void()> job);
    std::size_t Queued() const;

private:
    void Work();

    std::size_t limit_;  // jobs that may wait, beyond one per worker
    std::size_t busy_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace pv::service
