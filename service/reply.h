// What the server sends for a request: a status, a content type and a body.
#pragma once

#include <string>

namespace pv::service {

struct Reply {
    int Status = 200;
    std::string ContentType;
    std::string Body;
    std::string Gzipped;  // the body gzip-compressed, for text worth it (SVG, JSON); else empty
    std::string Limit{};  // of a problem: the flag whose bound the request passed, if any
};

// The reply of a problem (problem.h) as application/problem+json.
struct Problem;
Reply ProblemReply(const Problem& problem);

}  // namespace pv::service
