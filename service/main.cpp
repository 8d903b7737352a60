// plotvane-server: the chart service. Flags in options.h. Runs in the foreground
// until SIGTERM or SIGINT, then drains: readiness goes false, the listening
// socket closes, requests in flight are answered, and the process exits 0.
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "service/jsonwriter.h"
#include "service/server.h"

namespace {

// Each connection is a descriptor: allow as many as the system lets this process
// have, and no more connections than that leaves room for (files, sockets, threads).
void RaiseDescriptorLimit(pv::service::Options& options) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    constexpr rlim_t kReserved = 128;
    if (limit.rlim_cur != RLIM_INFINITY && options.MaxConnections + kReserved > limit.rlim_cur)
        options.MaxConnections = unsigned(limit.rlim_cur > 2 * kReserved ? limit.rlim_cur - kReserved : limit.rlim_cur / 2);
}

void Announce(const char* event, const pv::service::Options& options, const pv::service::Server& server) {
    pv::service::JsonWriter json;
    json.StartObject();
    json.Field("event", event);
    json.Field("address", options.Address);
    json.Key("port");
    json.Uint(server.Port());
    json.Field("metrics_address", options.MetricsAddress);
    json.Key("metrics_port");
    json.Uint(server.MetricsPort());
    json.Key("threads");
    json.Uint(options.Threads);
    json.Key("max_connections");
    json.Uint(options.MaxConnections);
    json.EndObject();
    std::cout << json.Result() << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace pv::service;
    if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << Usage();
        return 0;
    }
    Options options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "plotvane-server: " << e.what() << "\n" << Usage();
        return 2;
    }
    // Only the thread that waits below receives these; every other thread is made with them blocked.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    signal(SIGPIPE, SIG_IGN);
    RaiseDescriptorLimit(options);
    try {
        Server server(options);
        Announce("listening", options, server);
        int received = 0;
        sigwait(&stop, &received);
        Announce("draining", options, server);
        if (!server.Drain(std::chrono::seconds(options.DrainSeconds))) {
            std::cout << R"({"event":"drain deadline passed: requests still in flight are dropped"})" << std::endl;
            std::_Exit(0);
        }
    } catch (const std::exception& e) {
        std::cerr << "plotvane-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
