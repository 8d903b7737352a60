// The server's flags, each with a default that suits one machine:
//
//   --address=0.0.0.0      listening address (127.0.0.1: this machine only)
//   --port=8080            0 takes a free port (the first log line names it)
//   --threads=N            workers that draw (default: the cores)
//   --queue=64             documents that may wait for a worker; beyond, 503
//   --max-body=16777216    bytes of a document (a body, or a d= once inflated); beyond, 413
//   --max-url=32768        bytes of a request's target; beyond, 414
//   --max-pixels=25000000  Width x Height x Scale squared of a chart; beyond, 422
//   --max-answer-bytes=134217728   bytes of an answer; beyond, 422
//   --max-gets=64          entries of a list "get"; beyond, 422
//   --max-request-memory=536870912 bytes a document may hold (service/ledger.h); beyond, 422
//   --max-work=10000000    work units all of a document's drawings may use together, a
//                          unit some tens of nanoseconds (0: none); beyond, 422
//   --light-work=500000    work units a document may take in the light lane; one that needs more
//                          is drawn again in the heavy lane, which leaves a worker free (workers.h);
//                          0: one lane
//   --cache-bytes=67108864 recent answers kept in memory; 0 keeps none
//   --idle-seconds=30      a keep-alive connection idle this long is closed
//   --drain-seconds=20     on SIGTERM, the longest wait for requests in flight
//   --max-connections=50000 connections at once, held to the descriptors the process may open:
//                          slow clients from many addresses must not fill them all
//   --io-threads=1         threads that read and write the connections
//
// Facing clients that may be hostile:
//
//   --request-seconds=30            the longest a client may take to send a request's head and body,
//                                   counted from when the server starts waiting for it (the connection
//                                   opened, or the previous answer sent); past it, 408 and closed
//   --max-client-connections=64     connections at once from one client address; beyond, closed at once
//   --max-bodies=134217728          bytes of request bodies held at once over all connections;
//                                   beyond, 503 with Retry-After
//   --metrics-address=127.0.0.1     where /metrics is served, never on the public port
//   --metrics-port=8081             0 takes a free port (the first log line names it)
//   --signing-keys=FILE    key-id:base64-key lines: GET /chart draws only URLs signed by one (signing.h)
//   --tokens=FILE          a bearer token a line: with signing keys, POST /chart needs one
//   --share-half-life=10   seconds in which half a client's drawing time is forgotten; a client
//                          past its even share of the workers over that window gets 429 with
//                          Retry-After (fairness.h); 0: no shares
//   --trusted-proxy=A[,B]  proxies whose X-Forwarded-For names the client (HAProxy's address)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "service/render.h"

namespace pv::service {

struct Options {
    std::string Address = "0.0.0.0";
    std::uint16_t Port = 8080;
    unsigned Threads = 0;  // 0: the cores
    std::size_t QueueLength = 64;
    std::size_t MaxBody = 16 << 20;
    std::size_t MaxUrl = 32 << 10;
    Limits Render;
    std::size_t CacheBytes = 64 << 20;
    unsigned IdleSeconds = 30;
    unsigned DrainSeconds = 20;
    unsigned MaxConnections = 50000;
    unsigned IoThreads = 1;

    unsigned RequestSeconds = 30;
    unsigned MaxClientConnections = 64;
    std::size_t MaxBodies = 128 << 20;
    std::string MetricsAddress = "127.0.0.1";
    std::uint16_t MetricsPort = 8081;
    std::string SigningKeys;  // files; "": none
    std::string Tokens;
    unsigned ShareHalfLife = 10;
    std::uint64_t LightWork = 500'000;
    std::vector<std::string> TrustedProxies;
};

// Throws std::invalid_argument naming a flag that is unknown or has no valid value.
Options ParseOptions(int argc, char** argv);

std::string Usage();

}  // namespace pv::service
