// Each connection's deadline for the request it is sending, head and body: from when the server
// starts waiting for a request (the connection opened, or its previous answer sent) until the
// request is complete. The library only knows idle time, so a client sending a byte now and then
// would keep its connection for ever; a thread of its own closes those past their deadline.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>

namespace pv::service {

class Deadlines {
public:
    // `answer`: the whole HTTP answer written to a connection past its deadline before it is shut.
    Deadlines(std::chrono::seconds limit, std::string answer);
    ~Deadlines();
    Deadlines(const Deadlines&) = delete;
    Deadlines& operator=(const Deadlines&) = delete;

    struct Link;  // one connection
    // From the library's notices: a connection opened (armed at once) and one that is closing,
    // before its socket is closed, so the socket is never shut once its number may be reused.
    Link* Open(int socket);
    void Close(Link* link);

    // Waiting for a request from now; the request complete, or an answer queued (the library writes
    // while disarmed only, so the answer past a deadline never mixes with another). A null link
    // (a connection already closed) is left alone.
    void Arm(Link* link);
    void Disarm(Link* link);
    // Whether the connection was shut for its deadline.
    bool Passed(const Link* link) const;

private:
    void Watch();
    void ShutPassed(std::chrono::steady_clock::time_point now);

    std::chrono::seconds limit_;
    std::string answer_;
    mutable std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::unordered_set<Link*> links_;
    std::thread thread_;
};

}  // namespace pv::service
