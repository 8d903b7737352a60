/*
 * Turns a Problem into an RFC 9457 problem details body and the Reply that carries it. ProblemJson
 * writes type, title, status and detail, then member, call, get and limit only when the problem
 * has them; ProblemReply gives that body with the problem's own status and limit flag.
 */
#include "service/problem.h"

#include "service/jsonwriter.h"
#include "service/reply.h"

namespace pv::service {

std::string_view StatusTitle(int status) {
    switch (status) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    // Any status not listed, 500 included, gets this title.
    default: return "Internal Server Error";
    }
}

std::string ProblemJson(const Problem& problem) {
    JsonWriter json;
    json.StartObject();
    json.Field("type", "about:blank");
    json.Field("title", StatusTitle(problem.Status));
    json.Text("status");
    json.Int(problem.Status);
    json.Field("detail", problem.Detail);
    if (!problem.Member.empty()) json.Field("member", problem.Member);
    // Tested for presence, not value, so a call index of 0 is still written.
    if (problem.Call) {
        json.Text("call");
        json.Uint64(*problem.Call);
    }
    if (problem.Get) {
        json.Text("get");
        json.Uint64(*problem.Get);
    }
    if (!problem.Limit.empty()) json.Field("limit", problem.Limit);
    json.EndObject();
    return json.Result();
}

Reply ProblemReply(const Problem& problem) {
    // Gzipped stays empty; Limit is copied so the server can name the flag passed.
    return {problem.Status, "application/problem+json", ProblemJson(problem), {}, problem.Limit};
}

}  // namespace pv::service
