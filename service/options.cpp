/*
 * Parses the server's command line into Options: a table maps each flag's name to a setter that
 * checks its text and writes one field of the Options being built. ParseOptions starts from
 * Options' defaults, with Threads set to the hardware's concurrency, then applies the arguments in
 * order, so a flag given twice keeps its last value. Every malformed argument throws
 * std::invalid_argument with a message naming the flag and its text, which main prints above
 * Usage.
 */
#include "service/options.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include "service/fairness.h"

namespace pv::service {
namespace {

template <class T>
std::function<void(std::string_view)> Number(T& field, T least) {
    // The setter holds the field by reference, so it must not outlive the Options it was made
    // from; in ParseOptions both live in the same call.
    return [&field, least](std::string_view text) {
        T v{};
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
        // Only the whole text as a decimal number counts: from_chars takes no leading space or
        // '+', no '-' for unsigned types, and reports out of range when the value does not fit, as
        // --port=70000 for a 16-bit port. The message is empty because ParseOptions replaces it.
        if (error != std::errc() || end != text.data() + text.size() || v < least) throw std::invalid_argument("");
        field = v;
    };
}

std::function<void(std::string_view)> File(std::string& field) {
    return [&field](std::string_view text) {
        // An empty value, as "--tokens=", is refused rather than taken as a path.
        if (text.empty()) throw std::invalid_argument("");
        field = text;
    };
}

// A comma-separated list of IPv4 or IPv6 addresses.
std::function<void(std::string_view)> Addresses(std::vector<std::string>& field) {
    return [&field](std::string_view text) {
        // The list is replaced, not extended: a later --trusted-proxy discards the addresses of an
        // earlier one, and a trailing comma adds nothing.
        field.clear();
        while (!text.empty()) {
            const std::size_t comma = std::min(text.find(','), text.size());
            std::string address(text.substr(0, comma));
            if (!IsAddress(address)) throw std::invalid_argument("");
            field.push_back(std::move(address));
            text.remove_prefix(std::min(comma + 1, text.size()));
        }
    };
}

struct Flag {
    std::string_view Name;
    std::function<void(std::string_view)> Set;
};

std::vector<Flag> Flags(Options& o) {
    return {
        {"address", [&o](std::string_view v) { o.Address = v; }},
        {"port", Number<std::uint16_t>(o.Port, 0)},
        {"threads", Number<unsigned>(o.Threads, 1)},
        {"queue", Number<std::size_t>(o.QueueLength, 0)},
        {"max-body", Number<std::size_t>(o.MaxBody, 1)},
        {"max-url", Number<std::size_t>(o.MaxUrl, 64)},
        {"max-pixels", Number<std::uint64_t>(o.Render.MaxPixels, 1)},
        {"max-answer-bytes", Number<std::uint64_t>(o.Render.MaxAnswerBytes, 1)},
        {"max-gets", Number<std::size_t>(o.Render.MaxGets, 1)},
        {"max-request-memory", Number<std::uint64_t>(o.Render.MaxRequestMemory, 1)},
        {"max-work", Number<std::uint64_t>(o.Render.MaxWork, 0)},
        {"light-work", Number<std::uint64_t>(o.LightWork, 0)},
        {"cache-bytes", Number<std::size_t>(o.CacheBytes, 0)},
        {"idle-seconds", Number<unsigned>(o.IdleSeconds, 1)},
        {"drain-seconds", Number<unsigned>(o.DrainSeconds, 0)},
        {"max-connections", Number<unsigned>(o.MaxConnections, 1)},
        {"io-threads", Number<unsigned>(o.IoThreads, 1)},

        {"request-seconds", Number<unsigned>(o.RequestSeconds, 1)},
        {"max-client-connections", Number<unsigned>(o.MaxClientConnections, 1)},
        {"max-bodies", Number<std::size_t>(o.MaxBodies, 1)},
        {"metrics-address", [&o](std::string_view v) { o.MetricsAddress = v; }},
        {"metrics-port", Number<std::uint16_t>(o.MetricsPort, 0)},
        {"signing-keys", File(o.SigningKeys)},
        {"tokens", File(o.Tokens)},
        {"share-half-life", Number<unsigned>(o.ShareHalfLife, 0)},
        {"trusted-proxy", Addresses(o.TrustedProxies)},
    };
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
    Options o;
    // hardware_concurrency returns 0 when it cannot tell, so the max keeps at least one worker.
    o.Threads = std::max(1u, std::thread::hardware_concurrency());
    const std::vector<Flag> flags = Flags(o);
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (!arg.starts_with("--")) throw std::invalid_argument("unexpected argument " + std::string(arg));
        arg.remove_prefix(2);
        std::string_view value;
        // The value follows '=' or is the next argument, as "--port 8080" consumes "8080"; a last
        // flag without '=' gets an empty value, which every number flag refuses.
        if (const auto eq = arg.find('='); eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        } else if (i + 1 < argc) {
            value = argv[++i];
        }
        // The name must match exactly: "--Port" or a prefix such as "--max" is an unknown flag.
        const auto flag = std::ranges::find(flags, arg, &Flag::Name);
        if (flag == flags.end()) throw std::invalid_argument("unknown flag --" + std::string(arg));
        try {
            flag->Set(value);
        } catch (const std::invalid_argument&) {
            throw std::invalid_argument("--" + std::string(arg) + ": not a valid value: " + std::string(value));
        }
    }
    return o;
}

std::string Usage() {
    return "usage: plotvane-server [--address=A] [--port=N] [--threads=N] [--queue=N] [--max-body=BYTES]\n"
           "       [--max-url=BYTES] [--max-pixels=N] [--max-answer-bytes=BYTES] [--max-gets=N]\n"
           "       [--max-request-memory=BYTES] [--max-work=N] [--light-work=N] [--cache-bytes=BYTES] [--idle-seconds=N]\n"
           "       [--drain-seconds=N] [--max-connections=N] [--io-threads=N]\n"
           "       [--request-seconds=N] [--max-client-connections=N] [--max-bodies=BYTES]\n"
           "       [--metrics-address=A] [--metrics-port=N]\n"
           "       [--signing-keys=FILE] [--tokens=FILE] [--share-half-life=SECONDS] [--trusted-proxy=A[,B]]\n";
}

}  // namespace pv::service
