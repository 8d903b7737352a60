#include "service/server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>
#include <xxhash.h>

#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "automation/draw.h"
#include "platform/text/utf.h"
#include "service/compression.h"
#include "service/framing.h"
#include "service/jsonwriter.h"
#include "service/openapi.h"
#include "service/problem.h"
#include "service/schema.h"
#include "service/urlforms.h"

namespace pv::service {

// A chart request as a worker takes it: what it needs and where it puts the answer. Shared by the
// connection's Exchange and the job, so the worker never reaches into the Exchange.
struct ChartJob {
    bool FromD = false;       // Input is d= text, to be decoded and inflated first
    std::string Input;        // else the document
    std::string IfNoneMatch;  // GET and HEAD only
    int Socket = -1;
    std::string Client;  // whom its drawing time is charged to
    bool Heavy = false;  // drawn in the heavy lane, with the whole budget
    double DrawSeconds = 0;  // in either lane
    // Set by the worker before it resumes the connection:
    bool ClientGone = false;
    bool CacheHit = false;
    bool Busy = false;  // refused for a full queue
    std::string Tag;  // the document's hash: cache key and ETag
    std::shared_ptr<const Reply> Answer;
};

// One request from its first line to its answer.
struct Exchange {
    std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
    std::string Target;  // as sent, before the library decodes it: what a signature covers
    bool Started = false;
    std::string Method, Path;
    std::string Body;
    std::size_t Received = 0;
    std::size_t Held = 0;  // of Body, counted in the server's body bytes
    int Refusal = 0;       // 413 or 503 for a body dropped as it comes, answered once it is complete
    std::shared_ptr<ChartJob> Job;
    std::string Tag;
    bool CacheHit = false;
    int Status = 0;
    std::size_t Bytes = 0;
    const char* Ended = "";
    std::string RetryAfter;  // seconds
    const char* Allow = nullptr;
    bool Close = false;
    const char* Challenge = nullptr;  // WWW-Authenticate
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

// Text from a request as it may be written back (an error's detail, the log): invalid UTF-8 as U+FFFD.
std::string Printable(std::string_view text) { return ToUtf8(FromUtf8(text)); }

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

std::vector<Field> Fields(MHD_Connection* c) {
    std::vector<Field> fields;
    MHD_get_connection_values(
        c, MHD_HEADER_KIND,
        [](void* cls, MHD_ValueKind, const char* name, const char* value) {
            static_cast<std::vector<Field>*>(cls)->push_back({name, value ? value : ""});
            return MHD_YES;
        },
        &fields);
    return fields;
}

Deadlines::Link* LinkOf(MHD_Connection* c) {
    return static_cast<Deadlines::Link*>(MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT)->socket_context);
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

// If-None-Match names the document's tag (weak comparison, either coding's tag).
bool NoneMatch(std::string_view header, const std::string& tag) {
    bool match = false;
    ForEachItem(header, [&](std::string_view item) {
        if (item.starts_with("W/")) item.remove_prefix(2);
        if (item == "*" || item == "\"" + tag + "\"" || item == "\"" + tag + "-gzip\"") match = true;
    });
    return match;
}

// The client closed the connection (or at least its sending side, which a client waiting for
// its answer does not do) while its request waited for a worker.
bool PeerClosed(int socket) {
    pollfd p{socket, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

std::shared_ptr<const Reply> Text(int status, std::string type, std::string body) {
    return std::make_shared<const Reply>(Reply{status, std::move(type), std::move(body), {}});
}

std::shared_ptr<const Reply> ProblemOf(int status, std::string detail) {
    return std::make_shared<const Reply>(ProblemReply({status, std::move(detail), {}, {}, {}}));
}

// The answer written straight to a connection past its request deadline.
std::string DeadlineAnswer(unsigned seconds) {
    const std::string body = ProblemJson({408, "The request was not complete within " + std::to_string(seconds) +
                                                   " seconds of the server waiting for it.", {}, {}, {}});
    return "HTTP/1.1 408 Request Timeout\r\nContent-Type: application/problem+json\r\n"
           "X-Content-Type-Options: nosniff\r\nConnection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// An answer that is the same for every request, with its gzip form.
std::shared_ptr<const Reply> FixedPage(std::string type, std::string body) {
    std::string gzipped = Gzip(body);
    return std::make_shared<const Reply>(Reply{200, std::move(type), std::move(body), std::move(gzipped)});
}

void WriteLog(const Exchange& x) {
    JsonWriter json;
    json.StartObject();
    json.Field("method", Printable(x.Method));
    json.Field("path", Printable(x.Path));
    json.Text("status");
    json.Int(x.Status);
    json.Text("bytes");
    json.Uint64(x.Bytes);
    json.Text("ms");
    json.Double(std::chrono::duration<double, std::milli>(Clock::now() - x.Start).count());
    json.Text("cache");
    json.Bool(x.CacheHit);
    if (*x.Ended) json.Field("ended", x.Ended);  // not completed: why
    json.EndObject();
    const std::string line = json.Result() + "\n";
    [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, line.data(), line.size());
}

bool Is(const Exchange& x, const char* method) { return x.Method == method; }

const char* EndText(MHD_RequestTerminationCode code) {
    switch (code) {
    case MHD_REQUEST_TERMINATED_COMPLETED_OK: return "";
    case MHD_REQUEST_TERMINATED_TIMEOUT_REACHED: return "idle timeout";
    case MHD_REQUEST_TERMINATED_DAEMON_SHUTDOWN: return "server stopped";
    case MHD_REQUEST_TERMINATED_CLIENT_ABORT: return "client closed";
    default: return "malformed request or connection error";
    }
}

sockaddr_in AddressOf(const std::string& text, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, text.c_str(), &address.sin_addr) != 1) throw std::runtime_error("not an IPv4 address: " + text);
    return address;
}

std::uint16_t BoundPort(MHD_Daemon* d) { return MHD_get_daemon_info(d, MHD_DAEMON_INFO_BIND_PORT)->port; }

}  // namespace

// The library's callbacks, with the server as their closure.
struct Handlers {
    static void Connection(void* cls, MHD_Connection* c, void** context, MHD_ConnectionNotificationCode code) {
        Deadlines& deadlines = static_cast<Server*>(cls)->deadlines_;
        if (code == MHD_CONNECTION_NOTIFY_STARTED)
            *context = deadlines.Open(MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd);
        else if (*context) {
            deadlines.Close(static_cast<Deadlines::Link*>(*context));
            *context = nullptr;
        }
    }

