// The HTTP server (libmicrohttpd): routes, limits, caching and the log. Requests
// are read and written by the library's own thread; a chart is inflated, hashed,
// looked up and drawn by a worker while its connection is suspended, so idle and
// slow connections cost no worker and big documents never hold up the reading.
//
//   POST /chart            the document as the body
//   GET  /chart?d=...      Base64url of the document's raw-deflate bytes
//   GET  /chart?json=...   the document as URL-encoded text
//   GET  /members          JSON Schema of the document
//   GET  /openapi.json     OpenAPI description of these routes
//   GET  /healthz, /readyz
//   GET  /metrics          on a listener of its own (--metrics-address, --metrics-port)
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "service/cache.h"
#include "service/deadlines.h"
#include "service/fairness.h"
#include "service/metrics.h"
#include "service/options.h"
#include "service/signing.h"
#include "service/workers.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace pv::service {

struct Exchange;
struct ChartJob;

class Server {
public:
    // Listens at once; throws std::runtime_error when it cannot.
    explicit Server(const Options& options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    std::uint16_t Port() const { return port_; }
    std::uint16_t MetricsPort() const { return metricsPort_; }

    // Readiness goes false and the listening socket closes; waits until the
    // requests in flight are answered or `deadline` passes. True if all were.
    bool Drain(std::chrono::seconds deadline);

private:
    friend struct Handlers;
    int Start(MHD_Connection* c, Exchange& x, const char* version);
    int BeginBody(MHD_Connection* c, Exchange& x);
    int ReadBody(Exchange& x, const char* data, std::size_t* size);
    void Hold(Exchange& x, std::size_t bytes);
    int Refuse(MHD_Connection* c, Exchange& x, int status);
    int Route(MHD_Connection* c, Exchange& x);
    int ChartFromQuery(MHD_Connection* c, Exchange& x);
    int Chart(MHD_Connection* c, Exchange& x, bool fromD, std::string input);
    bool Submit(MHD_Connection* c, std::shared_ptr<ChartJob> job, Lane lane);
    void RefuseBusy(MHD_Connection* c, ChartJob& job);
    bool RunChart(ChartJob& job);
    std::string ClientOf(MHD_Connection* c) const;
    bool Saturated() const;
    std::string MetricsText() const;
    int Send(MHD_Connection* c, Exchange& x, std::shared_ptr<const Reply> reply);
    void Finish(Exchange& x);

    Options options_;
    Metrics metrics_;
    ResultCache cache_;
    std::string schema_;
    std::shared_ptr<const Reply> openapi_;
    Signing signing_;
    std::atomic<bool> ready_{true};
    std::atomic<std::size_t> inFlight_{0};
    std::atomic<std::size_t> jobs_{0};       // charts handed to the workers and not yet done
    std::atomic<std::size_t> bodyBytes_{0};  // bytes of request bodies held, against --max-bodies
    Fairness fairness_;
    std::unique_ptr<Workers> workers_;
    Deadlines deadlines_;
    MHD_Daemon* daemon_ = nullptr;
    MHD_Daemon* metricsDaemon_ = nullptr;
    std::uint16_t port_ = 0, metricsPort_ = 0;
};

}  // namespace pv::service
