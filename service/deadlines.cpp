#include "service/deadlines.h"

#include <sys/socket.h>

namespace pv::service {

using Clock = std::chrono::steady_clock;

struct Deadlines::Link {
    int Socket;
    Clock::time_point Due;  // time_point::max() while disarmed
    bool Passed = false;
};

Deadlines::Deadlines(std::chrono::seconds limit, std::string answer)
    : limit_(limit), answer_(std::move(answer)), thread_([this] { Watch(); }) {}

Deadlines::~Deadlines() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    thread_.join();
}

Deadlines::Link* Deadlines::Open(int socket) {
    auto* link = new Link{socket, Clock::now() + limit_};
    std::lock_guard lock(mutex_);
    links_.insert(link);
    return link;
}

void Deadlines::Close(Link* link) {
    {
        std::lock_guard lock(mutex_);
        links_.erase(link);
    }
    delete link;
}

void Deadlines::Arm(Link* link) {
    if (!link) return;
    std::lock_guard lock(mutex_);
    if (!link->Passed) link->Due = Clock::now() + limit_;
}

void Deadlines::Disarm(Link* link) {
    if (!link) return;
    std::lock_guard lock(mutex_);
    link->Due = Clock::time_point::max();
}

bool Deadlines::Passed(const Link* link) const {
    std::lock_guard lock(mutex_);
    return link->Passed;
}

// A quarter of a second's lateness at most, for a scan of every connection four times a second.
void Deadlines::Watch() {
    std::unique_lock lock(mutex_);
    while (!stop_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stopping_; })) ShutPassed(Clock::now());
}

// Written without waiting (a client that reads nothing gets what fits), then both ways shut: the
// library's next read finds the end and closes the connection as one the client closed.
void Deadlines::ShutPassed(Clock::time_point now) {
    for (Link* link : links_) {
        if (link->Due > now) continue;
        link->Passed = true;
        link->Due = Clock::time_point::max();
        [[maybe_unused]] const auto sent = ::send(link->Socket, answer_.data(), answer_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        ::shutdown(link->Socket, SHUT_RDWR);
    }
}

}  // namespace pv::service