    static void* Begin(void* cls, const char* target, MHD_Connection*) {
        auto* x = new Exchange;
        x->Target = target;
        static_cast<Server*>(cls)->inFlight_.fetch_add(1);
        return x;
    }

    static void End(void* cls, MHD_Connection* c, void** state, MHD_RequestTerminationCode code) {
        Server& s = *static_cast<Server*>(cls);
        auto* x = static_cast<Exchange*>(*state);
        Deadlines::Link* link = LinkOf(c);
        if (x) {
            x->Ended = x->Job && x->Job->ClientGone ? "client closed before its chart was drawn" : EndText(code);
            if (link && s.deadlines_.Passed(link)) {
                x->Status = 408;
                x->Ended = "request deadline";
            }
            s.Finish(*x);
            delete x;
            *state = nullptr;
        }
        if (link) s.deadlines_.Arm(link);  // the next request's time runs from now
    }

    static MHD_Result Answer(void* cls, MHD_Connection* c, const char* url, const char* method, const char* version,
                             const char* upload, std::size_t* uploadSize, void** state) {
        Server& s = *static_cast<Server*>(cls);
        Exchange& x = *static_cast<Exchange*>(*state);
        if (x.Job) {
            if (x.Job->ClientGone) return MHD_NO;
            x.Tag = x.Job->Tag;
            x.CacheHit = x.Job->CacheHit;
            if (x.Job->Busy) x.RetryAfter = "1";
            return MHD_Result(s.Send(c, x, x.Job->Answer));
        }
        if (!x.Started) {
            x.Started = true;
            x.Method = method;
            x.Path = url;
            return MHD_Result(s.Start(c, x, version));
        }
        if (*uploadSize > 0) return MHD_Result(s.ReadBody(x, upload, uploadSize));
        if (x.Refusal) return MHD_Result(s.Refuse(c, x, x.Refusal));
        return MHD_Result(s.Route(c, x));
    }

