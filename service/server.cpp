#include "service/server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <unistd.h>
#include <xxhash.h>

#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "automation/draw.h"
#include "platform/text/utf.h"
#include "service/compression.h"
#include "service/jsonwriter.h"
#include "service/openapi.h"
#include "service/problem.h"
#include "service/schema.h"
#include "service/urlforms.h"

namespace pv::service {

// One request from its first line to its answer.
struct Exchange {
    std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
    std::size_t TargetLength = 0;
    std::string Target;                   // as sent, before the library decodes it: what a signature covers
    bool Started = false;
    std::string Method, Path;
    std::string Body;
    std::size_t Received = 0;
    bool TooLarge = false;
    std::string Tag;                      // the document's hash: cache key and ETag
    std::shared_ptr<const Reply> Drawn;   // set by the worker before it resumes the connection
    bool CacheHit = false;
    int Status = 0;
    std::size_t Bytes = 0;
    const char* Ended = "";
    const char* RetryAfter = nullptr;
    const char* Allow = nullptr;
    const char* Challenge = nullptr;      // WWW-Authenticate
};

namespace {

using Clock = std::chrono::steady_clock;

std::string Hex(XXH128_hash_t h) {
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(h.high64),
                  static_cast<unsigned long long>(h.low64));
    return text;
}

// A picture is a pure function of its document and the component's version.
std::string DocumentTag(std::string_view document) {
    static const std::string version = ToUtf8(kVersionText);
    XXH3_state_t* state = XXH3_createState();
    XXH3_128bits_reset(state);
    XXH3_128bits_update(state, version.data(), version.size() + 1);
    XXH3_128bits_update(state, document.data(), document.size());
    const std::string tag = Hex(XXH3_128bits_digest(state));
    XXH3_freeState(state);
    return tag;
}

std::string_view Header(MHD_Connection* c, const char* name) {
    const char* v = MHD_lookup_connection_value(c, MHD_HEADER_KIND, name);
    return v ? v : "";
}

std::optional<std::string_view> Argument(MHD_Connection* c, const char* name) {
    const char* value = nullptr;
    std::size_t size = 0;
    if (MHD_lookup_connection_value_n(c, MHD_GET_ARGUMENT_KIND, name, std::strlen(name), &value, &size) != MHD_YES ||
        !value)
        return std::nullopt;
    return std::string_view(value, size);
}

// Items of a comma-separated header, blanks trimmed.
template <class Visit>
void ForEachItem(std::string_view list, Visit&& visit) {
    while (!list.empty()) {
        const std::size_t comma = std::min(list.find(','), list.size());
        std::string_view item = list.substr(0, comma);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
        if (!item.empty()) visit(item);
        list.remove_prefix(std::min(comma + 1, list.size()));
    }
}

bool AcceptsGzip(MHD_Connection* c) {
    bool gzip = false;
    ForEachItem(Header(c, MHD_HTTP_HEADER_ACCEPT_ENCODING), [&](std::string_view item) {
        const std::string_view coding = item.substr(0, item.find(';'));
        const bool refused = item.find("q=0") != std::string_view::npos && item.find("q=0.") == std::string_view::npos;
        if ((coding == "gzip" || coding == "x-gzip") && !refused) gzip = true;
    });
    return gzip;
}

// If-None-Match names the document's tag (weak comparison, either coding's tag).
bool NoneMatch(MHD_Connection* c, const std::string& tag) {
    bool match = false;
    ForEachItem(Header(c, MHD_HTTP_HEADER_IF_NONE_MATCH), [&](std::string_view item) {
        if (item.starts_with("W/")) item.remove_prefix(2);
        if (item == "*" || item == "\"" + tag + "\"" || item == "\"" + tag + "-gzip\"") match = true;
    });
    return match;
}

std::shared_ptr<const Reply> Text(int status, std::string type, std::string body) {
    return std::make_shared<const Reply>(Reply{status, std::move(type), std::move(body), {}});
}

std::shared_ptr<const Reply> ProblemOf(int status, std::string detail) {
    return std::make_shared<const Reply>(ProblemReply({status, std::move(detail), {}, {}, {}}));
}

// An answer that is the same for every request, with its gzip form.
std::shared_ptr<const Reply> FixedPage(std::string type, std::string body) {
    std::string gzipped = Gzip(body);
    return std::make_shared<const Reply>(Reply{200, std::move(type), std::move(body), std::move(gzipped)});
}

void WriteLog(const Exchange& x) {
    JsonWriter json;
    json.StartObject();
    json.Field("method", x.Method);
    json.Field("path", x.Path);
    json.Text("status");
    json.Int(x.Status);
    json.Text("bytes");
    json.Uint64(x.Bytes);
    json.Text("ms");
    json.Double(std::chrono::duration<double, std::milli>(Clock::now() - x.Start).count());
    json.Text("cache");
    json.Bool(x.CacheHit);
    if (!x.Status) json.Field("ended", x.Ended);  // never answered: why
    json.EndObject();
    const std::string line = json.Result() + "\n";
    [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, line.data(), line.size());
}

bool Is(const Exchange& x, const char* method) { return x.Method == method; }

const char* EndText(MHD_RequestTerminationCode code) {
    switch (code) {
    case MHD_REQUEST_TERMINATED_COMPLETED_OK: return "completed";
    case MHD_REQUEST_TERMINATED_TIMEOUT_REACHED: return "idle timeout";
    case MHD_REQUEST_TERMINATED_DAEMON_SHUTDOWN: return "server stopped";
    case MHD_REQUEST_TERMINATED_CLIENT_ABORT: return "client closed";
    default: return "malformed request or connection error";
    }
}

}  // namespace