    // The metrics listener: GET or HEAD /metrics, answered once the request is complete.
    static MHD_Result Metrics(void* cls, MHD_Connection* c, const char* url, const char* method, const char*,
                              const char*, std::size_t* uploadSize, void** state) {
        if (!*state) {
            *state = c;
            return MHD_YES;
        }
        if (*uploadSize > 0) {
            *uploadSize = 0;
            return MHD_YES;
        }
        const Server& s = *static_cast<Server*>(cls);
        const bool get = std::strcmp(method, "GET") == 0 || std::strcmp(method, "HEAD") == 0;
        const Reply reply = std::strcmp(url, "/metrics") != 0
                                ? ProblemReply({404, "There is nothing at " + Printable(url) + ".", {}, {}, {}})
                            : get ? Reply{200, "text/plain; version=0.0.4; charset=utf-8", s.MetricsText(), {}}
                                  : ProblemReply({405, Printable(method) + " is not allowed on /metrics.", {}, {}, {}});
        MHD_Response* r = MHD_create_response_from_buffer(reply.Body.size(), const_cast<char*>(reply.Body.data()),
                                                          MHD_RESPMEM_MUST_COPY);
        MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, reply.ContentType.c_str());
        MHD_add_response_header(r, "X-Content-Type-Options", "nosniff");
        if (reply.Status == 405) MHD_add_response_header(r, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
        const MHD_Result queued = MHD_queue_response(c, unsigned(reply.Status), r);
        MHD_destroy_response(r);
        return queued;
    }
};

Server::Server(const Options& options)
    : options_(options), cache_(options.CacheBytes), schema_(MembersSchema()),
      openapi_(FixedPage("application/json", OpenApiDocument())),
      signing_(Signing::FromFiles(options.SigningKeys, options.Tokens)),
      fairness_(options.Threads, std::chrono::seconds(options.ShareHalfLife)),
      workers_(std::make_unique<Workers>(options.Threads, options.QueueLength)),
      deadlines_(std::chrono::seconds(options.RequestSeconds), DeadlineAnswer(options.RequestSeconds)) {
    sockaddr_in address = AddressOf(options.Address, options.Port);
    sockaddr_in metricsAddress = AddressOf(options.MetricsAddress, options.MetricsPort);
    std::vector<MHD_OptionItem> settings{
        {MHD_OPTION_SOCK_ADDR, 0, &address},
        {MHD_OPTION_URI_LOG_CALLBACK, intptr_t(&Handlers::Begin), this},
        {MHD_OPTION_NOTIFY_COMPLETED, intptr_t(&Handlers::End), this},
        {MHD_OPTION_NOTIFY_CONNECTION, intptr_t(&Handlers::Connection), this},
        {MHD_OPTION_CONNECTION_TIMEOUT, intptr_t(options.IdleSeconds), nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, intptr_t(options.MaxConnections), nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, intptr_t(options.MaxClientConnections), nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, intptr_t(options.MaxUrl + (64 << 10)), nullptr},
        {MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024, nullptr},
    };
    if (options.IoThreads > 1) settings.push_back({MHD_OPTION_THREAD_POOL_SIZE, intptr_t(options.IoThreads), nullptr});
    settings.push_back({MHD_OPTION_END, 0, nullptr});
    const unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
    daemon_ = MHD_start_daemon(flags, options.Port, nullptr, nullptr, &Handlers::Answer, this, MHD_OPTION_ARRAY,
                               settings.data(), MHD_OPTION_END);
    if (!daemon_) throw std::runtime_error("cannot listen at " + options.Address + ":" + std::to_string(options.Port));
    port_ = BoundPort(daemon_);
    metricsDaemon_ = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ERROR_LOG,
                                      options.MetricsPort, nullptr, nullptr, &Handlers::Metrics, this,
                                      MHD_OPTION_SOCK_ADDR, &metricsAddress, MHD_OPTION_CONNECTION_TIMEOUT, 10u,
                                      MHD_OPTION_CONNECTION_LIMIT, 64u, MHD_OPTION_END);
    if (!metricsDaemon_) {
        MHD_stop_daemon(daemon_);
        throw std::runtime_error("cannot listen at " + options.MetricsAddress + ":" + std::to_string(options.MetricsPort) +
                                 " for /metrics (--metrics-port)");
    }
    metricsPort_ = BoundPort(metricsDaemon_);
}

Server::~Server() {
    // Every job done, so no connection stays suspended when the library stops. The
    // library's thread still runs meanwhile: a request that comes on a kept-alive
    // connection now is refused by the stopped workers, not given to freed ones.
    workers_->Stop();
    MHD_stop_daemon(daemon_);
    MHD_stop_daemon(metricsDaemon_);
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
    Hold(x, 0);
    if (x.Status) metrics_.CountRequest(x.Status);
    WriteLog(x);
    inFlight_.fetch_sub(1);
}

// The head is complete: refused at once (and the connection closed after the answer) when it
// is faulty or announces too much, else answered once the body is in too.
int Server::Start(MHD_Connection* c, Exchange& x, const char* version) {
    const std::vector<Field> fields = Fields(c);
    if (auto fault = FramingFault(version, fields, x.Target)) {
        x.Close = true;
        return Send(c, x, std::make_shared<const Reply>(ProblemReply(*fault)));
    }
    if (x.Target.size() > options_.MaxUrl)
        return Send(c, x, ProblemOf(414, "The request target is longer than " + std::to_string(options_.MaxUrl) + " bytes."));
    if (Is(x, "POST") && x.Path == "/chart") return BeginBody(c, x);
    // Answered once the request is complete: an answer queued with the headers alone
    // makes the library close the connection after it.
    return MHD_YES;
}

int Server::BeginBody(MHD_Connection* c, Exchange& x) {
    const std::string_view length = Header(c, MHD_HTTP_HEADER_CONTENT_LENGTH);
    const std::size_t announced = length.empty() ? 0 : std::strtoull(std::string(length).c_str(), nullptr, 10);
    if (announced > options_.MaxBody) return Refuse(c, x, 413);
    if (bodyBytes_.load() + announced > options_.MaxBodies) return Refuse(c, x, 503);
    return MHD_YES;
}

// A body past a limit is not kept: the library answers only once the request is
// complete, so the rest is read and dropped, up to four times the body limit,
// beyond which the connection is closed unanswered.
int Server::ReadBody(Exchange& x, const char* data, std::size_t* size) {
    x.Received += *size;
    if (!x.Refusal && x.Received > options_.MaxBody) x.Refusal = 413;
    if (!x.Refusal) {
        x.Body.append(data, *size);
        Hold(x, x.Body.size());
        if (bodyBytes_.load() > options_.MaxBodies) x.Refusal = 503;
    }
    if (x.Refusal) {
        Hold(x, 0);
        x.Body = {};
    }
    *size = 0;
    return x.Received > 4 * options_.MaxBody ? MHD_NO : MHD_YES;
}

// Counts `bytes` as the memory of x's body, in place of what was counted before.
void Server::Hold(Exchange& x, std::size_t bytes) {
    bodyBytes_.fetch_add(bytes);
    bodyBytes_.fetch_sub(x.Held);
    x.Held = bytes;
}

int Server::Refuse(MHD_Connection* c, Exchange& x, int status) {
    if (status == 413) return Send(c, x, ProblemOf(413, TooLargeText(options_.MaxBody)));
    x.RetryAfter = "1";
    return Send(c, x, ProblemOf(503, "Request bodies already take the memory allowed for them: try again shortly."));
}

bool Server::Saturated() const {
    const std::size_t places = options_.Threads + options_.QueueLength;
    return jobs_.load() + (places + 7) / 8 > places;
}

std::string Server::MetricsText() const {
    return metrics_.Text({workers_->Queued(), inFlight_.load(), cache_.Bytes(), ready_.load()});
}

int Server::Route(MHD_Connection* c, Exchange& x) {
    deadlines_.Disarm(LinkOf(c));
    const bool get = Is(x, "GET") || Is(x, "HEAD");
    auto only = [&](const char* allowed) {
        x.Allow = allowed;
        return Send(c, x, ProblemOf(405, Printable(x.Method) + " is not allowed on " + Printable(x.Path) + "."));
    };
    if (x.Path == "/chart") {
        if (Is(x, "POST")) {
            if (const auto refusal = signing_.PostRefusal(Header(c, MHD_HTTP_HEADER_AUTHORIZATION))) {
                x.Challenge = "Bearer";
                return Send(c, x, ProblemOf(401, *refusal));
            }
            return Chart(c, x, false, std::move(x.Body));
        }
        if (!get) return only("GET, HEAD, POST");
        return ChartFromQuery(c, x);
    }
    auto page = [&](std::shared_ptr<const Reply> reply) { return get ? Send(c, x, std::move(reply)) : only("GET, HEAD"); };
    if (x.Path == "/members") return page(std::make_shared<const Reply>(Reply{200, "application/schema+json", schema_, Gzip(schema_)}));
    if (x.Path == "/openapi.json") return page(openapi_);
    if (x.Path == "/healthz") return page(Text(200, "text/plain; charset=utf-8", "ok\n"));
    if (x.Path == "/readyz") {
        if (!ready_) return page(Text(503, "text/plain; charset=utf-8", "draining\n"));
        return page(Saturated() ? Text(503, "text/plain; charset=utf-8", "saturated\n")
                                : Text(200, "text/plain; charset=utf-8", "ready\n"));
    }
    return Send(c, x, ProblemOf(404, "There is nothing at " + Printable(x.Path) + "."));
}

int Server::ChartFromQuery(MHD_Connection* c, Exchange& x) {
    if (const auto refusal = signing_.GetRefusal(x.Target)) return Send(c, x, ProblemOf(403, *refusal));
    if (const auto json = Argument(c, "json")) {
        if (json->size() > options_.MaxBody) return Refuse(c, x, 413);
        return Chart(c, x, false, std::string(*json));
    }
    if (const auto d = Argument(c, "d")) return Chart(c, x, true, std::string(*d));
    return Send(c, x, ProblemOf(400, "GET /chart takes the document as d= (Base64url of its raw-deflate bytes) or json=."));
}

// The address a request is charged to.
std::string Server::ClientOf(MHD_Connection* c) const {
    const sockaddr* peer = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS)->client_addr;
    char text[INET6_ADDRSTRLEN] = "";
    if (peer->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(peer)->sin_addr, text, sizeof text);
    else if (peer->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(peer)->sin6_addr, text, sizeof text);
    return pv::service::ClientOf(text, Header(c, "X-Forwarded-For"), options_.TrustedProxies);
}

// Handed to a worker with the connection suspended; a client past its share of the
// drawing time is answered 429, and a full queue 503, at once.
int Server::Chart(MHD_Connection* c, Exchange& x, bool fromD, std::string input) {
    std::string client = ClientOf(c);
    if (const unsigned wait = fairness_.Wait(client, Clock::now())) {
        x.RetryAfter = std::to_string(wait);
        return Send(c, x, ProblemOf(429, "This client has used more than its share of the drawing time: try again in " +
                                             x.RetryAfter + " seconds."));
    }
    auto job = std::make_shared<ChartJob>();
    job->Client = std::move(client);
    job->FromD = fromD;
    job->Input = std::move(input);
    if (!Is(x, "POST")) job->IfNoneMatch = Header(c, MHD_HTTP_HEADER_IF_NONE_MATCH);
    job->Socket = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd;
    x.Job = job;
    MHD_suspend_connection(c);
    // The connection stays open while suspended (the library closes none it does not
    // process), so resuming it from the worker is safe.
    jobs_.fetch_add(1);
    if (!Submit(c, job, Lane::Light)) RefuseBusy(c, *job);
    return MHD_YES;
}

// A chart is tried in the light lane within --light-work; one that needs more is
// drawn again, whole, in the heavy lane.
bool Server::Submit(MHD_Connection* c, std::shared_ptr<ChartJob> job, Lane lane) {
    return workers_->TrySubmit(
        [this, c, job] {
            if (RunChart(*job)) return Submit(c, job, Lane::Heavy) ? void() : RefuseBusy(c, *job);
            jobs_.fetch_sub(1);
            MHD_resume_connection(c);
        },
        lane);
}