// The library's callbacks, with the server as their closure.
struct Handlers {
    static void* Begin(void* cls, const char* target, MHD_Connection*) {
        auto* x = new Exchange;
        x->TargetLength = std::strlen(target);
        x->Target = target;
        static_cast<Server*>(cls)->inFlight_.fetch_add(1);
        return x;
    }

    static void End(void* cls, MHD_Connection*, void** state, MHD_RequestTerminationCode code) {
        auto* x = static_cast<Exchange*>(*state);
        if (!x) return;
        x->Ended = EndText(code);
        static_cast<Server*>(cls)->Finish(*x);
        delete x;
        *state = nullptr;
    }

    static MHD_Result Answer(void* cls, MHD_Connection* c, const char* url, const char* method, const char*,
                             const char* upload, std::size_t* uploadSize, void** state) {
        Server& s = *static_cast<Server*>(cls);
        Exchange& x = *static_cast<Exchange*>(*state);
        if (x.Drawn) return MHD_Result(s.Send(c, x, x.Drawn));
        if (!x.Started) {
            x.Started = true;
            x.Method = method;
            x.Path = url;
            if (x.TargetLength > s.options_.MaxUrl)
                return MHD_Result(s.Send(c, x, ProblemOf(414, "The request target is longer than " +
                                                                  std::to_string(s.options_.MaxUrl) + " bytes.")));
            if (Is(x, "POST") && x.Path == "/chart") return MHD_Result(s.BeginBody(c, x));
            // Answered once the request is complete: an answer queued with the
            // headers alone makes the library close the connection after it.
            return MHD_YES;
        }
        if (*uploadSize > 0) return MHD_Result(s.ReadBody(c, x, upload, uploadSize));
        if (x.TooLarge) return MHD_Result(s.TooLarge(c, x));
        return MHD_Result(s.Route(c, x));
    }
};

Server::Server(const Options& options)
    : options_(options), cache_(options.CacheBytes), schema_(MembersSchema()),
      openapi_(FixedPage("application/json", OpenApiDocument())),
      signing_(Signing::FromFiles(options.SigningKeys, options.Tokens)),
      workers_(std::make_unique<Workers>(options.Threads, options.QueueLength)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options.Port);
    if (inet_pton(AF_INET, options.Address.c_str(), &address.sin_addr) != 1)
        throw std::runtime_error("not an IPv4 address: " + options.Address);
    std::vector<MHD_OptionItem> settings{
        {MHD_OPTION_SOCK_ADDR, 0, &address},
        {MHD_OPTION_URI_LOG_CALLBACK, intptr_t(&Handlers::Begin), this},
        {MHD_OPTION_NOTIFY_COMPLETED, intptr_t(&Handlers::End), this},
        {MHD_OPTION_CONNECTION_TIMEOUT, intptr_t(options.IdleSeconds), nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, intptr_t(options.MaxConnections), nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, intptr_t(options.MaxUrl + (64 << 10)), nullptr},
        {MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024, nullptr},
    };
    if (options.IoThreads > 1) settings.push_back({MHD_OPTION_THREAD_POOL_SIZE, intptr_t(options.IoThreads), nullptr});
    settings.push_back({MHD_OPTION_END, 0, nullptr});
    const unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
    daemon_ = MHD_start_daemon(flags, options.Port, nullptr, nullptr, &Handlers::Answer, this, MHD_OPTION_ARRAY,
                               settings.data(), MHD_OPTION_END);
    if (!daemon_) throw std::runtime_error("cannot listen at " + options.Address + ":" + std::to_string(options.Port));
    port_ = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT)->port;
}