// A job the workers could not take: 503 at once.
void Server::RefuseBusy(MHD_Connection* c, ChartJob& job) {
    jobs_.fetch_sub(1);
    job.Busy = true;
    job.Answer = ProblemOf(503, ready_ ? "Every worker is busy and " + std::to_string(options_.QueueLength) +
                                             " documents are waiting: try again shortly."
                                       : std::string("The server is stopping: try again shortly."));
    MHD_resume_connection(c);
}

// On a worker: the document out of its d= form, its tag, then 304, the cache or a
// drawing. True when the drawing needs the heavy lane: the job is then unanswered.
bool Server::RunChart(ChartJob& job) {
    if (PeerClosed(job.Socket)) {
        job.ClientGone = true;
        return false;
    }
    if (!job.Heavy) {
        try {
            if (job.FromD) job.Input = DocumentOfD(job.Input, options_.MaxBody);
            job.FromD = false;
        } catch (const ProblemError& e) {
            job.Answer = std::make_shared<const Reply>(ProblemReply(e.Details()));
            return false;
        }
        job.Tag = DocumentTag(job.Input);
        if (!job.IfNoneMatch.empty() && NoneMatch(job.IfNoneMatch, job.Tag)) {
            job.Answer = Text(304, "", "");
            return false;
        }
        if (options_.CacheBytes > 0)
            if (auto cached = cache_.Find(job.Tag)) {
                job.CacheHit = true;
                metrics_.CountCache(true);
                job.Answer = std::move(cached);
                return false;
            }
        metrics_.CountCache(false);
    }
    Limits limits = options_.Render;
    const bool trial = !job.Heavy && options_.LightWork > 0 && (limits.MaxWork == 0 || options_.LightWork < limits.MaxWork);
    if (trial) limits.MaxWork = options_.LightWork;
    const auto start = Clock::now();
    Reply reply;
    try {
        reply = RenderDocument(job.Input, limits);
    } catch (const std::exception& e) {
        reply = ProblemReply({500, e.what(), {}, {}, {}});
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    fairness_.Charge(job.Client, seconds, Clock::now());
    job.DrawSeconds += seconds;
    if (trial && reply.Status == 422 && reply.Limit == "max-work") return job.Heavy = true;
    metrics_.ObserveRender(job.DrawSeconds);
    job.Answer = std::make_shared<const Reply>(std::move(reply));
    if (job.Answer->Status == 200 && options_.CacheBytes > 0) cache_.Add(job.Tag, job.Answer);
    return false;
}

int Server::Send(MHD_Connection* c, Exchange& x, std::shared_ptr<const Reply> reply) {
    deadlines_.Disarm(LinkOf(c));  // the library writes from now: the deadline must not write too
    const bool chart = !x.Tag.empty() && reply->Status < 400;
    const bool gzip = !reply->Gzipped.empty() && AcceptsGzip(Header(c, MHD_HTTP_HEADER_ACCEPT_ENCODING));
    const std::string& body = gzip ? reply->Gzipped : reply->Body;
    auto* keep = new std::shared_ptr<const Reply>(reply);
    MHD_Response* r = MHD_create_response_from_buffer_with_free_callback_cls(
        body.size(), const_cast<char*>(body.data()), [](void* held) { delete static_cast<std::shared_ptr<const Reply>*>(held); },
        keep);
    if (!reply->ContentType.empty()) MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, reply->ContentType.c_str());
    // No browser guesses another type than the one given, and an SVG opened by itself runs nothing.
    MHD_add_response_header(r, "X-Content-Type-Options", "nosniff");
    if (reply->ContentType.starts_with("image/svg+xml"))
        MHD_add_response_header(r, "Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; sandbox");
    if (!reply->Gzipped.empty()) MHD_add_response_header(r, MHD_HTTP_HEADER_VARY, "Accept-Encoding");
    if (gzip) MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_ENCODING, "gzip");
    if (chart) MHD_add_response_header(r, MHD_HTTP_HEADER_ETAG, ("\"" + x.Tag + (gzip ? "-gzip" : "") + "\"").c_str());
    if (chart && !Is(x, "POST"))
        MHD_add_response_header(r, MHD_HTTP_HEADER_CACHE_CONTROL, "public, max-age=31536000, immutable");
    if (!x.RetryAfter.empty()) MHD_add_response_header(r, MHD_HTTP_HEADER_RETRY_AFTER, x.RetryAfter.c_str());
    if (x.Allow) MHD_add_response_header(r, MHD_HTTP_HEADER_ALLOW, x.Allow);
    if (x.Challenge) MHD_add_response_header(r, MHD_HTTP_HEADER_WWW_AUTHENTICATE, x.Challenge);
    if (!ready_ || x.Close) MHD_add_response_header(r, MHD_HTTP_HEADER_CONNECTION, "close");
    x.Status = reply->Status;
    x.Bytes = body.size();
    const MHD_Result queued = MHD_queue_response(c, unsigned(reply->Status), r);
    MHD_destroy_response(r);
    return queued;
}

}  // namespace pv::service