Server::~Server() {
    // Every job done, so no connection stays suspended when the library stops. The
    // library's thread still runs meanwhile: a request that comes on a kept-alive
    // connection now is refused by the stopped workers, not given to freed ones.
    workers_->Stop();
    if (daemon_) MHD_stop_daemon(daemon_);
}

bool Server::Drain(std::chrono::seconds deadline) {
    ready_ = false;
    const MHD_socket listening = MHD_quiesce_daemon(daemon_);
    if (listening != MHD_INVALID_SOCKET) ::close(listening);
    const auto until = Clock::now() + deadline;
    while (inFlight_.load() > 0 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return inFlight_.load() == 0;
}

void Server::Finish(Exchange& x) {
    if (x.Status) metrics_.CountRequest(x.Status);
    WriteLog(x);
    inFlight_.fetch_sub(1);
}

int Server::BeginBody(MHD_Connection* c, Exchange& x) {
    const std::string_view length = Header(c, MHD_HTTP_HEADER_CONTENT_LENGTH);
    if (!length.empty() && std::strtoull(std::string(length).c_str(), nullptr, 10) > options_.MaxBody) return TooLarge(c, x);
    return MHD_YES;
}

// A body without a length that passes the limit is not kept: the library answers
// only once the request is complete, so the rest is read and dropped, up to four
// times the limit, beyond which the connection is closed unanswered.
int Server::ReadBody(MHD_Connection*, Exchange& x, const char* data, std::size_t* size) {
    x.Received += *size;
    if (x.Received > options_.MaxBody) {
        x.Body.clear();
        x.Body.shrink_to_fit();
        x.TooLarge = true;
    } else {
        x.Body.append(data, *size);
    }
    *size = 0;
    return x.Received > 4 * options_.MaxBody ? MHD_NO : MHD_YES;
}

int Server::TooLarge(MHD_Connection* c, Exchange& x) {
    return Send(c, x, ProblemOf(413, TooLargeText(options_.MaxBody)));
}

int Server::Route(MHD_Connection* c, Exchange& x) {
    const bool get = Is(x, "GET") || Is(x, "HEAD");
    auto only = [&](const char* allowed) {
        x.Allow = allowed;
        return Send(c, x, ProblemOf(405, x.Method + " is not allowed on " + x.Path + "."));
    };
    if (x.Path == "/chart") {
        if (Is(x, "POST")) {
            if (const auto refusal = signing_.PostRefusal(Header(c, MHD_HTTP_HEADER_AUTHORIZATION))) {
                x.Challenge = "Bearer";
                return Send(c, x, ProblemOf(401, *refusal));
            }
            return Chart(c, x, std::move(x.Body));
        }
        if (!get) return only("GET, HEAD, POST");
        return ChartFromQuery(c, x);
    }
    auto page = [&](std::shared_ptr<const Reply> reply) { return get ? Send(c, x, std::move(reply)) : only("GET, HEAD"); };
    if (x.Path == "/members") return page(std::make_shared<const Reply>(Reply{200, "application/schema+json", schema_, Gzip(schema_)}));
    if (x.Path == "/openapi.json") return page(openapi_);
    if (x.Path == "/healthz") return page(Text(200, "text/plain; charset=utf-8", "ok\n"));
    if (x.Path == "/readyz")
        return page(ready_ ? Text(200, "text/plain; charset=utf-8", "ready\n") : Text(503, "text/plain; charset=utf-8", "draining\n"));
    if (x.Path == "/metrics")
        return page(Text(200, "text/plain; version=0.0.4; charset=utf-8",
                         metrics_.Text({workers_->Queued(), inFlight_.load(), cache_.Bytes(), ready_.load()})));
    return Send(c, x, ProblemOf(404, "There is nothing at " + x.Path + "."));
}

int Server::ChartFromQuery(MHD_Connection* c, Exchange& x) {
    if (const auto refusal = signing_.GetRefusal(x.Target)) return Send(c, x, ProblemOf(403, *refusal));
    if (const auto json = Argument(c, "json")) {
        if (json->size() > options_.MaxBody) return TooLarge(c, x);
        return Chart(c, x, std::string(*json));
    }
    const auto d = Argument(c, "d");
    if (!d) return Send(c, x, ProblemOf(400, "GET /chart takes the document as d= (Base64url of its raw-deflate bytes) or json=."));
    std::string document;
    try {
        document = DocumentOfD(*d, options_.MaxBody);
    } catch (const ProblemError& e) {
        return Send(c, x, std::make_shared<const Reply>(ProblemReply(e.Details())));
    }
    return Chart(c, x, std::move(document));
}

int Server::Chart(MHD_Connection* c, Exchange& x, std::string document) {
    x.Tag = DocumentTag(document);
    if (!Is(x, "POST") && NoneMatch(c, x.Tag)) return Send(c, x, Text(304, "", ""));
    if (options_.CacheBytes > 0)
        if (auto cached = cache_.Find(x.Tag)) {
            x.CacheHit = true;
            metrics_.CountCache(true);
            return Send(c, x, std::move(cached));
        }
    metrics_.CountCache(false);
    return Draw(c, x, std::move(document));
}

int Server::Draw(MHD_Connection* c, Exchange& x, std::string document) {
    MHD_suspend_connection(c);
    auto job = [this, c, &x, document = std::move(document)] {
        const auto start = Clock::now();
        Reply reply;
        try {
            reply = RenderDocument(document, options_.Render);
        } catch (const std::exception& e) {
            reply = ProblemReply({500, e.what(), {}, {}, {}});
        }
        metrics_.ObserveRender(std::chrono::duration<double>(Clock::now() - start).count());
        auto shared = std::make_shared<const Reply>(std::move(reply));
        if (shared->Status == 200 && options_.CacheBytes > 0) cache_.Add(x.Tag, shared);
        x.Drawn = std::move(shared);
        MHD_resume_connection(c);
    };
    if (!workers_->TrySubmit(std::move(job))) {
        x.RetryAfter = "1";
        x.Drawn = ProblemOf(503, ready_ ? "Every worker is busy and " + std::to_string(options_.QueueLength) +
                                              " documents are waiting: try again shortly."
                                        : std::string("The server is stopping: try again shortly."));
        MHD_resume_connection(c);
    }
    return MHD_YES;
}

int Server::Send(MHD_Connection* c, Exchange& x, std::shared_ptr<const Reply> reply) {
    const bool chart = !x.Tag.empty() && reply->Status < 400;
    const bool gzip = !reply->Gzipped.empty() && AcceptsGzip(c);
    const std::string& body = gzip ? reply->Gzipped : reply->Body;
    auto* keep = new std::shared_ptr<const Reply>(reply);
    MHD_Response* r = MHD_create_response_from_buffer_with_free_callback_cls(
        body.size(), const_cast<char*>(body.data()), [](void* held) { delete static_cast<std::shared_ptr<const Reply>*>(held); },
        keep);
    if (!reply->ContentType.empty()) MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, reply->ContentType.c_str());
    if (!reply->Gzipped.empty()) MHD_add_response_header(r, MHD_HTTP_HEADER_VARY, "Accept-Encoding");
    if (gzip) MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_ENCODING, "gzip");
    if (chart) MHD_add_response_header(r, MHD_HTTP_HEADER_ETAG, ("\"" + x.Tag + (gzip ? "-gzip" : "") + "\"").c_str());
    if (chart && !Is(x, "POST"))
        MHD_add_response_header(r, MHD_HTTP_HEADER_CACHE_CONTROL, "public, max-age=31536000, immutable");
    if (x.RetryAfter) MHD_add_response_header(r, MHD_HTTP_HEADER_RETRY_AFTER, x.RetryAfter);
    if (x.Allow) MHD_add_response_header(r, MHD_HTTP_HEADER_ALLOW, x.Allow);
    if (x.Challenge) MHD_add_response_header(r, MHD_HTTP_HEADER_WWW_AUTHENTICATE, x.Challenge);
    if (!ready_) MHD_add_response_header(r, MHD_HTTP_HEADER_CONNECTION, "close");
    x.Status = reply->Status;
    x.Bytes = body.size();
    const MHD_Result queued = MHD_queue_response(c, unsigned(reply->Status), r);
    MHD_destroy_response(r);
    return queued;
}

}  // namespace pv::service
